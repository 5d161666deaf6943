#pragma once

#include <filesystem>

namespace tavelio {

// Writes the texts of the body paragraphs of the Word document `docxfile`,
// joined by one line break (none after the last), to `txtfile` as UTF-8,
// replacing it. Throws DocxError or FileError.
void docx2txt(const std::filesystem::path& docxfile, const std::filesystem::path& txtfile);

}  // namespace tavelio
