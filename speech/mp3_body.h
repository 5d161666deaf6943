// Whether an answer of a speech service is sound at all.
#pragma once

#include <string_view>

namespace tavelio {

// Whether `body` starts as MP3 audio does: an MPEG frame sync, or an ID3v2
// tag followed by one. An empty body does not.
bool looks_like_mp3(std::string_view body);

}  // namespace tavelio
