#include "bench/sample_text.h"

namespace tavelio::bench {
namespace {

std::string repeat_to(std::string_view unit, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + unit.size());
  while (text.size() < bytes) text += unit;
  return text;
}

}  // namespace

std::string japanese_text(std::size_t bytes) {
  return repeat_to(
      "今日は朝から雨が降っていたので、駅まで歩いて行くのをやめてバスに乗りました。\n"
      "会社に着くと、机の上に新しいパソコンが置いてありました。カタカナの説明書も付いています。\n"
      "昼休みには同僚と近くの喫茶店へ行き、コーヒーを飲みながら週末の予定について話しました。\n",
      bytes);
}

std::string hiragana_text(std::size_t bytes) {
  return repeat_to(
      "きょうは\u3000あさから\u3000あめが\u3000ふっていたので、えきまで\u3000あるいていくのを\u3000"
      "やめて\u3000ばすに\u3000のりました。\u3000しゃしんを\u3000とって、きっぷを\u3000かいました。\u3000"
      "じゃんけんで\u3000まけて、ちょっと\u3000がっかりしました。\u3000",
      bytes);
}

}  // namespace tavelio::bench
