/*
 * Writes small .docx files into a temporary directory and checks what DocxDocument reads from
 * them, what it writes back and how it refuses damaged ones. The reading tests build the XML by
 * hand, open the file and compare paragraph_texts(). The saving tests go the other way, from
 * add_paragraph or set_paragraph_text through save to a separate reader, a second open or the raw
 * word/document.xml. read_text is tested by itself, because text or a main part that is too large
 * gives an empty optional there, while open throws for such a part.
 */
#include "platform/docx_document.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/zip_archive.h"
#include "tests/support/docx_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tavelio {
namespace {

using test::TempDir;

DocxDocument open_body(const TempDir& dir, std::string_view body) {
  test::write_bytes(dir / "in.docx", test::docx_with_body(body));
  return DocxDocument::open(dir / "in.docx");
}

// Text counts at whatever depth its run sits: in a hyperlink, a simple field, a smart tag, a
// content control or an insertion. Field codes, deleted text and ruby readings do not count. In
// the tab case the w:tab inside w:pPr only defines a tab stop and adds nothing, while the one in
// the run gives "\t", and w:br and w:cr give "\n" each.
TEST(DocxDocument, ParagraphTextIsTheVisibleTextInOrder) {
  struct Case {
    const char* what;
    const char* paragraph_xml;
    const char* text;
  } const cases[] = {
      {"runs", R"(<w:p><w:r><w:t>あ</w:t></w:r><w:r><w:t xml:space="preserve"> い </w:t></w:r></w:p>)", "あ い "},
      {"space-only run", R"(<w:p><w:r><w:t xml:space="preserve"> </w:t></w:r></w:p>)", " "},
      {"empty paragraph", R"(<w:p/>)", ""},
      {"hyperlink", R"(<w:p><w:r><w:t>a</w:t></w:r><w:hyperlink><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>)", "alink"},
      {"field result, not its code",
       R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>)"
       R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)",
       "3"},
      {"simple field", R"(<w:p><w:fldSimple w:instr="DATE"><w:r><w:t>today</w:t></w:r></w:fldSimple></w:p>)", "today"},
      {"smart tag and content control",
       R"(<w:p><w:smartTag><w:r><w:t>a</w:t></w:r></w:smartTag><w:sdt><w:sdtPr><w:alias w:val="x"/></w:sdtPr>)"
       R"(<w:sdtContent><w:r><w:t>b</w:t></w:r></w:sdtContent></w:sdt></w:p>)",
       "ab"},
      {"insertion kept, deletion left out",
       R"(<w:p><w:ins><w:r><w:t>new</w:t></w:r></w:ins><w:del><w:r><w:delText>old</w:delText></w:r></w:del></w:p>)", "new"},
      {"tab, break, carriage return; tab stops are no tabs",
       R"(<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs></w:pPr>)"
       R"(<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:cr/></w:r></w:p>)",
       "a\tb\nc\n"},
      {"ruby: the base text only",
       R"(<w:p><w:r><w:ruby><w:rt><w:r><w:t>とうきょう</w:t></w:r></w:rt><w:rubyBase><w:r><w:t>東京</w:t></w:r></w:rubyBase></w:ruby></w:r></w:p>)",
       "東京"},
      {"references decoded", R"(<w:p><w:r><w:t>&lt;&amp;&#x3042;&#12354;</w:t></w:r></w:p>)", "<&ああ"},
  };
  // All cases share one body, so the index of a text is the index of its case. One paragraph too
  // many or too few would shift the rest, hence the size is asserted before the loop uses the
  // index for both arrays.
  std::string body;
  for (const auto& c : cases) body += c.paragraph_xml;
  body += R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>in a table</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)";
  TempDir dir;
  const auto texts = open_body(dir, body).paragraph_texts();
  ASSERT_EQ(texts.size(), std::size(cases)) << "table paragraphs are not body paragraphs";
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], cases[i].text) << cases[i].what;
}

