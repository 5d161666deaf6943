#include "convert/kana_reader.h"

extern "C" {
#include <libkakasi.h>
}

#include <deque>
#include <memory>
#include <mutex>

#include "convert/euc_jp_table.h"
#include "convert/halfwidth_katakana.h"
#include "platform/utf8.h"

namespace tavelio {
namespace {

// The geta mark 〓 stands in for every character KAKASI must not see; KAKASI
// passes it through untouched.
constexpr unsigned char kPlaceholder[2] = {0xA2, 0xAE};
// KAKASI puts this between segments; a folded text holds no line feed, and
// line feeds go to KAKASI as placeholders anyway.
constexpr char kSeparator = '\n';

struct KakasiDeleter {
  void operator()(char* p) const { kakasi_free(p); }
};

class Kakasi {
 public:
  static Kakasi& instance() {
    static Kakasi kakasi;
    return kakasi;
  }

  // KAKASI's output for `euc` (EUC-JP, no NUL bytes).
  std::string run(std::string euc) {
    std::lock_guard lock(mutex_);
    std::unique_ptr<char, KakasiDeleter> out(kakasi_do(euc.data()));
    if (!out) throw KanaReaderError("KAKASI gave no result");
    return out.get();
  }

 private:
  Kakasi() {
    // KAKASI keeps pointers into argv; these live as long as the program.
    static char arg0[] = "kakasi", in[] = "-ieuc", out[] = "-oeuc", kanji[] = "-JH", kana[] = "-KH",
                separate[] = "-s", separator[] = {'-', 'S', kSeparator, '\0'};
    static char* argv[] = {arg0, in, out, kanji, kana, separate, separator, nullptr};
    if (kakasi_getopt_argv(7, argv) != 0) throw KanaReaderError("KAKASI cannot be set up (is its dictionary installed?)");
  }
  std::mutex mutex_;
};

struct Encoded {
  std::string euc;
  std::deque<std::string> hidden;  // the characters behind the placeholders, in order
};

Encoded encode_for_kakasi(std::string_view text) {
  const auto decoded = decode_utf8(text);
  if (!decoded) throw KanaReaderError("text for the kana reader is not UTF-8");
  const std::u32string wide = widen_halfwidth_katakana(*decoded);
  const EucJpTable& table = EucJpTable::instance();
  Encoded enc;
  enc.euc.reserve(wide.size() * 2);
  for (char32_t cp : wide) {
    const std::uint16_t code = table.encode(cp);
    if (code == 0 || code == ((kPlaceholder[0] << 8) | kPlaceholder[1])) {
      enc.euc.append(reinterpret_cast<const char*>(kPlaceholder), 2);
      enc.hidden.push_back(encode_utf8(std::u32string(1, cp)));
    } else if (code < 0x80) {
      enc.euc.push_back(static_cast<char>(code));
    } else {
      enc.euc.push_back(static_cast<char>(code >> 8));
      enc.euc.push_back(static_cast<char>(code & 0xFF));
    }
  }
  return enc;
}

// Splits KAKASI's output into segments, turning it back into UTF-8 and
// putting the hidden characters back, each as a segment of its own.
std::vector<std::string> decode_segments(std::string_view euc, std::deque<std::string>& hidden) {
  const EucJpTable& table = EucJpTable::instance();
  std::vector<std::string> segments;
  std::string current;
  const auto finish = [&] {
    if (!current.empty()) segments.push_back(std::move(current));
    current.clear();
  };
  for (std::size_t i = 0; i < euc.size(); ++i) {
    const auto b = static_cast<unsigned char>(euc[i]);
    if (b == static_cast<unsigned char>(kSeparator)) {
      finish();
    } else if (b < 0x80) {
      current.push_back(static_cast<char>(b));
    } else if (i + 1 < euc.size()) {
      const auto b2 = static_cast<unsigned char>(euc[++i]);
      if (b == kPlaceholder[0] && b2 == kPlaceholder[1] && !hidden.empty()) {
        finish();
        segments.push_back(std::move(hidden.front()));
        hidden.pop_front();
      } else {
        const char32_t cp = table.decode(b, b2);
        append_utf8(current, cp != 0 ? cp : U'\uFFFD');
      }
    }
  }
  finish();
  return segments;
}

}  // namespace

std::vector<std::string> read_kana(std::string_view text) {
  Encoded enc = encode_for_kakasi(text);
  if (enc.euc.empty()) return {};
  const std::string out = Kakasi::instance().run(std::move(enc.euc));
  std::vector<std::string> segments = decode_segments(out, enc.hidden);
  if (!enc.hidden.empty()) throw KanaReaderError("KAKASI lost characters of the text");
  return segments;
}

}  // namespace tavelio
