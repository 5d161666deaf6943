// The golden cases of tests/golden/: one input and what a conversion of it
// must give, in files side by side, for every level that converts (the
// job, the window, the command line, the Windows build).
//
// A case directory holds one conversion:
//   input.txt         the input file's bytes, or
//   input.docx.txt    the paragraphs of a Word document, one a line (the
//                     document is written by python-docx when the test runs)
//   before_text.txt   (optional) change-only mode on, with this text as the
//                     one of the previous conversion
//   hiragana.txt      the text of save/hiragana.docx; with hangul.txt, the
//   hangul.txt        job ends normally. Without them it ends early and
//                     leaves both documents as they were
//   replace.txt       (optional) what the job leaves in replace.txt
//   diff_text.txt     (optional) what the job leaves in diff_text.txt (the
//                     text added since the previous conversion)
//   blocks.txt        (optional) the message blocks, in the order the job
//                     issues them; without it, the two result blocks of the
//                     texts above
//   diagnostics.txt   (optional) the job's diagnostic lines; without it,
//                     the hiragana and Hangul texts, a line each, when the
//                     job ends normally, and nothing when it ends early
// or, for a sequence of conversions, the folders step-1, step-2 and on,
// each holding the files of one conversion (before_text.txt excepted).
// The steps run in that order on the same working files, in change-only
// mode (the one mode whose result depends on the conversion before), the
// first with no previous text; each step keeps its input's text as the
// previous text of the next.
// Every file is taken byte for byte: no line feed is added at its end.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelio::test {

// One conversion: a case of one step, or a step of a sequence.
struct GoldenCase {
  std::string name;  // the case's, "/step-N" added for a step
  std::filesystem::path dir;
  bool word_document = false;
  // The bytes of input.txt, or the paragraphs of input.docx.txt (either
  // way, the text the job reads).
  std::string input;
  // Change-only mode on: a step of a sequence, or a case with before_text.
  bool only_changes = false;
  std::optional<std::string> before_text;
  std::optional<std::string> hiragana, hangul;
  std::optional<std::string> replace;
  std::optional<std::string> diff_text;
  std::string blocks;
  std::string diagnostics;
  // A sequence's steps in order; empty for a case of one step, whose files
  // are the fields above (a sequence leaves them empty).
  std::vector<GoldenCase> steps;

  // True when the job converts the input to the end (the documents written).
  bool converts() const { return hiragana.has_value(); }
  // The input file's name: input.txt or input.docx.
  std::string input_name() const { return word_document ? "input.docx" : "input.txt"; }
  // Writes the input file into `dir` under input_name() and returns its path.
  std::filesystem::path write_input(const std::filesystem::path& dir) const;
};

// Every case of tests/golden, by name. Throws std::runtime_error for a case
// directory that breaks the layout above.
std::vector<GoldenCase> golden_cases();
// The case `name`; throws std::runtime_error when there is none.
GoldenCase golden_case(std::string_view name);
// The steps of the sequence `name`; throws std::runtime_error when it is
// none (or no sequence).
std::vector<GoldenCase> golden_steps(std::string_view name);

// The diagnostic lines of change-only mode's comparison in a step's
// diagnostics: those before the step's hiragana and Hangul lines.
std::string comparison_lines(const GoldenCase& step);

}  // namespace tavelio::test
