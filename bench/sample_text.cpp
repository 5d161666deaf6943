/*
 * Builds benchmark input in two ways: a fixed passage repeated up to a size, or a single sentence
 * put together from random picks out of word lists. The passages need no generator; the sentences
 * advance the caller's.
 */
#include "bench/sample_text.h"

namespace tavelio::bench {
namespace {

// Appends whole units, so no UTF-8 character is cut and the result may overshoot: 10 bytes asked
// of a 4-byte unit give 12.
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

std::string varied_japanese_sentence(std::mt19937& rng) {
  static constexpr const char* kWho[] = {"私は", "兄は", "先生が", "隣の人は", "子供たちは", "友達が", "部長は", "祖母は", "猫が", "彼女は"};
  static constexpr const char* kWhen[] = {"今朝", "昨日の夜", "週末に", "三時ごろ", "毎日", "去年の夏", "雨の日に", "久しぶりに", "夕方", "昼休みに"};
  static constexpr const char* kWhere[] = {"駅前の店で", "図書館で", "公園の近くで", "会社の机で", "台所で", "海辺で", "電車の中で", "山の上で", "病院の待合室で", "川沿いの道で"};
  static constexpr const char* kWhat[] = {"新しい本を", "古い写真を", "冷たい水を", "手紙を", "地図を", "赤い傘を", "カメラを", "野菜を", "切符を", "パソコンを"};
  static constexpr const char* kDid[] = {"読みました。", "探していました。", "買いました。", "忘れてしまいました。", "見つけました。",
                                         "友達に渡しました。", "静かに眺めていました。", "箱にしまいました。", "借りました。", "直しました。"};
  const auto pick = [&](const auto& words) { return std::string(words[rng() % std::size(words)]); };
  // The operands of + may be evaluated in any order, so which draw picks which word can differ
  // between compilers, even with the same seed.
  return pick(kWhen) + "、" + pick(kWho) + pick(kWhere) + std::to_string(rng() % 1000) + "個の" + pick(kWhat) + pick(kDid);
}

std::string hiragana_text(std::size_t bytes) {
  return repeat_to(
      "きょうは\u3000あさから\u3000あめが\u3000ふっていたので、えきまで\u3000あるいていくのを\u3000"
      "やめて\u3000ばすに\u3000のりました。\u3000しゃしんを\u3000とって、きっぷを\u3000かいました。\u3000"
      "じゃんけんで\u3000まけて、ちょっと\u3000がっかりしました。\u3000",
      bytes);
}

}  // namespace tavelio::bench
