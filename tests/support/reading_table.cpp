/*
 * Loads the table of readings and compares readings with it. Each line gives a text, a tab and its
 * accepted readings with "|" between them; empty lines and those starting with "#" are skipped.
 * The comparison strips spaces from the reading it is given, but not from the table's.
 */
#include "tests/support/reading_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tavelio::test {

namespace {

// An empty last part is dropped: "a|" gives only "a", and a text with no reading after its tab
// fails the column check.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

}  // namespace

std::vector<ReadingCase> small_tsu_readings() {
  std::ifstream file(std::string(TAVELIO_SOURCE_DIR) + "/tests/readings/small_tsu.tsv");
  EXPECT_TRUE(file) << "tests/readings/small_tsu.tsv cannot be read";
  std::vector<ReadingCase> cases;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto columns = split(line, '\t');
    EXPECT_EQ(columns.size(), 2u) << "small_tsu.tsv: " << line;
    if (columns.size() == 2) cases.push_back({columns[0], split(columns[1], '|')});
  }
  return cases;
}

std::string without_spaces(std::string_view reading) {
  // Three bytes in UTF-8; no match can begin inside another character.
  static constexpr std::string_view kIdeographicSpace = "\u3000";
  std::string out;
  for (std::size_t i = 0; i < reading.size();) {
    if (reading.substr(i, kIdeographicSpace.size()) == kIdeographicSpace) {
      i += kIdeographicSpace.size();
    } else {
      if (reading[i] != ' ' && reading[i] != '\n') out.push_back(reading[i]);
      ++i;
    }
  }
  return out;
}

bool is_right_reading(const ReadingCase& c, std::string_view reading) {
  return std::ranges::find(c.readings, without_spaces(reading)) != c.readings.end();
}

std::string joined_texts(const std::vector<ReadingCase>& cases) {
  std::string text;
  for (const auto& c : cases) text += (text.empty() ? "" : "|") + c.text;
  return text;
}

}  // namespace tavelio::test
