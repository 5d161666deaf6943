#include "convert/euc_jp_table.h"

#include <iconv.h>

#include <stdexcept>

#include "platform/utf8.h"

namespace tavelio {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("no converter from ") + from + " to " + to);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() { iconv_close(cd_); }

  // The converted bytes, or an empty string when the input has no form.
  std::string convert(std::string in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* inp = in.data();
    char* outp = out;
    std::size_t inleft = in.size(), outleft = sizeof out;
    if (iconv(cd_, &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1) || inleft != 0) return {};
    return std::string(out, static_cast<std::size_t>(outp - out));
  }

 private:
  iconv_t cd_;
};

constexpr std::size_t kRows = 94;

}  // namespace

const EucJpTable& EucJpTable::instance() {
  static const EucJpTable table;
  return table;
}

EucJpTable::EucJpTable() : to_euc_(0x10000, u'\0'), from_euc_(kRows * kRows, U'\0') {
  for (char32_t cp = 0x20; cp < 0x7F; ++cp) to_euc_[cp] = static_cast<char16_t>(cp);
  // Walks the 94 x 94 codes of JIS X 0208 rather than the 65,536 code
  // points: a tenth of the converter calls.
  Converter decoder("UTF-8", "EUC-JP");
  Converter encoder("EUC-JP", "UTF-8");
  for (unsigned b1 = 0xA1; b1 <= 0xFE; ++b1) {
    for (unsigned b2 = 0xA1; b2 <= 0xFE; ++b2) {
      const std::string euc{static_cast<char>(b1), static_cast<char>(b2)};
      const std::string utf8 = decoder.convert(euc);
      std::size_t pos = 0;
      if (utf8.empty() || !is_valid_utf8(utf8)) continue;
      const char32_t cp = next_code_point(utf8, pos);
      if (pos != utf8.size() || cp < 0x80 || cp >= 0x10000) continue;  // one BMP character, not ASCII
      if (encoder.convert(utf8) != euc) continue;  // not reversible: another code is the character's own
      to_euc_[cp] = static_cast<char16_t>((b1 << 8) | b2);
      from_euc_[(b1 - 0xA1) * kRows + (b2 - 0xA1)] = cp;
    }
  }
}

std::uint16_t EucJpTable::encode(char32_t cp) const { return cp < to_euc_.size() ? to_euc_[cp] : 0; }

char32_t EucJpTable::decode(unsigned char b1, unsigned char b2) const {
  if (b1 < 0xA1 || b1 > 0xFE || b2 < 0xA1 || b2 > 0xFE) return 0;
  return from_euc_[(b1 - 0xA1) * kRows + (b2 - 0xA1)];
}

}  // namespace tavelio
