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

std::optional<std::string> optional_file(const fs::path& path) {
  if (!fs::exists(path)) return std::nullopt;
  return read_bytes(path);
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

GoldenCase load(const fs::path& dir) {
  GoldenCase c;
  c.name = dir.filename().string();
  c.dir = dir;
  const auto text_input = optional_file(dir / "input.txt");
  const auto docx_input = optional_file(dir / "input.docx.txt");
  if (text_input.has_value() == docx_input.has_value())
    throw std::runtime_error("golden case " + c.name + ": needs either input.txt or input.docx.txt");
  c.word_document = docx_input.has_value();
  c.input = c.word_document ? *docx_input : *text_input;
  c.before_text = optional_file(dir / "before_text.txt");
  c.hiragana = optional_file(dir / "hiragana.txt");
  c.hangul = optional_file(dir / "hangul.txt");
  if (c.hiragana.has_value() != c.hangul.has_value())
    throw std::runtime_error("golden case " + c.name + ": hiragana.txt and hangul.txt go together");
  c.replace = optional_file(dir / "replace.txt");

  if (const auto blocks = optional_file(dir / "blocks.txt"))
    c.blocks = *blocks;
  else if (c.converts())
    c.blocks = result_block(ResultKind::hiragana, *c.hiragana) + result_block(ResultKind::hangul, *c.hangul);
  else
    throw std::runtime_error("golden case " + c.name + ": an early end needs its blocks.txt");

  if (const auto diagnostics = optional_file(dir / "diagnostics.txt"))
    c.diagnostics = *diagnostics;
  else if (c.converts())
    c.diagnostics = *c.hiragana + "\n" + *c.hangul + "\n";
  return c;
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

}  // namespace tavelio::test
