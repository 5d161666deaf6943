// The parts of a new, empty Word document: A4 page, one "Normal" style,
// Japanese as the East Asian language. Word and LibreOffice open it as is.
#pragma once

#include <cstddef>
#include <string_view>

namespace tavelio {

// Both views point at string literals, which live as long as the program; create_default() makes
// its own strings from them.
struct DocxTemplatePart {
  std::string_view name;
  std::string_view xml;
};

// The order here becomes the order in the saved archive, because create_default() copies the parts
// one by one and save() keeps their places. The names must agree: _rels/.rels leads to
// word/document.xml, whose own relationships lead to styles.xml. Page sizes are in twentieths of a
// point, so 11906 by 16838 is 595.3 by 841.9 points, or 210 by 297 mm; the font size is in half
// points, so 21 is 10.5 points.
inline constexpr DocxTemplatePart kDefaultDocxParts[] = {
    {"[Content_Types].xml",
     R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
     R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
     R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
     R"(<Default Extension="xml" ContentType="application/xml"/>)"
     R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
     R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
     R"(</Types>)"},
    {"_rels/.rels",
     R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
     R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
     R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
     R"(</Relationships>)"},
    {"word/_rels/document.xml.rels",
     R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
     R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
     R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
     R"(</Relationships>)"},
    {"word/document.xml",
     R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
     R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
     R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
     R"(<w:body><w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
     R"(<w:pgMar w:top="1985" w:right="1701" w:bottom="1701" w:left="1701" w:header="851" w:footer="992" w:gutter="0"/>)"
     R"(</w:sectPr></w:body></w:document>)"},
    {"word/styles.xml",
     R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
     R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
     R"(<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="21"/><w:lang w:val="en-US" w:eastAsia="ja-JP"/></w:rPr></w:rPrDefault>)"
     R"(<w:pPrDefault/></w:docDefaults>)"
     R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
     R"(</w:styles>)"},
};

// Counted from zero: word/document.xml is fourth in the table, hence 3. Adding or moving a part
// ahead of it must change this too, or create_default() parses the wrong part and save() writes
// over it.
inline constexpr std::size_t kDefaultDocxMainPart = 3;

}  // namespace tavelio
