#include "platform/docx_document.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <malloc.h>  // malloc_usable_size, or _msize on Windows

#include "platform/docx_default_template.h"
#include "platform/path_text.h"
#include "platform/text_file.h"
#include "platform/utf8.h"
#include "platform/zip_archive.h"

namespace tavelio {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kWordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kOfficeDocumentType = "/officeDocument";

std::string_view local_name(std::string_view qualified) {
  const auto colon = qualified.find(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// The main document part, as named by the package relationships; Word
// itself always uses word/document.xml, which is the fallback.
std::string main_part_name(const std::vector<ZipEntry>& entries) {
  const auto rels = std::find_if(entries.begin(), entries.end(), [](const ZipEntry& e) { return e.name == "_rels/.rels"; });
  if (rels != entries.end()) {
    pugi::xml_document xml;
    if (xml.load_buffer(rels->bytes.data(), rels->bytes.size())) {
      for (pugi::xml_node rel : xml.document_element().children()) {
        const std::string_view type = rel.attribute("Type").value();
        if (type.size() >= kOfficeDocumentType.size() && type.ends_with(kOfficeDocumentType)) {
          std::string target = rel.attribute("Target").value();
          while (!target.empty() && target.front() == '/') target.erase(0, 1);
          if (!target.empty()) return target;
        }
      }
    }
  }
  return "word/document.xml";
}

// The prefix (with its colon) bound to the WordprocessingML namespace on the
// root element, "" when it is the default namespace.
std::string word_prefix(pugi::xml_node root) {
  for (pugi::xml_attribute a : root.attributes()) {
    const std::string_view name = a.name();
    if (a.value() != kWordNamespace) continue;
    if (name == "xmlns") return "";
    if (name.starts_with("xmlns:")) return std::string(name.substr(6)) + ":";
  }
  return "w:";
}

// Elements whose content is not part of a paragraph's visible text.
bool is_hidden_subtree(std::string_view local, std::string_view qualified) {
  static constexpr std::string_view kHidden[] = {"pPr", "rPr", "del", "moveFrom", "instrText", "delText",
                                                 "rt", "txbxContent", "sdtPr", "sdtEndPr", "p"};
  if (local == "Fallback" && qualified != local) return true;  // mc:Fallback repeats mc:Choice
  return std::find(std::begin(kHidden), std::end(kHidden), local) != std::end(kHidden);
}

bool is_xml_char(char32_t cp) {
  if (cp < 0x20) return cp == 0x09 || cp == 0x0A || cp == 0x0D;
  return cp != 0xFFFE && cp != 0xFFFF;
}

// Only counts: the first of two passes, so that the string the document is
// written into is allocated once at its size. Growing it instead touches
// about twice the memory, and fresh pages cost more than the extra pass.
class SizeWriter : public pugi::xml_writer {
 public:
  void write(const void*, std::size_t size) override { size_ += size; }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_ = 0;
};

// Serialises straight into the string that goes into the archive.
class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, std::size_t size) override { out_.append(static_cast<const char*>(data), size); }

 private:
  std::string& out_;
};

// The parser's memory, counted against a budget while a ParseBudget lives
// on the calling thread (the parser then fails with status_out_of_memory
// rather than take more); elsewhere plain malloc and free. Blocks are
// counted by their usable size, so freeing one gives back what it took.
thread_local std::size_t* t_parse_budget = nullptr;

std::size_t usable_size(void* block) {
#ifdef _WIN32
  return _msize(block);
#else
  return malloc_usable_size(block);
#endif
}

void* counted_allocate(std::size_t size) {
  std::size_t* left = t_parse_budget;
  if (left != nullptr && size > *left) return nullptr;
  void* block = std::malloc(size);
  if (block != nullptr && left != nullptr) *left -= std::min(*left, usable_size(block));
  return block;
}

void counted_deallocate(void* block) {
  if (block != nullptr && t_parse_budget != nullptr) *t_parse_budget += usable_size(block);
  std::free(block);
}

// Installed before main(); both sides are malloc and free, so a block
// taken before that is freed alike.
const bool kCountedParser = [] {
  pugi::set_memory_management_functions(counted_allocate, counted_deallocate);
  return true;
}();

class ParseBudget {
 public:
  explicit ParseBudget(std::size_t bytes) : left_(bytes) { t_parse_budget = &left_; }
  ParseBudget(const ParseBudget&) = delete;
  ParseBudget& operator=(const ParseBudget&) = delete;
  ~ParseBudget() { t_parse_budget = nullptr; }

 private:
  std::size_t left_;
};

}  // namespace

DocxDocument::DocxDocument() : xml_(std::make_unique<pugi::xml_document>()) {}
DocxDocument::DocxDocument(DocxDocument&&) noexcept = default;
DocxDocument& DocxDocument::operator=(DocxDocument&&) noexcept = default;
DocxDocument::~DocxDocument() = default;

