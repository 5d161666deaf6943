// Hiragana to Hangul, by the transliteration table of hangul_table.h.
#pragma once

#include <string>
#include <string_view>

namespace tavelio {

// The Hangul text of one paragraph. Pure, never fails, any thread. Input is
// UTF-8; characters that no row takes stay as they are.
//
// One pass: at each position the earliest row of the table (stage order,
// then row order) that matches there wins. That equals applying the rows one
// by one because no row's replacement holds a kana and no two rows of
// different stages overlap in a way that lets a later position claim a
// character first; tests check the two against each other.
std::string hira2hangul(std::string_view text);

// The table's definition, literally: each row of each stage replaces every
// non-overlapping occurrence, left to right, in the result of the row
// before. Slow; kept as the reference that hira2hangul is checked against.
std::string hira2hangul_row_by_row(std::string_view text);

}  // namespace tavelio