// The prefix x is bound to the namespace that other documents here bind to w, so a reader that
// looked for the literal "w:" would find no paragraphs.
TEST(DocxDocument, AnyNamespacePrefixIsRead) {
  TempDir dir;
  test::write_bytes(dir / "in.docx",
                    test::docx_with_document_xml(R"(<x:document xmlns:x="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
                                                 R"(<x:body><x:p><x:r><x:t>prefixed</x:t></x:r></x:p></x:body></x:document>)"));
  EXPECT_EQ(DocxDocument::open(dir / "in.docx").paragraph_texts(), std::vector<std::string>{"prefixed"});
}

TEST(DocxDocument, NewDocumentOpensInAnIndependentReader) {
  TempDir dir;
  DocxDocument doc = DocxDocument::create_default();
  doc.add_paragraph("ひらがな　です。");
  doc.add_paragraph("");
  doc.add_paragraph("tab\there");
  doc.save(dir / "new.docx");
  // A separate reader comes first: a mistake made alike in save and open would cancel out if the
  // file were only read back by DocxDocument itself.
  EXPECT_EQ(test::independent_read_docx(dir / "new.docx"),
            (std::vector<std::string>{"ひらがな　です。", "", "tab\there"}));
  EXPECT_EQ(DocxDocument::open(dir / "new.docx").paragraph_texts(),
            (std::vector<std::string>{"ひらがな　です。", "", "tab\there"}));
}

// The job saves a document and goes on rewriting the copy it holds rather
// than reading the file back: the two must give the same texts and, saved
// again after the same rewrite, the same document.
TEST(DocxDocument, ASavedDocumentReadsBackAsItIsHeld) {
  // Gives the unpacked main part, or an empty string if the archive has none. Comparing this part
  // instead of the whole files keeps differences in the zip container out of the result.
  const auto document_xml = [](const std::filesystem::path& path) {
    for (ZipEntry& e : read_zip(path, {100, 1 << 24, 1 << 24}))
      if (e.name == "word/document.xml") return std::move(e.bytes);
    return std::string();
  };
  // Texts on which the held copy and the file could come apart: spaces at the ends, characters XML
  // cannot hold, a carriage return, which an XML parser turns into a line feed when it stands raw
  // in the file, and text that looks like markup or references.
  const std::string texts[] = {
      "",
      " ",
      "  leading and trailing  ",
      "\t",
      "tab\tbreak\nreturn\rboth\r\nend",
      "a\x01" "b\uFFFE" "c",
      "&amp; <tag> \"quoted\" 'single' ]]> &#x41;",
      "ひらがな　です。\u3000\u3000",
      "\U0001F600\u00A0\uFEFF",
  };
  for (const std::string& text : texts) {
    TempDir dir;
    DocxDocument held = DocxDocument::create_default();
    held.add_paragraph(text);
    // With a word in front, the same characters also stand inside a text and not only at its
    // start.
    held.add_paragraph("second " + text);
    held.save(dir / "saved.docx");
    DocxDocument reopened = DocxDocument::open(dir / "saved.docx");
    // The rewrite below starts from each copy's own text, so the saved files can only be compared
    // if these texts agree.
    ASSERT_EQ(held.paragraph_texts(), reopened.paragraph_texts()) << text;
    // The addition holds a tab, so even the empty text becomes one that needs more than a single
    // plain piece of text.
    for (DocxDocument* doc : {&held, &reopened})
      for (std::size_t i = 0; i < doc->paragraph_count(); ++i) doc->set_paragraph_text(i, doc->paragraph_text(i) + "x\ty");
    held.save(dir / "held.docx");
    reopened.save(dir / "reopened.docx");
    // Equal texts could still hide different XML, such as runs left over from before the rewrite,
    // so the stored part is compared byte for byte.
    EXPECT_EQ(document_xml(dir / "held.docx"), document_xml(dir / "reopened.docx")) << text;
  }
}