DocxDocument DocxDocument::open(const fs::path& path) {
  std::vector<ZipEntry> entries;
  try {
    entries = read_zip(path, {kMaxParts, kMaxPartBytes, kMaxTotalBytes});
  } catch (const ZipError& e) {
    throw DocxError(utf8_from_path(path) + " is not a readable Word document (" + e.what() + ")");
  }
  DocxDocument doc;
  const std::string main_name = main_part_name(entries);
  const auto main = std::find_if(entries.begin(), entries.end(), [&](const ZipEntry& e) { return e.name == main_name; });
  if (main == entries.end()) throw DocxError(utf8_from_path(path) + " is not a Word document (no " + main_name + ")");
  // parse_ws_pcdata_single keeps a text element that holds only spaces; DTDs
  // are skipped and entities other than the five predefined ones stay text.
  const auto result = doc.xml_->load_buffer(main->bytes.data(), main->bytes.size(),
                                            pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!result) throw DocxError(utf8_from_path(path) + ": damaged " + main_name + " (" + result.description() + ")");
  doc.prefix_ = word_prefix(doc.xml_->document_element());
  if (!doc.xml_->document_element().child(doc.qualified("body").c_str()))
    throw DocxError(utf8_from_path(path) + ": " + main_name + " has no document body");
  doc.main_part_ = static_cast<std::size_t>(main - entries.begin());
  for (ZipEntry& e : entries) doc.parts_.push_back({std::move(e.name), std::move(e.bytes)});
  return doc;
}

