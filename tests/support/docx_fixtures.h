// Word documents for tests: hand-made ones from a body's XML, and an
// independent reader and writer (python-docx) to check ours against.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavelio::test {

// The bytes of a minimal package whose main part has `body_xml` inside
// w:body (namespace prefix w).
std::string docx_with_body(std::string_view body_xml);
// The bytes of a package with the given main-part XML as it stands (taken
// over, not copied: some tests pass hundreds of megabytes).
std::string docx_with_document_xml(std::string document_xml);

// Paragraph texts as python-docx reads them.
std::vector<std::string> independent_read_docx(const std::filesystem::path& path);
// The same for several documents in one run of python-docx (its start
// takes most of a reading), in the order given.
std::vector<std::vector<std::string>> independent_read_docx(const std::vector<std::filesystem::path>& paths);
// A document written by python-docx with one paragraph per text.
void independent_write_docx(const std::filesystem::path& path, const std::vector<std::string>& paragraphs);

}  // namespace tavelio::test