TEST(DocxDocument, CharactersXmlCannotHoldAreLeftOut) {
  TempDir dir;
  DocxDocument doc = DocxDocument::create_default();
  // The literal is split because a hex escape takes in all hex digits that follow: "\x01b" would
  // be one character, not U+0001 and a "b". The last character lies beyond the BMP and is valid in
  // XML, so it has to stay.
  doc.add_paragraph("a\x01" "b\x1F" "c\uFFFE" "d\uFFFF" "e\U0001F600");
  doc.save(dir / "clean.docx");
  EXPECT_EQ(test::independent_read_docx(dir / "clean.docx"), std::vector<std::string>{"abcde\U0001F600"});
}

TEST(DocxDocument, ReplacingTextKeepsParagraphAndFirstRunFormatting) {
  TempDir dir;
  DocxDocument doc = open_body(dir, R"(<w:p><w:pPr><w:jc w:val="center"/></w:pPr>)"
                                    R"(<w:r><w:rPr><w:b/></w:rPr><w:t>old</w:t></w:r><w:r><w:t>more</w:t></w:r></w:p>)"
                                    R"(<w:p><w:r><w:t>second</w:t></w:r></w:p>)");
  // The paragraph has two runs, and only the first is bold. The new text has to go into that first
  // run, and the second has to disappear, or "more" would still follow the new text.
  doc.set_paragraph_text(0, "새 텍스트");
  doc.save(dir / "out.docx");
  EXPECT_EQ(test::independent_read_docx(dir / "out.docx"), (std::vector<std::string>{"새 텍스트", "second"}));
  // The independent reader gives texts alone, so the formatting has to be looked up in the XML
  // itself.
  const auto entries = read_zip(dir / "out.docx", {100, 1 << 20, 1 << 20});
  const auto main = std::find_if(entries.begin(), entries.end(), [](const ZipEntry& e) { return e.name == "word/document.xml"; });
  ASSERT_NE(main, entries.end());
  // The string looked for runs without a gap from the paragraph properties to the end of the run,
  // so the centring, the bold and the new text must still belong together in that order.
  EXPECT_NE(main->bytes.find(R"(<w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">새 텍스트</w:t></w:r>)"),
            std::string::npos)
      << main->bytes;
  EXPECT_EQ(main->bytes.find("more"), std::string::npos);
}

TEST(DocxDocument, ReadsWhatAnotherProgramWrote) {
  TempDir dir;
  test::independent_write_docx(dir / "other.docx", {"一行目", "", "三行目 with spaces  "});
  EXPECT_EQ(DocxDocument::open(dir / "other.docx").paragraph_texts(),
            (std::vector<std::string>{"一行目", "", "三行目 with spaces  "}));
}

// Puts one run inside `depth` content controls of two elements each: nested(1) is w:p, w:sdt,
// w:sdtContent, w:r, w:t, and nested(200000) has 400000 elements between the paragraph and its
// run.
std::string nested(int depth) {
  std::string xml = "<w:p>";
  for (int i = 0; i < depth; ++i) xml += "<w:sdt><w:sdtContent>";
  xml += "<w:r><w:t>deep</w:t></w:r>";
  for (int i = 0; i < depth; ++i) xml += "</w:sdtContent></w:sdt>";
  return xml + "</w:p>";
}

