#include "speech/mp3_encoder.h"

#include <lame/lame.h>

#include <algorithm>

namespace tavelio {
namespace {

// Samples handed to LAME at a time, and the most bytes they can give:
// 1.25 × samples + 7200, as lame.h bounds it.
constexpr std::size_t kSamplesAtATime = 8192;
constexpr std::size_t kBufferBytes = kSamplesAtATime * 5 / 4 + 7200;

// LAME's algorithm quality, 0 (slowest) to 9. Encoding takes most of the
// time of speaking (espeak-ng itself speaks some 800 times faster than real
// time here): 5, LAME's own default, encodes 32 minutes of speech in 9 s,
// 7 in 6 s, with no difference one hears in a formant voice.
constexpr int kQuality = 7;

void check(int status, const char* what) {
  if (status < 0) throw Mp3EncoderError(std::string("MP3 encoder: ") + what + " failed (LAME error " + std::to_string(status) + ")");
}

}  // namespace

Mp3Encoder::Mp3Encoder(int sample_rate) : lame_(lame_init()), buffer_(kBufferBytes) {
  if (lame_ == nullptr) throw Mp3EncoderError("MP3 encoder: out of memory");
  lame_set_num_channels(lame_, 1);
  lame_set_mode(lame_, MONO);
  lame_set_in_samplerate(lame_, sample_rate);
  lame_set_out_samplerate(lame_, sample_rate);  // not the rate LAME would pick for the bit rate
  lame_set_VBR(lame_, vbr_off);
  lame_set_brate(lame_, kBitRate);
  lame_set_quality(lame_, kQuality);
  lame_set_bWriteVbrTag(lame_, 0);             // no Xing/LAME frame: it would need the file rewritten at the end
  lame_set_write_id3tag_automatic(lame_, 0);  // no ID3 tag
  if (lame_init_params(lame_) < 0) {
    lame_close(lame_);
    throw Mp3EncoderError("MP3 encoder: cannot encode " + std::to_string(sample_rate) + " samples a second at " +
                          std::to_string(kBitRate) + " kbit/s");
  }
}

Mp3Encoder::~Mp3Encoder() { lame_close(lame_); }

std::string Mp3Encoder::version() { return std::string("LAME ") + get_lame_version(); }

void Mp3Encoder::encode(std::span<const std::int16_t> samples, std::string& mp3) {
  while (!samples.empty()) {
    const std::size_t n = std::min(samples.size(), kSamplesAtATime);
    const int bytes = lame_encode_buffer(lame_, samples.data(), samples.data(), static_cast<int>(n), buffer_.data(),
                                         static_cast<int>(buffer_.size()));
    check(bytes, "encoding");
    mp3.append(reinterpret_cast<const char*>(buffer_.data()), static_cast<std::size_t>(bytes));
    samples = samples.subspan(n);
  }
}

void Mp3Encoder::finish(std::string& mp3) {
  const int bytes = lame_encode_flush(lame_, buffer_.data(), static_cast<int>(buffer_.size()));
  check(bytes, "ending the sound");
  mp3.append(reinterpret_cast<const char*>(buffer_.data()), static_cast<std::size_t>(bytes));
}

}  // namespace tavelio
