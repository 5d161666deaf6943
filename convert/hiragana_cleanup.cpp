#include "convert/hiragana_cleanup.h"

#include "convert/text_replace.h"

namespace tavelio {

std::string clean_up_hiragana(std::string_view reading_list) {
  std::string text(reading_list);
  for (const Replacement& r : kHiraganaCleanup) text = replace_all(text, r.find, r.replace_with);
  return text;
}

std::string fold_newlines(std::string_view text) { return replace_all(text, "\n", "\u3000"); }

}  // namespace tavelio
