/*
 * Joins a document's paragraph texts into one string, to be returned or written out.
 */
#include "convert/docx2txt.h"

#include "platform/docx_document.h"
#include "platform/text_file.h"

namespace tavelio {

void docx2txt(const std::filesystem::path& docxfile, const std::filesystem::path& txtfile) {
  write_text_file(txtfile, docx_text(docxfile));
}

std::string docx_text(const std::filesystem::path& docxfile) {
  std::string text;
  bool first = true;
  for (const std::string& paragraph : read_docx_paragraphs(docxfile)) {
    // Testing for empty text instead would lose the break after an empty first paragraph.
    if (!first) text += '\n';
    text += paragraph;
    first = false;
  }
  return text;
}

}  // namespace tavelio
