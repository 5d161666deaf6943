// The hand-written table of readings in tests/readings/small_tsu.tsv, and
// the comparison of a reading with it, for the Linux and the Windows tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavelio::test {

struct ReadingCase {
  std::string text;
  std::vector<std::string> readings;  // each right, without spaces
};

// The table's cases; fails the calling test when the file cannot be read.
std::vector<ReadingCase> small_tsu_readings();

// `reading` without ASCII spaces, U+3000 and line feeds: the table and the
// differential test compare the kana, not where segments end.
std::string without_spaces(std::string_view reading);

// Whether `reading` (spaces allowed) is one of the case's right readings.
bool is_right_reading(const ReadingCase& c, std::string_view reading);

// The table's texts joined by "|" into one line: `tavelio reading` keeps
// the "|", so one run reads them all.
std::string joined_texts(const std::vector<ReadingCase>& cases);

}  // namespace tavelio::test
