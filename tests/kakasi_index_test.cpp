// The KAKASI that the kana reader links, with J2H's dictionary index
// (patches/kakasi/03-*), reads every text byte for byte as the KAKASI of
// the patch level before it. Each is linked into a small reader program
// (tools/kakasi_reader.cpp), and both read the corpus texts of tests/,
// every headword of KAKASI's dictionary in a sentence frame, and texts
// against dictionaries of our own whose entries sit on the edges of J2H's
// comparisons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/euc_jp_table.h"
#include "convert/kakasi_codec.h"
#include "platform/utf8.h"
#include "tests/support/process.h"
#include "tests/support/reading_table.h"
#include "tests/support/temp_dir.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;

struct OptionSet {
  const char* name;
  std::vector<std::string> args;
};

// KAKASI's options as the kana reader gives them; Debian's `kakasi -JH
// -KH`; and every reading of the greatest length listed (-p), which shows
// the ties among entries and their order.
const OptionSet kReaderOptions{"the kana reader's options",
                               {"-ieuc", "-oeuc", "-JH", "-KH", "-s", std::string("-S") + kKakasiSeparator}};
const OptionSet kDebianOptions{"-JH -KH", {"-ieuc", "-oeuc", "-JH", "-KH"}};
const OptionSet kEveryReading{"-JH -p", {"-ieuc", "-oeuc", "-JH", "-p"}};

// EUC-JP as UTF-8 for a failure message; a byte of no character as \xNN.
std::string utf8_of_euc(std::string_view euc) {
  const auto& table = EucJpTable::instance();
  std::string out;
  for (std::size_t i = 0; i < euc.size(); ++i) {
    const auto b = static_cast<unsigned char>(euc[i]);
    const char32_t c = i + 1 < euc.size() ? table.decode(b, static_cast<unsigned char>(euc[i + 1])) : 0;
    if (c != 0) {
      append_utf8(out, c);
      ++i;
    } else if (b < 0x80) {
      out += euc[i];
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

// KAKASI's bytes for one line (a line feed would go over as a placeholder).
std::string euc(std::string_view utf8) { return encode_for_kakasi(utf8).euc; }

std::string euc_lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (auto line : lines) text += euc(line) + "\n";
  return text;
}

// The line of `text` that holds byte `at`, as UTF-8.
std::string line_around(std::string_view text, std::size_t at) {
  const std::size_t start = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;  // npos + 1 == 0
  return utf8_of_euc(text.substr(start, text.find('\n', at) - start));
}

std::string read_with(const char* reader, const std::vector<std::string>& args, const std::string& text,
                      const std::map<std::string, std::string>& env) {
  std::vector<std::string> argv{reader};
  argv.insert(argv.end(), args.begin(), args.end());
  test::ProcessOptions options;
  options.input = text;
  options.env = env;
  options.time_limit = std::chrono::seconds(300);
  const auto r = test::run_process(argv, options);
  EXPECT_EQ(r.exit_code, 0) << reader << ": " << r.err;
  return r.out;
}

// What else the two KAKASIs are given: dictionaries of our own after the
// options, and the environment (KANWADICTPATH names the dictionary).
struct Setting {
  std::vector<std::string> dictionaries;
  std::map<std::string, std::string> env;
};

// Both KAKASIs read `text` (EUC-JP, lines with kanji) with `options`; a
// difference fails the test, shown on the line of the first one.
void expect_read_as_before_the_index(const std::string& what, const std::string& text, const OptionSet& options,
                                     const Setting& setting = {}) {
  std::vector<std::string> args = options.args;
  args.insert(args.end(), setting.dictionaries.begin(), setting.dictionaries.end());
  auto reading_before = std::async(std::launch::async, read_with, TAVELIO_KAKASI_REFERENCE_READER, std::cref(args),
                                   std::cref(text), std::cref(setting.env));
  const std::string now = read_with(TAVELIO_KAKASI_READER, args, text, setting.env);
  const std::string before = reading_before.get();
  ASSERT_NE(now, text) << what << ", " << options.name << ": KAKASI read nothing (is its dictionary installed?)";
  if (now == before) return;
  std::size_t at = 0;
  while (at < now.size() && at < before.size() && now[at] == before[at]) ++at;
  ADD_FAILURE() << what << ", " << options.name << ": the readings differ first at byte " << at
                << "\n  now:              " << line_around(now, at)
                << "\n  before the index: " << line_around(before, at);
}

std::string lines_of_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string lines;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines += euc(line) + "\n";
  }
  return lines;
}

