/*
 * Builds the result in one left-to-right pass that searches only the text after the last match, so
 * inserted text is never searched again.
 */
#include "convert/text_replace.h"

#include "platform/find_bytes.h"

namespace tavelio {

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;  // copied up to here
  for (std::size_t found; (found = find_bytes(text.substr(start), from)) != std::string_view::npos;) {
    const std::size_t at = start + found;
    if (out.empty()) out.reserve(text.size() + text.size() / 8);
    out.append(text, start, at - start);
    out += to;
    start = at + from.size();
  }
  // Each match moves start past the non-empty `from`, so zero here means nothing was found.
  if (start == 0) return std::string(text);
  out.append(text, start);
  return out;
}

}  // namespace tavelio
