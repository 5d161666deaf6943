// Readings of kanji before a small tsu, from the KAKASI we build with our
// patches: right by a hand-written table, and otherwise what Debian's
// `kakasi` reads, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "convert/kana_reader.h"
#include "platform/utf8.h"
#include "tests/support/process.h"
#include "tests/support/reading_table.h"

namespace tavelio {
namespace {

TEST(SmallTsuReading, VerbsAndNounsReadAsTheTableWritesThem) {
  const auto cases = test::small_tsu_readings();
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    const std::string reading = read_kana_list(c.text);
    EXPECT_TRUE(test::is_right_reading(c, reading)) << c.text << " read as " << test::without_spaces(reading);
  }
}

// Debian's `kakasi` command, with the options the reader gives the
// library, on each of `texts` (one run, a text a line).
std::vector<std::string> debian_kakasi_readings(const std::vector<std::string>& texts) {
  test::ProcessOptions options;
  for (const auto& text : texts) options.input += text + "\n";
  const auto r = test::run_process(
      {"/bin/sh", "-c", "iconv -f UTF-8 -t EUC-JP | kakasi -ieuc -oeuc -JH -KH -s | iconv -f EUC-JP -t UTF-8"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> readings;
  std::size_t start = 0;
  for (std::size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
    readings.push_back(r.out.substr(start, end - start));
  EXPECT_EQ(readings.size(), texts.size()) << r.out;
  readings.resize(texts.size());
  return readings;
}

bool is_hiragana(char32_t c) { return c >= U'\u3041' && c <= U'\u309F'; }

// Whether `debian` is `patched` with some runs of hiragana deleted, each
// ending in a small tsu: all that Debian's build of KAKASI loses when it
// appends the character after an okurigana っ.
bool differs_only_by_lost_small_tsu_readings(const std::u32string& patched, const std::u32string& debian) {
  const std::size_t n = patched.size(), m = debian.size();
  // reachable[i][j]: patched[i..] can become debian[j..] that way.
  std::vector<std::vector<char>> reachable(n + 1, std::vector<char>(m + 1, 0));
  reachable[n][m] = 1;
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m + 1; j-- > 0;) {
      bool ok = j < m && patched[i] == debian[j] && reachable[i + 1][j + 1];
      for (std::size_t k = i; !ok && k < n && is_hiragana(patched[k]); ++k)
        ok = patched[k] == U'っ' && reachable[k + 1][j];
      reachable[i][j] = ok;
    }
  }
  return reachable[0][0];
}

TEST(SmallTsuReading, EveryOtherReadingIsDebiansByteForByte) {
  std::vector<std::string> texts;
  std::ifstream file(std::string(TAVELIO_SOURCE_DIR) + "/tests/readings/japanese_texts.txt");
  ASSERT_TRUE(file);
  for (std::string line; std::getline(file, line);)
    if (!line.empty()) texts.push_back(line);
  for (const auto& c : test::small_tsu_readings()) texts.push_back(c.text);

  const auto debian_readings = debian_kakasi_readings(texts);
  int differing = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string patched = test::without_spaces(read_kana_list(texts[i]));
    const std::string debian = test::without_spaces(debian_readings[i]);
    if (patched == debian) continue;
    ++differing;
    EXPECT_TRUE(differs_only_by_lost_small_tsu_readings(*decode_utf8(patched), *decode_utf8(debian)))
        << texts[i] << "\n  patched: " << patched << "\n  Debian:  " << debian;
  }
  // Which texts differ depends on Debian's build; printed for the record.
  std::cout << differing << " of " << texts.size() << " texts read differently from Debian's kakasi\n";
}

}  // namespace
}  // namespace tavelio
