// Word documents (.docx): read the body paragraphs, replace their text,
// make a new document, save.
//
// Only the main document part is parsed; every other part is carried over
// byte for byte. Hostile files are bounded: a part may unpack to at most
// kMaxPartBytes, DTDs and entities are never resolved, and nesting depth costs
// no stack. A DocxDocument is a plain value: one thread at a time.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace tavelio {

class DocxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DocxDocument {
 public:
  static constexpr std::size_t kMaxPartBytes = 200u << 20;
  static constexpr std::size_t kMaxTotalBytes = 512u << 20;
  static constexpr std::size_t kMaxParts = 10000;

  // Opens a document. Throws DocxError (with the path) for anything that is
  // not a readable Word document, FileError-like std::runtime_error otherwise.
  static DocxDocument open(const std::filesystem::path& path);
  // A new, empty document: no paragraphs, default page and styles.
  static DocxDocument create_default();

  DocxDocument(DocxDocument&&) noexcept;
  DocxDocument& operator=(DocxDocument&&) noexcept;
  ~DocxDocument();

  // Body paragraphs are the paragraph elements directly inside the body, in
  // document order (paragraphs inside tables or text boxes are not).
  std::size_t paragraph_count() const;
  // The visible text: runs inside hyperlinks, fields' results, smart tags,
  // content controls and insertions count; deletions, field codes, ruby
  // annotations and text boxes do not. Tabs give "\t", breaks give "\n".
  std::string paragraph_text(std::size_t index) const;
  std::vector<std::string> paragraph_texts() const;

  // Replaces the text of a paragraph with `text` (UTF-8; "\t" and "\n" become
  // a tab and a break). The paragraph's properties and its first run's
  // formatting stay. Characters that XML 1.0 cannot hold are left out.
  void set_paragraph_text(std::size_t index, std::string_view text);
  // Appends a paragraph holding `text` at the end of the body.
  void add_paragraph(std::string_view text);

  // Writes the document to `path`, replacing it atomically.
  void save(const std::filesystem::path& path) const;

  // The most memory that read_text() may take for one document: its main
  // part, the parsed XML and the text together.
  static constexpr std::size_t kMaxReadBytes = 512u << 20;

  // The texts of the body paragraphs of the document at `path`, joined with
  // one "\n" between neighbours: nothing when they would be longer than
  // `limit` bytes, or when its main part unpacks past kMaxPartBytes or the
  // parsed document would not fit in kMaxReadBytes (a tiny file can hold
  // millions of empty paragraphs). Only
  // the main part is unpacked, and the text is counted while it is put
  // together. Throws as open(). `limit` at most 64 MiB.
  static std::optional<std::string> read_text(const std::filesystem::path& path, std::size_t limit);

 private:
  struct Part {
    std::string name;
    std::string bytes;
  };
  DocxDocument();
  std::vector<pugi::xml_node> body_paragraphs() const;
  std::string visible_text(const pugi::xml_node& paragraph) const;
  // Appends the visible text to `out`; false once `out` is past `limit`.
  bool append_visible_text(const pugi::xml_node& paragraph, std::string& out, std::size_t limit) const;
  std::string qualified(std::string_view local) const;

  std::vector<Part> parts_;  // every part of the package, in archive order
  std::size_t main_part_ = 0;  // index of the main document part in parts_
  std::unique_ptr<pugi::xml_document> xml_;
  std::string prefix_;  // "w:" or whatever the document binds the namespace to
};

}  // namespace tavelio