// The texts of tests/ that the reader reads: the sentences beside the
// small-tsu table, the table's own texts and the golden cases' inputs that
// are UTF-8.
std::string corpus_text() {
  const fs::path tests = fs::path(TAVELIO_SOURCE_DIR) / "tests";
  std::string text = lines_of_file(tests / "readings" / "japanese_texts.txt");
  for (const auto& c : test::small_tsu_readings()) text += euc(c.text) + "\n";
  for (const auto& entry : fs::recursive_directory_iterator(tests / "golden")) {
    if (entry.path().filename() != "input.txt" || !is_valid_utf8(test::read_bytes(entry.path()))) continue;
    text += lines_of_file(entry.path());
  }
  return text;
}

TEST(KakasiIndex, CorpusTextsReadAsBeforeTheIndex) {
  const std::string text = corpus_text();
  ASSERT_GT(std::count(text.begin(), text.end(), '\n'), 100);
  for (const auto* options : {&kReaderOptions, &kDebianOptions, &kEveryReading})
    expect_read_as_before_the_index("the corpus texts", text, *options);
}

// One entry of KAKASI's dictionary: its headword in EUC-JP, the leading
// kanji first, and the letter of its okurigana's row (0 for none).
struct DictionaryEntry {
  std::string headword;
  char tail;
};

// Every entry of kanwadict, where KAKASI finds it, in its layout (KAKASI's
// src/kakasi.h): "KAKASI", a byte order mark, the offset of a 96 × 96
// table of (offset, count) by leading kanji, and at those offsets each
// entry as its tail, its kanji's length and bytes, its reading's length
// and bytes. The numbers are little-endian, as Debian's file has them.
std::vector<DictionaryEntry> dictionary_entries() {
  const char* named = std::getenv("KANWADICTPATH");
  const std::string data = test::read_bytes(named != nullptr ? named : "/usr/share/kakasi/kanwadict");
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(data.at(at)); };
  const auto int32 = [&](std::size_t at) {
    return static_cast<std::size_t>(byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24);
  };
  if (data.compare(0, 6, "KAKASI") != 0 || byte(6) != 0xFF || byte(7) != 0xFE) {
    ADD_FAILURE() << "kanwadict is not in the little-endian layout this test reads";
    return {};
  }
  const std::size_t table = int32(8);
  std::vector<DictionaryEntry> entries;
  for (std::size_t kanji = 0; kanji < 96 * 96; ++kanji) {
    std::size_t at = int32(table + kanji * 8);
    const std::size_t count = int32(table + kanji * 8 + 4);
    const std::string leading{static_cast<char>(0xA0 + kanji / 96), static_cast<char>(0xA0 + kanji % 96)};
    for (std::size_t i = 0; i < count; ++i) {
      const char tail = static_cast<char>(byte(at));
      const std::size_t kanji_length = byte(at + 1);
      entries.push_back({leading + data.substr(at + 2, kanji_length), tail});
      at += 3 + kanji_length + byte(at + 2 + kanji_length);
    }
  }
  return entries;
}

// A kana of the row of each tail letter, as J2H checks the character after
// a headword with a tail.
std::string tail_kana(char tail) {
  static const std::pair<char, const char*> kKana[] = {
      {'a', "あ"}, {'i', "い"}, {'u', "う"}, {'e', "え"}, {'o', "お"}, {'k', "か"}, {'g', "が"},
      {'s', "さ"}, {'z', "ざ"}, {'j', "じ"}, {'t', "た"}, {'c', "ち"}, {'d', "だ"}, {'n', "な"},
      {'h', "は"}, {'f', "ふ"}, {'b', "ば"}, {'p', "ぱ"}, {'m', "ま"}, {'y', "や"}, {'r', "ら"},
      {'l', "ら"}, {'w', "わ"}};
  for (const auto& [letter, kana] : kKana)
    if (letter == tail) return euc(kana);
  return {};
}

// A line for each entry: its headword with a kana of its tail's row, then
// before a small tsu, then at the end of the line.
std::string headword_text(const std::vector<DictionaryEntry>& entries) {
  const std::string wo = euc("を、"), tte = euc("って");
  std::string text;
  for (const auto& entry : entries)
    text += entry.headword + tail_kana(entry.tail) + wo + entry.headword + tte + entry.headword + "\n";
  return text;
}

TEST(KakasiIndex, EveryHeadwordOfTheDictionaryReadsAsBeforeTheIndex) {
  const auto entries = dictionary_entries();
  std::set<std::string> leading;
  for (const auto& entry : entries) leading.insert(entry.headword.substr(0, 2));
  // Debian's kanwadict: 121,788 entries under 5,781 leading kanji.
  ASSERT_GT(entries.size(), 100000u);
  ASSERT_GT(leading.size(), 5000u);
  const std::string text = headword_text(entries);
  for (const auto* options : {&kReaderOptions, &kEveryReading})
    expect_read_as_before_the_index("every headword", text, *options);
}

