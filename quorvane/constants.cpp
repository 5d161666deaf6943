/*
 * Holds the language and speaker tables and builds the speech request's address in layers: the
 * host, then the base, then the query. get_speaker searches the speaker table and reports a
 * missing gender through warn().
 */
#include "quorvane/constants.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/url_encoding.h"
#include "quorvane/logging.h"

namespace quorvane {

const std::vector<std::pair<std::string, std::string>> LANGUAGES = {
    {"en", "English"}, {"es", "Spanish"}, {"ja", "Japanese"}, {"ko", "Korean"}, {"zh", "Chinese"},
};

// Each row needs at least one speaker, because get_speaker falls back on the row's first.
const std::vector<LanguageSpeakers> SPEAKERS = {
    {"en", {{"f", "clara"}, {"m", "matt"}}},
    {"es", {{"f", "carmen"}, {"m", "jose"}}},
    {"ja", {{"m", "shinji"}}},
    {"ko", {{"f", "kyuri"}, {"m", "jinho"}}},
    {"zh", {{"f", "meimei"}, {"m", "liangliang"}}},
};

std::string service_host(std::string_view tld) {
  // Read on each call; an empty value counts as unset. When it is set, `tld` has no effect.
  if (const char* host = std::getenv("TAVELIO_NAVER_HOST"); host != nullptr && *host != '\0') return host;
  return "dict.naver." + std::string(tld);
}

std::string translate_base(std::string_view tld) { return "https://" + service_host(tld) + "/api/nvoice"; }

// The text is encoded so that a character such as & in it cannot end the parameter.
std::string translate_endpoint(std::string_view text, std::string_view speaker, int speed, std::string_view tld) {
  return translate_base(tld) + "?service=dictionary&speech_fmt=mp3&text=" + tavelio::percent_encode(text) +
         "&speaker=" + std::string(speaker) + "&speed=" + std::to_string(speed);
}

// For example, "ja" with "f" finds only the "m" entry, so it warns and returns "shinji", while a
// language outside the table throws with the list of known codes.
std::string get_speaker(std::string_view lang, std::string_view gender) {
  for (const LanguageSpeakers& entry : SPEAKERS) {
    if (entry.lang != lang) continue;
    for (const auto& [g, name] : entry.by_gender)
      if (g == gender) return name;
    warn("Gender " + std::string(gender) + " not available for language " + std::string(lang));
    return entry.by_gender.front().second;
  }
  std::string available;
  for (const LanguageSpeakers& entry : SPEAKERS) available += (available.empty() ? "'" : ", '") + entry.lang + "'";
  throw std::invalid_argument("No speaker for language " + std::string(lang) + ". Available languages: [" + available + "]");
}

}  // namespace quorvane
