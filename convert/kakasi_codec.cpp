#include "convert/kakasi_codec.h"

#include "convert/euc_jp_table.h"
#include "convert/halfwidth_katakana.h"
#include "convert/kana_reader.h"
#include "platform/utf8.h"

namespace tavelio {
namespace {

constexpr std::uint16_t kPlaceholderCode = (kKakasiPlaceholder[0] << 8) | kKakasiPlaceholder[1];

void append_placeholder(std::string& euc) { euc.append(reinterpret_cast<const char*>(kKakasiPlaceholder), 2); }

}  // namespace

KakasiInput encode_for_kakasi(std::string_view text) {
  if (!is_valid_utf8(text)) throw KanaReaderError("text for the kana reader is not UTF-8");
  const EucJpTable& table = EucJpTable::instance();
  KakasiInput in;
  // Two EUC-JP bytes for three of UTF-8 in Japanese text; only placeholders
  // for one-byte controls take more, and the string grows for those.
  in.euc.reserve(text.size() + 16);
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    char32_t cp = next_code_point(text, pos);
    if (is_halfwidth_katakana(cp)) {
      std::size_t after = pos;
      const Widened wide = widen_halfwidth(cp, pos < text.size() ? next_code_point(text, after) : 0);
      cp = wide.cp;
      if (wide.took_next) pos = after;
    }
    // Every full-width form has a code, so a hidden character is never a
    // widened one and its own bytes are what comes back.
    const std::uint16_t code = table.encode(cp);
    if (code == 0 || code == kPlaceholderCode) {
      append_placeholder(in.euc);
      in.hidden.push_back({start, pos - start});
    } else if (code < 0x80) {
      in.euc.push_back(static_cast<char>(code));
    } else {
      in.euc.push_back(static_cast<char>(code >> 8));
      in.euc.push_back(static_cast<char>(code & 0xFF));
    }
  }
  return in;
}

std::size_t append_reading_list(std::string_view euc, std::string_view text, const std::vector<KakasiInput::Span>& hidden,
                                std::string& list, std::vector<std::size_t>* ends) {
  const EucJpTable& table = EucJpTable::instance();
  // Hiragana take three UTF-8 bytes for two of EUC-JP.
  list.reserve(list.size() + euc.size() + euc.size() / 2 + 16);
  std::size_t put_back = 0;
  std::size_t segment_start = list.size();
  const auto end_segment = [&] {
    if (ends) ends->push_back(list.size());
    list.push_back('\n');
    segment_start = list.size();
  };
  const auto finish = [&] {
    if (list.size() > segment_start) end_segment();
  };
  for (std::size_t i = 0; i < euc.size(); ++i) {
    const auto b = static_cast<unsigned char>(euc[i]);
    if (b == static_cast<unsigned char>(kKakasiSeparator)) {
      finish();
    } else if (b < 0x80) {
      list.push_back(static_cast<char>(b));
    } else if (i + 1 < euc.size()) {
      const auto b2 = static_cast<unsigned char>(euc[++i]);
      if (b == kKakasiPlaceholder[0] && b2 == kKakasiPlaceholder[1] && put_back < hidden.size()) {
        finish();
        const KakasiInput::Span span = hidden[put_back++];
        list.append(text.substr(span.offset, span.size));
        end_segment();
      } else {
        const char32_t cp = table.decode(b, b2);
        append_utf8(list, cp != 0 ? cp : U'\uFFFD');
      }
    }
  }
  finish();
  return put_back;
}

}  // namespace tavelio
