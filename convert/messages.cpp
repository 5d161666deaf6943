/*
 * Builds the message pane's text blocks as UTF-8 strings and returns them; inserting them is left
 * to the caller. The error messages pass their lines to error_block with the job's rule length, so
 * they share one frame. Conversion results go through result_block, which cuts long text by code
 * points. No state is kept between calls.
 */
#include "convert/messages.h"

#include "platform/utf8.h"

namespace tavelio {
namespace {

constexpr std::string_view kIdeographicSpace = "\u3000";

// The length must not be negative: the cast would turn it into a huge count.
std::string rule(int length) { return std::string(kIdeographicSpace) + std::string(static_cast<std::size_t>(length), '-') + "\n"; }

// The first `limit` code points of well-formed UTF-8 (all of it when shorter).
std::string_view first_code_points(std::string_view text, std::size_t limit) {
  // pos counts bytes while n counts code points, so the cut never splits a character: with limit
  // 2, "あいう" (9 bytes) gives pos 3, then 6, and 6 bytes are returned.
  std::size_t pos = 0;
  for (std::size_t n = 0; n < limit && pos < text.size(); ++n) next_code_point(text, pos);
  return text.substr(0, pos);
}

}  // namespace

std::string error_block(int rule_length, std::initializer_list<std::string_view> lines) {
  std::string block = "\n";
  block += kIdeographicSpace;
  block += "※エラー\n";
  block += rule(rule_length);
  for (std::string_view line : lines) {
    block += kIdeographicSpace;
    block += line;
    block += '\n';
  }
  block += rule(rule_length);
  block += '\n';
  return block;
}

std::string result_block(ResultKind kind, std::string_view text, std::size_t limit) {
  const bool hiragana = kind == ResultKind::hiragana;
  std::string block = "\n";
  block += rule(20);
  block += kIdeographicSpace;
  block += hiragana ? "ひらがなへの変換結果" : "ハングルへの変換結果";
  block += '\n';
  block += rule(20);
  block += '\n';
  const std::string_view shown = first_code_points(text, limit);
  block += shown;
  // shown is a prefix of text, so fewer bytes means something was cut; a text of exactly limit
  // characters gets no notice.
  if (shown.size() < text.size()) {
    block += "\n";
    block += kIdeographicSpace;
    block += hiragana ? "……（長いため、ここまでを表示しています。全文はsave/hiragana.docxにあります。）"
                      : "……（長いため、ここまでを表示しています。全文はsave/hangul.docxにあります。）";
  }
  // The first break ends the line in progress, text or notice; the others leave empty lines below
  // it.
  block += hiragana ? "\n\n\n" : "\n\n";
  return block;
}

std::string no_file_error() { return error_block(kJobRule, {"ファイルを右上のボタンから選択", "した後、変換を実行してください。"}); }

std::string not_utf8_error() { return error_block(kJobRule, {"テキストはUNF-8の形式で保存してください。"}); }

std::string too_large_error() {
  return error_block(kJobRule, {"ファイルが大きすぎるため変換できません。", "16MB以下のファイルを選択してください。"});
}

std::string no_change_error() { return error_block(kJobRule, {"テキストに変更がありません。"}); }

std::string lock_wait_notice() { return "\n\u3000+他の変換が終わるまで待っています。\n\n"; }

std::string lock_error() {
  return error_block(kJobRule, {"tavelio.lockを使えないため、変換できません。", "プログラムと同じフォルダのtavelio.lockを",
                                "削除してから、変換を実行してください。"});
}

std::string folder_not_writable_error(std::string_view folder) {
  // The temporary string lives until error_block has copied its characters into the block.
  return error_block(kJobRule, {std::string(folder), "にファイルを作れないため、変換できません。",
                                "フォルダの場所と書き込み権限を確認してください。"});
}

std::string watch_lost_error() {
  return error_block(kJobRule, {"監視していたフォルダが削除されたか、", "移動されたため、自動変換・自動再生を",
                                "オフにしました。ファイルを選択し直してから", "もう一度オンにしてください。"});
}

std::string document_not_saved_error(std::string_view name) {
  const std::string first = std::string(name) + "を保存できませんでした。";
  return error_block(kJobRule, {first, "ほかのアプリで開いている場合は閉じてから、", "変換を実行してください。"});
}

}  // namespace tavelio
