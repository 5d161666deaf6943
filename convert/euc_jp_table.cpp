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
  Converter encoder("EUC-JP", "UTF-8");
  Converter decoder("UTF-8", "EUC-JP");
  for (char32_t cp = 0x20; cp < 0x7F; ++cp) to_euc_[cp] = static_cast<char16_t>(cp);
  for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string utf8;
    append_utf8(utf8, cp);
    const std::string euc = encoder.convert(utf8);
    if (euc.size() != 2) continue;
    const auto b1 = static_cast<unsigned char>(euc[0]);
    const auto b2 = static_cast<unsigned char>(euc[1]);
    if (b1 < 0xA1 || b1 > 0xFE || b2 < 0xA1 || b2 > 0xFE) continue;
    if (decoder.convert(euc) != utf8) continue;  // not reversible
    to_euc_[cp] = static_cast<char16_t>((b1 << 8) | b2);
    from_euc_[(b1 - 0xA1) * kRows + (b2 - 0xA1)] = cp;
  }
}

std::uint16_t EucJpTable::encode(char32_t cp) const { return cp < to_euc_.size() ? to_euc_[cp] : 0; }

char32_t EucJpTable::decode(unsigned char b1, unsigned char b2) const {
  if (b1 < 0xA1 || b1 > 0xFE || b2 < 0xA1 || b2 > 0xFE) return 0;
  return from_euc_[(b1 - 0xA1) * kRows + (b2 - 0xA1)];
}

}  // namespace tavelio
