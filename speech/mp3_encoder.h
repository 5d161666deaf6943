// 16-bit mono samples to MP3 with LAME: constant bit rate, no tag of any
// kind (no ID3, no Xing or LAME header frame), so that the file is MPEG
// audio frames from its first byte to its last and the same samples always
// give the same bytes. At 22050 samples a second that is MPEG-2 Layer III,
// which every player takes.
//
// One encoder per sound, on one thread.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

struct lame_global_struct;

namespace tavelio {

class Mp3EncoderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Mp3Encoder {
 public:
  // The bit rate, in kbit/s: speech of a formant voice keeps its hiss up to
  // about 10 kHz here, where 32 kbit/s cuts at 7.
  static constexpr int kBitRate = 48;

  // "LAME 3.100": the encoder's version, which decides the bytes as much as
  // the samples do.
  static std::string version();

  // Throws Mp3EncoderError for a sample rate that MP3 cannot carry.
  explicit Mp3Encoder(int sample_rate);
  Mp3Encoder(const Mp3Encoder&) = delete;
  Mp3Encoder& operator=(const Mp3Encoder&) = delete;
  ~Mp3Encoder();

  // Appends to `mp3` the frames that `samples` complete (LAME holds back
  // the last samples until a frame is full). Throws Mp3EncoderError.
  void encode(std::span<const std::int16_t> samples, std::string& mp3);
  // Appends the last frames, the last one filled out with silence. The
  // encoder takes nothing after this. Throws Mp3EncoderError.
  void finish(std::string& mp3);

 private:
  lame_global_struct* lame_;
  std::vector<unsigned char> buffer_;
};

}  // namespace tavelio
