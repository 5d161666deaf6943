#include "convert/kana_reader.h"

extern "C" {
#include <libkakasi.h>
}

#include <memory>
#include <mutex>

#include "convert/kakasi_codec.h"
#include "platform/kakasi_dictionaries.h"

namespace tavelio {
namespace {

struct KakasiDeleter {
  void operator()(char* p) const { kakasi_free(p); }
};
using KakasiOutput = std::unique_ptr<char, KakasiDeleter>;

class Kakasi {
 public:
  static Kakasi& instance() {
    static Kakasi kakasi;
    return kakasi;
  }

  // KAKASI's output for `euc` (EUC-JP, no NUL bytes), read in place by the
  // caller rather than copied: it is as large as the text.
  KakasiOutput run(std::string& euc) {
    std::lock_guard lock(mutex_);
    KakasiOutput out(kakasi_do(euc.data()));
    if (!out) throw KanaReaderError("KAKASI gave no result");
    return out;
  }

 private:
  Kakasi() {
    // KAKASI keeps pointers into argv; these live as long as the program.
    static char arg0[] = "kakasi", in[] = "-ieuc", out[] = "-oeuc", kanji[] = "-JH", kana[] = "-KH",
                separate[] = "-s", separator[] = {'-', 'S', kKakasiSeparator, '\0'};
    static char* argv[] = {arg0, in, out, kanji, kana, separate, separator, nullptr};
    try {
      use_bundled_kakasi_dictionaries();
    } catch (const std::exception& e) {
      throw KanaReaderError(e.what());
    }
    if (kakasi_getopt_argv(7, argv) != 0) throw KanaReaderError("KAKASI cannot be set up (is its dictionary installed?)");
  }
  std::mutex mutex_;
};

// The reading list of `text`, and with `ends` where each segment ends in it.
std::string reading_list(std::string_view text, std::vector<std::size_t>* ends) {
  KakasiInput in = encode_for_kakasi(text);
  if (in.euc.empty()) return {};
  KakasiOutput out = Kakasi::instance().run(in.euc);
  std::string().swap(in.euc);  // its memory can hold the list
  std::string list;
  if (append_reading_list(out.get(), text, in.hidden, list, ends) != in.hidden.size())
    throw KanaReaderError("KAKASI lost characters of the text");
  return list;
}

}  // namespace

std::string read_kana_list(std::string_view text) { return reading_list(text, nullptr); }

std::vector<std::string> read_kana(std::string_view text) {
  std::vector<std::size_t> ends;
  const std::string list = reading_list(text, &ends);
  std::vector<std::string> segments;
  segments.reserve(ends.size());
  std::size_t start = 0;
  for (std::size_t end : ends) {
    segments.emplace_back(list, start, end - start);
    start = end + 1;
  }
  return segments;
}

}  // namespace tavelio