TEST(DocxDocument, HostileFilesFailCleanlyOrReadSafely) {
  TempDir dir;
  // Cut in half, this archive loses its end, where a zip keeps the directory of its entries.
  const std::string valid = test::docx_with_body("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
  // In the last case the spaces alone are one byte more than the cap, whatever the tags round them
  // add, yet they compress to a small file.
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;  // nullptr: opens, checked below
  } const cases[] = {
      {"not a zip", "PK? this is plain text", "not a readable Word document"},
      {"empty file", "", "not a readable Word document"},
      {"truncated zip", valid.substr(0, valid.size() / 2), "not a readable Word document"},
      {"no document part", write_zip({{"hello.txt", "hi"}}), "no word/document.xml"},
      {"document part is no XML", test::docx_with_document_xml("<w:document"), "damaged word/document.xml"},
      {"no body", test::docx_with_document_xml(R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>)"),
       "no document body"},
      {"decompression bomb",
       test::docx_with_document_xml(std::string("<w:document><!--").append(DocxDocument::kMaxPartBytes + 1, ' ').append("--></w:document>")),
       "unpacks to more than"},
  };
  // An open that succeeds ends in ADD_FAILURE, and an exception other than DocxError is not caught
  // here and fails the test too. The message has to hold both the reason and the file name.
  for (const auto& c : cases) {
    test::write_bytes(dir / "hostile.docx", c.bytes);
    try {
      DocxDocument::open(dir / "hostile.docx");
      ADD_FAILURE() << c.what << ": opened";
    } catch (const DocxError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("hostile.docx"), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

TEST(DocxDocument, EntitiesAreNeverResolvedAndDepthCostsNoStack) {
  TempDir dir;
  test::write_bytes(dir / "secret.txt", "SECRET");
  // `ext` points at a file that exists, so resolving it would really bring SECRET into the text.
  // `b` stands for ten times `a`, 100 letters, so a run of ten shows that an entity was expanded.
  const std::string doctype = "<!DOCTYPE w:document [<!ENTITY ext SYSTEM \"file://" + (dir / "secret.txt").string() +
                              "\"><!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>";
  test::write_bytes(dir / "entities.docx",
                    test::docx_with_document_xml(doctype + R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
                                                           R"(<w:body><w:p><w:r><w:t>&ext;&b;</w:t></w:r></w:p>)" +
                                                 nested(200000) + "</w:body></w:document>"));
  const auto texts = DocxDocument::open(dir / "entities.docx").paragraph_texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].find("SECRET"), std::string::npos);
  EXPECT_EQ(texts[0].find("aaaaaaaaaa"), std::string::npos);
  // A reader that called itself once per element would need some 400000 nested calls to get to
  // this run.
  EXPECT_EQ(texts[1], "deep");
}

// The job's reading: the joined text, counted as it is put together.
TEST(DocxDocument, ReadTextJoinsTheParagraphsAndStopsPastTheLimit) {
  test::TempDir dir;
  const auto doc = dir / "in.docx";
  test::write_bytes(doc, test::docx_with_body("<w:p><w:r><w:t>ab</w:t></w:r></w:p><w:p/>"
                                              "<w:p><w:r><w:t>cd</w:t><w:tab/><w:t>e</w:t></w:r></w:p>"));
  // The three paragraphs hold 2, 0 and 4 characters, and the two line breaks between them make 8:
  // a limit of 8 still gives the text, and 7 does not.
  EXPECT_EQ(DocxDocument::read_text(doc, 100), std::optional<std::string>("ab\n\ncd\te"));
  EXPECT_EQ(DocxDocument::read_text(doc, 8), std::optional<std::string>("ab\n\ncd\te")) << "exactly at the limit";
  EXPECT_EQ(DocxDocument::read_text(doc, 7), std::nullopt);
  // "ab" and the two line breaks are already 4, so the limit is passed before "cd" is added.
  EXPECT_EQ(DocxDocument::read_text(doc, 3), std::nullopt) << "stops inside the paragraphs";

  // Empty paragraphs count their line breaks.
  std::string empty;
  for (int i = 0; i < 1000; ++i) empty += "<w:p/>";
  test::write_bytes(doc, test::docx_with_body(empty));
  // A line break stands between paragraphs and not after the last, so 1000 empty ones give 999.
  EXPECT_EQ(DocxDocument::read_text(doc, 999), std::optional<std::string>(std::string(999, '\n')));
  EXPECT_EQ(DocxDocument::read_text(doc, 998), std::nullopt);

  // A main part that unpacks past its cap is too large, not damaged.
  test::write_bytes(doc, test::docx_with_body(std::string(DocxDocument::kMaxPartBytes, ' ')));
  EXPECT_EQ(DocxDocument::read_text(doc, 100), std::nullopt);

  test::write_bytes(doc, "not a zip");
  // Damage still throws, so a caller can tell it from a text that is too large.
  EXPECT_THROW(DocxDocument::read_text(doc, 100), DocxError);
}

}  // namespace
}  // namespace tavelio
