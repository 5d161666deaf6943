/*
 * Copies the language table into a new map for each caller, and rethrows any standard exception
 * met on the way as one std::runtime_error.
 */
#include "quorvane/lang.h"

#include <stdexcept>

#include "quorvane/constants.h"
#include "quorvane/logging.h"

namespace quorvane {

LanguageMap _extra_langs() { return LANGUAGES; }

LanguageMap tts_langs(std::string_view) {
  try {
    LanguageMap langs;
    for (const auto& entry : _extra_langs()) langs.push_back(entry);
    // The listing, such as {'en': 'English', 'es': 'Spanish', ...}, is built only when a handler
    // would receive it.
    if (lang_logger().active()) {
      std::string text;
      for (const auto& [code, name] : langs) text += (text.empty() ? "{'" : ", '") + code + "': '" + name + "'";
      lang_logger().debug("langs: " + text + "}");
    }
    return langs;
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Unable to get language list: ") + e.what());
  }
}

}  // namespace quorvane
