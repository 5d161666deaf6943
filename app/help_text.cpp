/*
 * Joins fixed lines into the help text and, for files kept away from the program, adds a passage
 * naming their folders. The longer form is made from the shorter one by insertion, so the two
 * share their wording.
 */
#include "app/help_text.h"

#include "platform/path_text.h"

namespace tavelio {

namespace {

const std::string kRule(50, '-');

}  // namespace

std::string help_text() {
  // These 23 entries and the contact line added at the end make 24 lines.
  const char* const lines[] = {
      "",
      "【アプリ説明】",
      "",
      "・日本語で入力されたテキストから、日本語の音をハングルの近い音に文字を置き換え、hiragana.docxとhangul.docxファイルを生成します。※保存先を開くボタンで表示されるフォルダに保存されています。",
      "",
      kRule.c_str(),
      "",
      "・現在、日本語で入力されたwordファイル、テキストファイルに対応しています。",
      "",
      kRule.c_str(),
      "",
      "・音声再生ボタンからハングルの発音で日本語が読まれます。音源はsound.mp3として保存されます。※保存先を開くボタンで表示されるフォルダに保存されています。",
      "",
      kRule.c_str(),
      "",
      "・hiragana.docxを修正・調整し、再度変換することで、音声がスムーズに聞こえるようにしてみましょう。スペースなどを入れることで読み上げるタイミングを微調整できます。",
      "",
      kRule.c_str(),
      "",
      "・hanglu.docxを確認して、ハングルの音や仕組みを学んでみましょう。また他の自動読み上げのサービスへコピペすることで、少し違った音声も聞くことができます。",
      "",
      kRule.c_str(),
      "",
  };
  std::string text;
  for (const char* line : lines) {
    text += line;
    text += '\n';
  }
  return text + "・お問い合わせ：" + kContactAddress + "\n";
}

std::string help_text(const WorkFiles& files) {
  std::string text = help_text();
  if (files.beside_program) return text;
  const std::string where = "・保存先のフォルダは「" + utf8_from_path(files.save_dir()) + "」です。作業用のファイルは「" +
                            utf8_from_path(files.app_dir) + "」に、音声のキャッシュは「" +
                            utf8_from_path(files.speech_cache_dir()) + "」に置かれます。\n\n" + kRule + "\n\n";
  // The searched words must match the start of the contact line in help_text(): if they differed,
  // rfind would give npos and insert would throw std::out_of_range.
  return text.insert(text.rfind("・お問い合わせ："), where);
}

}  // namespace tavelio
