// The message pane's blocks, word for word: what the user reads.
#include "convert/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace tavelio {
namespace {

TEST(MessageFormats, ErrorBlocksReadWordForWord) {
  const std::string rule = "\u3000" + std::string(39, '-') + "\n";
  EXPECT_EQ(no_file_error(), "\n\u3000※エラー\n" + rule + "\u3000ファイルを右上のボタンから選択\n" +
                                 "\u3000した後、変換を実行してください。\n" + rule + "\n");
  EXPECT_EQ(not_utf8_error(), "\n\u3000※エラー\n" + rule + "\u3000テキストはUNF-8の形式で保存してください。\n" + rule + "\n");
}

// A result text is shown whole up to the limit; past it, cut there with a
// line naming the document that holds all of it.
TEST(MessageFormats, LongResultTextsAreCutInTheBlock) {
  const std::string head = "\n\u3000--------------------\n\u3000ひらがなへの変換結果\n\u3000--------------------\n\n";
  const std::string at_limit(kResultTextLimit, 'a');
  EXPECT_EQ(result_block(ResultKind::hiragana, at_limit), head + at_limit + "\n\n\n");

  std::string longer;
  for (std::size_t i = 0; i <= kResultTextLimit; ++i) longer += "あ";
  const std::string shown = longer.substr(0, kResultTextLimit * 3);  // three bytes a character
  EXPECT_EQ(result_block(ResultKind::hiragana, longer),
            head + shown + "\n\u3000……（長いため、ここまでを表示しています。全文はsave/hiragana.docxにあります。）\n\n\n");
  EXPECT_NE(result_block(ResultKind::hangul, longer).find("全文はsave/hangul.docxにあります。）\n\n"), std::string::npos);
}

TEST(MessageFormats, NoChangeBlock) {
  const std::string rule = "\u3000" + std::string(39, '-') + "\n";
  EXPECT_EQ(no_change_error(), "\n\u3000※エラー\n" + rule + "\u3000テキストに変更がありません。\n" + rule + "\n");
}

}  // namespace
}  // namespace tavelio
