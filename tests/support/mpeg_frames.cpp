/*
 * Walks a byte string from one MPEG frame to the next and sums up what it finds. read_mpeg_frames
 * has read_header decode the four bytes at the current offset, compares them with the first
 * frame's values, and moves on by the computed length. The first fault ends the walk, leaving its
 * text and byte offset in the result beside the totals of the whole frames before it.
 */
#include "tests/support/mpeg_frames.h"

namespace tavelio::test {
namespace {

// Layer III bit rates in kbit/s by index (0: free format, 15: invalid),
// for MPEG-1 and for MPEG-2 and 2.5.
constexpr int kBitRates[2][16] = {
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};
// Sample rates by index (3: reserved) for MPEG-1, MPEG-2, MPEG-2.5.
constexpr int kSampleRates[3][4] = {{44100, 48000, 32000, 0}, {22050, 24000, 16000, 0}, {11025, 12000, 8000, 0}};

// Filled by read_header and complete only when that returns an empty text. The length is in bytes
// and covers the header, the audio data and the padding.
struct Header {
  int version;  // 0: MPEG-1, 1: MPEG-2, 2: MPEG-2.5
  int bit_rate, sample_rate;
  bool mono;
  std::size_t length, samples;
};

// The header at `at`, or an error text.
std::string read_header(std::string_view bytes, std::size_t at, Header& h) {
  // `at` must not lie beyond the end, or this unsigned subtraction would wrap; the caller's loop
  // condition ensures it.
  if (bytes.size() - at < 4) return "a frame header cut short";
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  // The sync word is eleven set bits: the whole first byte and the top three bits of the second.
  if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0) return "no frame sync";
  const int version_bits = (b(1) >> 3) & 3, layer_bits = (b(1) >> 1) & 3;
  if (version_bits == 1) return "a reserved MPEG version";
  if (layer_bits != 1) return "not Layer III";
  // The two bits hold 3 for MPEG-1, 2 for MPEG-2 and 0 for MPEG-2.5; the value 1 was refused
  // above.
  h.version = version_bits == 3 ? 0 : version_bits == 2 ? 1 : 2;
  h.bit_rate = kBitRates[h.version == 0 ? 0 : 1][b(2) >> 4];
  h.sample_rate = kSampleRates[h.version][(b(2) >> 2) & 3];
  if (h.bit_rate == 0) return "a free-format or invalid bit rate";
  if (h.sample_rate == 0) return "a reserved sample rate";
  const std::size_t padding = (b(2) >> 1) & 1;
  h.mono = (b(3) >> 6) == 3;
  // Layer III: 1152 samples a frame in MPEG-1, 576 in MPEG-2 and 2.5.
  h.samples = h.version == 0 ? 1152 : 576;
  // The division rounds down, then padding adds its byte. MPEG-1 at 128 kbit/s and 44100 Hz gives
  // 144 * 128 * 1000 / 44100 = 417 bytes, or 418 with padding.
  h.length = h.samples / 8 * static_cast<std::size_t>(h.bit_rate) * 1000 / static_cast<std::size_t>(h.sample_rate) + padding;
  return "";
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const MpegStream& s) {
  os << s.frames << " frames, " << s.sample_rate << " Hz, " << s.bit_rate << " kbit/s"
     << (s.constant_bit_rate ? "" : " (variable)") << (s.mono ? ", mono" : "") << ", " << s.seconds() << " s";
  if (!s.error.empty()) os << "; " << s.error;
  return os;
}

MpegStream read_mpeg_frames(std::string_view bytes) {
  MpegStream s;
  // The loop does not run for empty input, which would otherwise come back without an error.
  if (bytes.empty()) s.error = "no bytes at all";
  for (std::size_t at = 0; at < bytes.size();) {
    Header h{};
    if (std::string why = read_header(bytes, at, h); !why.empty()) {
      s.error = why + " at byte " + std::to_string(at);
      break;
    }
    if (s.frames == 0) {
      s.sample_rate = h.sample_rate;
      s.bit_rate = h.bit_rate;
    } else if (h.sample_rate != s.sample_rate) {
      s.error = "the sample rate changes at byte " + std::to_string(at);
      break;
    }
    // A changing bit rate is legal and only noted, whereas a changing sample rate ends the walk.
    if (h.bit_rate != s.bit_rate) s.constant_bit_rate = false;
    s.mono = s.mono && h.mono;
    // Tested before counting, so a cut frame adds nothing to the frames or samples.
    if (bytes.size() - at < h.length) {
      s.error = "the last frame cut short at byte " + std::to_string(at);
      break;
    }
    ++s.frames;
    s.samples += h.samples;
    // The tables allow no length below 24 bytes (8 kbit/s at 24000 Hz), so the walk always
    // advances.
    at += h.length;
  }
  return s;
}

}  // namespace tavelio::test
