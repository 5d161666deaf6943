// MPEG audio frames read as a player reads them: each frame header (the
// sync word, the version, the layer, the bit rate and sample rate indices,
// the padding bit) gives the frame's length, and the next frame must start
// right there. Only Layer III is taken. For checking that a file is MP3
// audio from its first byte to its last, and how long it plays.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace tavelio::test {

struct MpegStream {
  std::size_t frames = 0;
  int sample_rate = 0;     // of the first frame; every frame must share it
  int bit_rate = 0;        // kbit/s of the first frame
  bool constant_bit_rate = true;
  bool mono = true;        // every frame single-channel
  std::size_t samples = 0; // per channel, padding included
  // Empty when the bytes are frames from start to end; otherwise what is
  // wrong and at which byte.
  std::string error;

  double seconds() const { return sample_rate == 0 ? 0.0 : static_cast<double>(samples) / sample_rate; }
};
std::ostream& operator<<(std::ostream& os, const MpegStream& s);

MpegStream read_mpeg_frames(std::string_view bytes);

}  // namespace tavelio::test
