/*
 * Builds Word packages in memory and drives a Python tool, run as a separate process, to read and
 * write documents. docx_with_body wraps body XML in a document element and hands it to
 * docx_with_document_xml, which zips it with the two parts a package needs around it. The
 * independent functions pass paragraph texts through the tool's standard output and input, split
 * by control characters, and throw when it exits with a nonzero status.
 */
#include "tests/support/docx_fixtures.h"

#include <stdexcept>

#include "platform/zip_archive.h"
#include "tests/support/process.h"

namespace tavelio::test {
namespace {

// XML 1.0 allows neither of these control characters, so text taken from a document's XML cannot
// contain one and be split in the wrong place.
constexpr char kSeparator = '\x1e';
constexpr char kFileSeparator = '\x1d';
const std::string kPython = "/usr/bin/python3";
const std::string kTool = std::string(TAVELIO_TEST_TOOLS) + "/docx_tool.py";

}  // namespace

std::string docx_with_document_xml(std::string document_xml) {
  std::vector<ZipEntry> entries;
  entries.push_back(
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="xml" ContentType="application/xml"/>)"
       R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)"});
  // A reader finds the main part through this relationship, so its Target has to match the entry
  // name word/document.xml used below.
  entries.push_back(
      {"_rels/.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)"});
  entries.push_back({"word/document.xml", std::move(document_xml)});
  return write_zip(entries);
}

std::string docx_with_body(std::string_view body_xml) {
  const std::string_view head =
      R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
      R"(<w:body>)";
  const std::string_view tail = R"(</w:body></w:document>)";
  std::string xml;
  // One allocation of the full size keeps a very large body from being copied again as the string
  // grows.
  xml.reserve(head.size() + body_xml.size() + tail.size());
  xml.append(head).append(body_xml).append(tail);
  return docx_with_document_xml(std::move(xml));
}

std::vector<std::string> independent_read_docx(const std::filesystem::path& path) {
  // The call for several paths throws unless it has one result per path, so element 0 exists here.
  return independent_read_docx(std::vector<std::filesystem::path>{path}).at(0);
}

std::vector<std::vector<std::string>> independent_read_docx(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::string> argv = {kPython, kTool, "read"};
  for (const auto& path : paths) argv.push_back(path.string());
  const ProcessResult r = run_process(argv);
  if (r.exit_code != 0) throw std::runtime_error("python-docx cannot read " + argv.back() + ": " + r.err);
  std::vector<std::vector<std::string>> documents;
  std::vector<std::string> paragraphs;
  std::string current;
  // Each separator ends an item instead of standing between two. The output "a", 0x1e, 0x1e, 0x1d
  // therefore gives one document with the paragraphs "a" and "", and a 0x1d alone gives a document
  // without paragraphs.
  for (char c : r.out) {
    if (c == kSeparator) {
      paragraphs.push_back(current);
      current.clear();
    } else if (c == kFileSeparator) {
      documents.push_back(std::move(paragraphs));
      // A moved-from vector has no specified content; clearing it makes the next document start
      // empty.
      paragraphs.clear();
    } else {
      current.push_back(c);
    }
  }
  // Callers match results to paths by position, so a differing count is an error even when the
  // tool reports success.
  if (documents.size() != paths.size())
    throw std::runtime_error("python-docx read " + std::to_string(documents.size()) + " of " + std::to_string(paths.size()) +
                             " documents");
  return documents;
}

void independent_write_docx(const std::filesystem::path& path, const std::vector<std::string>& paragraphs) {
  ProcessOptions options;
  // The last paragraph gets a separator too, so {"a", ""} still arrives as two paragraphs and an
  // empty list sends nothing.
  for (const auto& p : paragraphs) options.input += p + kSeparator;
  const ProcessResult r = run_process({kPython, kTool, "write", path.string()}, options);
  if (r.exit_code != 0) throw std::runtime_error("python-docx cannot write " + path.string() + ": " + r.err);
}

}  // namespace tavelio::test
