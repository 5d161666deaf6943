// The speech service's address, languages and speakers.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {

// Language code to English name, in table order.
extern const std::vector<std::pair<std::string, std::string>> LANGUAGES;

struct LanguageSpeakers {
  std::string lang;
  std::vector<std::pair<std::string, std::string>> by_gender;  // "f" before "m"
};
// Language code to gender to the service's speaker name, in table order.
extern const std::vector<LanguageSpeakers> SPEAKERS;

// The service's host for a top-level domain, "dict.naver.<tld>", or the
// value of TAVELIO_NAVER_HOST (host[:port]) when that is set.
std::string service_host(std::string_view tld);

// TRANSLATE_ENDPOINT: "https://<host>/api/nvoice".
std::string translate_base(std::string_view tld = "com");

// The full GET address for one text part (TRANSLATE_PARAMS after the base).
std::string translate_endpoint(std::string_view text, std::string_view speaker = "kyuri", int speed = 0,
                               std::string_view tld = "com");

// The speaker for a language and gender. Throws std::invalid_argument for a
// language without speakers; warns and takes the first speaker for a
// missing gender.
std::string get_speaker(std::string_view lang = "ko", std::string_view gender = "f");

}  // namespace quorvane
