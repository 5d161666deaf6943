#pragma once

#include <filesystem>
#include <string>

namespace tavelio {

// Writes the texts of the body paragraphs of the Word document `docxfile`,
// joined by one line break (none after the last), to `txtfile` as UTF-8,
// replacing it. Throws DocxError or FileError.
void docx2txt(const std::filesystem::path& docxfile, const std::filesystem::path& txtfile);

// The text docx2txt writes, without writing it. Throws DocxError or FileError.
std::string docx_text(const std::filesystem::path& docxfile);

}  // namespace tavelio
