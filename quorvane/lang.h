// The languages the service speaks.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {

using LanguageMap = std::vector<std::pair<std::string, std::string>>;  // code to name, in table order

// A new map of the supported languages. `tld` is accepted and ignored.
// Failures become std::runtime_error("Unable to get language list: ...").
LanguageMap tts_langs(std::string_view tld = "com");

LanguageMap _extra_langs();

}  // namespace quorvane