std::optional<std::string> DocxDocument::read_text(const fs::path& path, std::size_t limit) {
  const ZipLimits one_part{kMaxParts, kMaxPartBytes, kMaxPartBytes};
  std::optional<std::string> main;
  std::string main_name;
  try {
    std::vector<ZipEntry> rels;
    if (auto bytes = read_zip_entry(path, "_rels/.rels", one_part)) rels.push_back({"_rels/.rels", std::move(*bytes)});
    main_name = main_part_name(rels);
    main = read_zip_entry(path, main_name, one_part);
  } catch (const ZipTooLarge&) {
    return std::nullopt;  // its text cannot be converted either
  } catch (const ZipError& e) {
    throw DocxError(utf8_from_path(path) + " is not a readable Word document (" + e.what() + ")");
  }
  if (!main) throw DocxError(utf8_from_path(path) + " is not a Word document (no " + main_name + ")");

  // What the parse may take: the budget less the part itself (parsed in
  // place) and the text with room to grow.
  const std::size_t held = main->size() + 2 * limit + (16u << 20);
  if (held >= kMaxReadBytes) return std::nullopt;
  DocxDocument doc;
  pugi::xml_parse_result result;
  {
    const ParseBudget budget(kMaxReadBytes - held);
    result = doc.xml_->load_buffer_inplace(main->data(), main->size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  }
  if (result.status == pugi::status_out_of_memory) return std::nullopt;
  if (!result) throw DocxError(utf8_from_path(path) + ": damaged " + main_name + " (" + result.description() + ")");
  doc.prefix_ = word_prefix(doc.xml_->document_element());
  const pugi::xml_node body = doc.xml_->document_element().child(doc.qualified("body").c_str());
  if (!body) throw DocxError(utf8_from_path(path) + ": " + main_name + " has no document body");

  std::string text;
  bool first = true;
  const std::string p = doc.qualified("p");
  for (pugi::xml_node paragraph : body.children(p.c_str())) {
    if (!first) text += '\n';
    first = false;
    if (!doc.append_visible_text(paragraph, text, limit)) return std::nullopt;
  }
  if (text.size() > limit) return std::nullopt;
  return text;
}

DocxDocument DocxDocument::create_default() {
  DocxDocument doc;
  for (const auto& part : kDefaultDocxParts) doc.parts_.push_back({std::string(part.name), std::string(part.xml)});
  doc.main_part_ = kDefaultDocxMainPart;
  const std::string& xml = doc.parts_[doc.main_part_].bytes;
  doc.xml_->load_buffer(xml.data(), xml.size());
  doc.prefix_ = "w:";
  return doc;
}

std::string DocxDocument::qualified(std::string_view local) const { return prefix_ + std::string(local); }

std::vector<pugi::xml_node> DocxDocument::body_paragraphs() const {
  std::vector<pugi::xml_node> out;
  const pugi::xml_node body = xml_->document_element().child(qualified("body").c_str());
  const std::string p = qualified("p");
  for (pugi::xml_node n : body.children(p.c_str())) out.push_back(n);
  return out;
}

std::size_t DocxDocument::paragraph_count() const { return body_paragraphs().size(); }

std::string DocxDocument::paragraph_text(std::size_t index) const {
  const auto paragraphs = body_paragraphs();
  if (index >= paragraphs.size()) throw DocxError("no paragraph " + std::to_string(index));
  return visible_text(paragraphs[index]);
}

std::string DocxDocument::visible_text(const pugi::xml_node& root) const {
  std::string text;
  append_visible_text(root, text, std::string::npos);
  return text;
}

bool DocxDocument::append_visible_text(const pugi::xml_node& root, std::string& text, std::size_t limit) const {
  // Walk the paragraph's subtree in document order without recursion, so a
  // deeply nested file costs heap, not stack.
  pugi::xml_node node = root.first_child();
  while (node && node != root) {
    bool descend = false;
    if (node.type() == pugi::node_element) {
      const std::string_view qualified_name = node.name();
      const bool ours = qualified_name.starts_with(prefix_);
      const std::string_view local = local_name(qualified_name);
      if (ours && local == "t") {
        text += node.child_value();
        if (text.size() > limit) return false;
      } else if (ours && local == "tab") {
        text += '\t';
      } else if (ours && (local == "br" || local == "cr")) {
        text += '\n';
      } else {
        descend = !is_hidden_subtree(local, qualified_name);
      }
    }
    if (descend && node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != root && !node.next_sibling()) node = node.parent();
    if (node != root) node = node.next_sibling();
  }
  return text.size() <= limit;
}

std::vector<std::string> DocxDocument::paragraph_texts() const {
  std::vector<std::string> out;
  for (const pugi::xml_node& p : body_paragraphs()) out.push_back(visible_text(p));
  return out;
}

void DocxDocument::set_paragraph_text(std::size_t index, std::string_view text) {
  const auto paragraphs = body_paragraphs();
  if (index >= paragraphs.size()) throw DocxError("no paragraph " + std::to_string(index));
  if (!is_valid_utf8(text)) throw DocxError("paragraph text is not UTF-8");
  pugi::xml_node p = paragraphs[index];

  // Keep the formatting of the first run that has any.
  pugi::xml_document saved_rpr;
  const std::string r_name = qualified("r");
  const std::string rpr_name = qualified("rPr");
  const pugi::xml_node first_run = p.find_node([&](pugi::xml_node n) { return std::string_view(n.name()) == r_name; });
  if (first_run && first_run.child(rpr_name.c_str())) saved_rpr.append_copy(first_run.child(rpr_name.c_str()));

  const std::string ppr_name = qualified("pPr");
  for (pugi::xml_node child = p.first_child(); child;) {
    const pugi::xml_node next = child.next_sibling();
    if (std::string_view(child.name()) != ppr_name) p.remove_child(child);
    child = next;
  }

  pugi::xml_node run = p.append_child(r_name.c_str());
  if (saved_rpr.first_child()) run.append_copy(saved_rpr.first_child());
  // A text element takes its run straight from `text`; only a run that lost
  // characters XML cannot hold is joined from its pieces first.
  std::string joined;
  const auto flush_text = [&](std::string_view last) {
    std::string_view run_text = last;
    if (!joined.empty()) run_text = joined.append(last);
    if (!run_text.empty()) {
      pugi::xml_node t = run.append_child(qualified("t").c_str());
      t.append_attribute("xml:space") = "preserve";
      t.text().set(run_text.data(), run_text.size());
    }
    joined.clear();
  };
  // Only tabs, breaks and what XML cannot hold interrupt a run.
  std::size_t run_start = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t here = pos;
    const char32_t cp = next_code_point(text, pos);
    const bool ordinary = cp != '\t' && cp != '\n' && cp != '\r' && is_xml_char(cp);
    if (ordinary) continue;
    const std::string_view before = text.substr(run_start, here - run_start);
    if (cp == '\t' || cp == '\n' || cp == '\r') {
      if (cp == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
      flush_text(before);
      run.append_child(qualified(cp == '\t' ? "tab" : "br").c_str());
    } else {
      joined.append(before);
    }
    run_start = pos;
  }
  flush_text(text.substr(run_start));
}

void DocxDocument::add_paragraph(std::string_view text) {
  pugi::xml_node body = xml_->document_element().child(qualified("body").c_str());
  // The section properties must stay the body's last child.
  const pugi::xml_node sect = body.child(qualified("sectPr").c_str());
  const std::string p_name = qualified("p");
  if (sect && !sect.next_sibling())
    body.insert_child_before(p_name.c_str(), sect);
  else
    body.append_child(p_name.c_str());
  set_paragraph_text(paragraph_count() - 1, text);
}

void DocxDocument::save(const fs::path& path) const {
  std::vector<ZipEntry> entries;
  entries.reserve(parts_.size());
  for (std::size_t i = 0; i < parts_.size(); ++i) entries.push_back({parts_[i].name, i == main_part_ ? "" : parts_[i].bytes});
  SizeWriter size;
  xml_->save(size, "", pugi::format_raw, pugi::encoding_utf8);
  entries[main_part_].bytes.reserve(size.size());
  StringWriter xml(entries[main_part_].bytes);
  xml_->save(xml, "", pugi::format_raw, pugi::encoding_utf8);
  write_file_atomic(path, write_zip(entries));
}

}  // namespace tavelio
