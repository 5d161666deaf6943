/*
 * Loads golden case folders into GoldenCase values, checking their layout on the way and naming
 * the case in the error when it is broken. load decides whether a folder is a single conversion or
 * a sequence and uses load_step for each conversion; the public lookup functions all go through
 * it. A loaded case can then write its input as a real file, and comparison_lines separates the
 * comparison's output from the result lines in its diagnostics.
 */
#include "tests/support/golden_case.h"

#include <algorithm>
#include <stdexcept>

#include "convert/messages.h"
#include "tests/support/docx_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tavelio::test {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(TAVELIO_SOURCE_DIR) / "tests" / "golden";

// A missing file and an empty one differ: the first gives nullopt, the second an empty string.
// load_step relies on this to tell an absent expectation from an expected empty text.
std::optional<std::string> optional_file(const fs::path& path) {
  if (!fs::exists(path)) return std::nullopt;
  return read_bytes(path);
}

// There is always at least one line, and a final line feed adds an empty one: "a\n" gives "a" and
// "", which write_input turns into two paragraphs.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

// One conversion's files in `dir`.
GoldenCase load_step(const fs::path& dir, std::string name) {
  GoldenCase c;
  c.name = std::move(name);
  c.dir = dir;
  const auto text_input = optional_file(dir / "input.txt");
  const auto docx_input = optional_file(dir / "input.docx.txt");
  // Equal flags mean that both inputs are there or neither is; exactly one is required.
  if (text_input.has_value() == docx_input.has_value())
    throw std::runtime_error("golden case " + c.name + ": needs either input.txt or input.docx.txt");
  c.word_document = docx_input.has_value();
  c.input = c.word_document ? *docx_input : *text_input;
  c.before_text = optional_file(dir / "before_text.txt");
  c.only_changes = c.before_text.has_value();
  c.hiragana = optional_file(dir / "hiragana.txt");
  c.hangul = optional_file(dir / "hangul.txt");
  if (c.hiragana.has_value() != c.hangul.has_value())
    throw std::runtime_error("golden case " + c.name + ": hiragana.txt and hangul.txt go together");
  c.replace = optional_file(dir / "replace.txt");
  c.diff_text = optional_file(dir / "diff_text.txt");

  // The default can be derived only from the two result texts, hiragana first. A case that ends
  // early has none, so its blocks must be spelled out.
  if (const auto blocks = optional_file(dir / "blocks.txt"))
    c.blocks = *blocks;
  else if (c.converts())
    c.blocks = result_block(ResultKind::hiragana, *c.hiragana) + result_block(ResultKind::hangul, *c.hangul);
  else
    throw std::runtime_error("golden case " + c.name + ": an early end needs its blocks.txt");

  // Without the file, a case that ends early keeps the empty string.
  if (const auto diagnostics = optional_file(dir / "diagnostics.txt"))
    c.diagnostics = *diagnostics;
  else if (c.converts())
    c.diagnostics = *c.hiragana + "\n" + *c.hangul + "\n";
  return c;
}

// A case: one conversion, or the steps step-1, step-2, ... of a sequence.
GoldenCase load(const fs::path& dir) {
  const std::string name = dir.filename().string();
  // The folder step-1 alone marks a sequence; without it the files are read as one conversion.
  if (!fs::is_directory(dir / "step-1")) return load_step(dir, name);
  GoldenCase sequence;
  sequence.name = name;
  sequence.dir = dir;
  // Counting stops at the first gap. With step-1, step-2 and step-4, two steps are loaded, and the
  // check below then refuses step-4 instead of passing over it.
  for (int n = 1; fs::is_directory(dir / ("step-" + std::to_string(n))); ++n) {
    const std::string step = "step-" + std::to_string(n);
    GoldenCase c = load_step(dir / step, name + "/" + step);
    if (c.before_text)
      throw std::runtime_error("golden case " + c.name + ": a step's previous text is the step before's; no before_text.txt");
    // load_step turns this on only for a case with before_text.txt, which steps may not have, so
    // it is set here for each step, the first included.
    c.only_changes = true;
    sequence.steps.push_back(std::move(c));
  }
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string file = entry.path().filename().string();
    const bool step = file.starts_with("step-") && std::any_of(sequence.steps.begin(), sequence.steps.end(), [&](const GoldenCase& c) {
                        return c.dir.filename() == file;
                      });
    if (!step) throw std::runtime_error("golden case " + name + ": a sequence holds its steps only, not " + file);
  }
  return sequence;
}

}  // namespace

fs::path GoldenCase::write_input(const fs::path& into) const {
  const fs::path path = into / input_name();
  if (word_document)
    independent_write_docx(path, split_lines(input));
  else
    write_bytes(path, input);
  return path;
}

std::vector<GoldenCase> golden_cases() {
  std::vector<fs::path> dirs;
  for (const auto& entry : fs::directory_iterator(kGoldenDir))
    if (entry.is_directory()) dirs.push_back(entry.path());
  // Directory iteration has no specified order; sorting gives the same sequence of cases on every
  // run.
  std::sort(dirs.begin(), dirs.end());
  std::vector<GoldenCase> cases;
  for (const fs::path& dir : dirs) cases.push_back(load(dir));
  return cases;
}

GoldenCase golden_case(std::string_view name) {
  const fs::path dir = kGoldenDir / name;
  if (!fs::is_directory(dir)) throw std::runtime_error("no golden case " + std::string(name) + " in " + kGoldenDir.string());
  return load(dir);
}

std::vector<GoldenCase> golden_steps(std::string_view name) {
  GoldenCase sequence = golden_case(name);
  if (sequence.steps.empty()) throw std::runtime_error("golden case " + std::string(name) + " is no sequence: it has no step-1");
  return std::move(sequence.steps);
}

// Cuts the two result lines off the end. With hiragana "h", Hangul "g" and diagnostics
// "x\nh\ng\n", the result is "x\n". A step that ends early has no result lines, so all its
// diagnostics are returned.
std::string comparison_lines(const GoldenCase& step) {
  if (!step.converts()) return step.diagnostics;
  const std::string results = *step.hiragana + "\n" + *step.hangul + "\n";
  if (!step.diagnostics.ends_with(results))
    throw std::runtime_error("golden case " + step.name + ": diagnostics.txt does not end with the hiragana and Hangul lines");
  return step.diagnostics.substr(0, step.diagnostics.size() - results.size());
}

}  // namespace tavelio::test
