#include "convert/messages.h"

namespace tavelio {
namespace {

constexpr std::string_view kIdeographicSpace = "\u3000";

std::string rule(int length) { return std::string(kIdeographicSpace) + std::string(static_cast<std::size_t>(length), '-') + "\n"; }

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

std::string result_block(ResultKind kind, std::string_view text) {
  const bool hiragana = kind == ResultKind::hiragana;
  std::string block = "\n";
  block += rule(20);
  block += kIdeographicSpace;
  block += hiragana ? "ひらがなへの変換結果" : "ハングルへの変換結果";
  block += '\n';
  block += rule(20);
  block += '\n';
  block += text;
  block += hiragana ? "\n\n\n" : "\n\n";
  return block;
}

std::string no_file_error() { return error_block(kJobRule, {"ファイルを右上のボタンから選択", "した後、変換を実行してください。"}); }

std::string not_utf8_error() { return error_block(kJobRule, {"テキストはUNF-8の形式で保存してください。"}); }

std::string no_change_error() { return error_block(kJobRule, {"テキストに変更がありません。"}); }

}  // namespace tavelio