// A dictionary of our own (KAKASI's text format, EUC-JP: reading, with the
// tail letter after it, and headword) with entries that J2H compares in
// ways the system dictionary barely shows: a headword with an odd byte
// after its last kanji, with and without a tail (such an entry compares
// one byte less and, without a tail, never matches); one headword with
// readings for several tails; many readings of one headword, some twice
// (-p lists ten, each once, in the dictionary's order); headwords that are
// prefixes of one another.
TEST(KakasiIndex, EntriesOnTheEdgesOfTheComparisonReadAsBeforeTheIndex) {
  const std::string odd_byte = "\xA4";
  std::string dictionary = euc("あいう 亜伊") + odd_byte + "\n" + euc("おかk 亜伊") + odd_byte + "\n" +
                           euc_lines({"えt 亜伊", "いk 唖", "いs 唖", "いt 唖", "おt 唖"});
  for (std::string_view reading : {"さ", "し", "す", "さ", "せ", "そ", "た", "ち", "つ", "て", "と", "な", "し"})
    dictionary += euc(reading) + euc(" 娃阿") + "\n";
  dictionary += euc_lines({"ああ 哀", "あいあ 哀愛", "あいあいs 哀愛", "あいあいしょう 哀愛傷"});
  test::TempDir dir;
  test::write_bytes(dir / "edges.dic", dictionary);

  const std::string text = euc_lines({"亜伊った。亜伊あ。亜伊か。", "亜伊", "唖く。唖す。唖った。唖つ。", "娃阿。",
                                      "哀。哀愛。哀愛した。哀愛傷。", "哀愛", "哀愛傷"});
  for (const auto* options : {&kReaderOptions, &kEveryReading})
    expect_read_as_before_the_index("our edge dictionary", text, *options, {{(dir / "edges.dic").string()}, {}});
}

// kanwadict in the layout dictionary_entries() reads, holding `entries`
// under the one leading kanji `leading` (EUC-JP).
struct RawEntry {
  char tail;
  std::string kanji;  // the bytes after the leading kanji, as the file holds them
  std::string reading;
};

std::string kanwadict_of(std::string_view leading, const std::vector<RawEntry>& entries) {
  const auto int32 = [](std::string& out, std::size_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(value >> shift & 0xFF);
  };
  std::string data = "KAKASI\xFF\xFE";
  int32(data, 12);
  const std::size_t slot = (static_cast<unsigned char>(leading[0]) - 0xA0) * 96 + static_cast<unsigned char>(leading[1]) - 0xA0;
  const std::size_t first_entry = data.size() + 96 * 96 * 8;
  for (std::size_t i = 0; i < 96 * 96; ++i) {
    int32(data, i == slot ? first_entry : 0);
    int32(data, i == slot ? entries.size() : 0);
  }
  for (const auto& e : entries)
    data += std::string{e.tail, static_cast<char>(e.kanji.size())} + e.kanji + static_cast<char>(e.reading.size()) + e.reading;
  return data;
}

// A kanwadict whose kanji hold NUL bytes, which mkkanwa never writes. J2H
// compares them with strncmp, which stops at the NUL: as KAKASI hands J2H
// only runs of kanji and kana, such an entry never matches in full, but a
// text that stops before the NUL could still grow into it. The index's
// keys stop at the NUL too.
TEST(KakasiIndex, HeadwordsWithANulInTheDictionaryReadAsBeforeTheIndex) {
  const std::string nul(1, '\0'), i = euc("伊");
  test::TempDir dir;
  test::write_bytes(dir / "kanwadict", kanwadict_of(euc("亜"), {{0, i + nul + nul, euc("あい")},
                                                                 {0, i, euc("あいい")},
                                                                 {'k', i + nul, euc("あか")},
                                                                 {0, "", euc("あ")},
                                                                 {'k', "", euc("あく")},
                                                                 {0, nul + nul, euc("あぜろ")}}));
  const Setting setting{{}, {{"KANWADICTPATH", (dir / "kanwadict").string()}}};
  const std::string text = euc_lines({"亜伊a。亜伊aか。亜伊か。亜伊。", "亜く。亜a。亜。", "亜伊a", "亜伊", "亜"});
  for (const auto* options : {&kReaderOptions, &kEveryReading})
    expect_read_as_before_the_index("kanji with a NUL", text, *options, setting);
}

}  // namespace
}  // namespace tavelio
