#include "speech/mp3_body.h"

#include <cstddef>
#include <optional>

namespace tavelio {
namespace {

// An MPEG audio frame starts with eleven set bits.
bool frame_sync_at(std::string_view body, std::size_t at) {
  return body.size() >= at + 2 && static_cast<unsigned char>(body[at]) == 0xFF &&
         (static_cast<unsigned char>(body[at + 1]) & 0xE0) == 0xE0;
}

// Where what follows an ID3v2 tag at the start of `body` begins, or
// nothing when no whole tag is there. The tag: "ID3", two version bytes, a
// flags byte, and its size in four bytes of seven bits each; a footer of
// ten more bytes when the flags say so.
std::optional<std::size_t> after_id3_tag(std::string_view body) {
  constexpr std::size_t kHeader = 10;
  if (body.size() < kHeader || !body.starts_with("ID3")) return std::nullopt;
  std::size_t size = 0;
  for (std::size_t i = 6; i < kHeader; ++i) {
    const auto byte = static_cast<unsigned char>(body[i]);
    if (byte & 0x80) return std::nullopt;
    size = size << 7 | byte;
  }
  const bool footer = static_cast<unsigned char>(body[5]) & 0x10;
  return kHeader + size + (footer ? kHeader : 0);
}

}  // namespace

bool looks_like_mp3(std::string_view body) {
  // An error page behind "ID3" is no sound: the tag must be followed by a frame.
  if (body.starts_with("ID3")) {
    const auto after = after_id3_tag(body);
    return after && frame_sync_at(body, *after);
  }
  return frame_sync_at(body, 0);
}

}  // namespace tavelio
