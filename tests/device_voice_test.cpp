// The on-device voice speaking real text with espeak-ng and LAME, checked as
// a listener's player would take it: MPEG frames from the first byte to the
// last, a length that follows the text, no long silence inside, the same
// bytes for the same text; and the engine's contract (the earlier sound
// kept on failure and stop, progress in sentences).
#include "speech/device_voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "speech/device_speech_text.h"
#include "speech/mp3_encoder.h"
#include "speech/speech_engine.h"
#include "speech/speech_part_cache.h"
#include "tests/support/mpeg_frames.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;

// Sentences as the transliteration gives them (the sample texts' Japanese
// read and turned into Hangul), with the spaces between them.
constexpr const char* kSentences[] = {
    "와타시와　갓코우에　이쿠。　　",
    "슈우마츠니、카노조와　토쇼칸데261코노후루이샤신오　하코니시마이마시타。　　",
    "케사、와타시와　에키마에노미세데665코노킷푸오　요미마시타。　　",
    "토우쿄우타와ー노　치카쿠데　아메가　훗테이마시타。　　",
};

std::string sentences(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += kSentences[i % std::size(kSentences)];
  return text;
}

// The MP3 the engine saves for `text`.
std::string spoken(const std::string& text, const fs::path& sound, SpeechFetchOptions fetch = {}) {
  make_device_engine(text, std::move(fetch))->save(sound);
  return test::read_bytes(sound);
}

class DeviceVoiceTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  const fs::path sound = dir / "sound.mp3";
};

TEST_F(DeviceVoiceTest, TheSoundIsMpegFramesFromStartToEnd) {
  const test::MpegStream mp3 = test::read_mpeg_frames(spoken(sentences(2), sound));
  EXPECT_EQ(mp3.error, "") << mp3;
  EXPECT_EQ(mp3.sample_rate, 22050) << mp3;
  EXPECT_EQ(mp3.bit_rate, Mp3Encoder::kBitRate) << mp3;
  EXPECT_TRUE(mp3.constant_bit_rate) << mp3;
  EXPECT_TRUE(mp3.mono) << mp3;
  EXPECT_GT(mp3.seconds(), 3.0) << mp3;
}

TEST_F(DeviceVoiceTest, TheLengthGrowsWithTheText) {
  const double syllable = test::read_mpeg_frames(spoken("가", sound)).seconds();
  const double sentence = test::read_mpeg_frames(spoken(kSentences[1], sound)).seconds();
  const test::MpegStream many = test::read_mpeg_frames(spoken(sentences(300), sound));
  EXPECT_EQ(many.error, "") << many;
  EXPECT_GT(syllable, 0.1);
  EXPECT_LT(syllable, 1.5);
  EXPECT_GT(sentence, 2 * syllable);
  // Four sentences over and over: 300 of them take about 75 times the four.
  const double four = test::read_mpeg_frames(spoken(sentences(4), sound)).seconds();
  EXPECT_GT(many.seconds(), 70 * four) << many;
  EXPECT_LT(many.seconds(), 80 * four) << many;
}

TEST_F(DeviceVoiceTest, TheSameTextGivesTheSameBytes) {
  const std::string first = spoken(sentences(3), sound);
  spoken("다른　문장을　먼저　말합니다。", sound);  // the library's state must not carry over
  // Compared whole, not printed: a sound is megabytes.
  EXPECT_TRUE(spoken(sentences(3), sound) == first);
  EXPECT_FALSE(spoken(sentences(2), sound) == first);
}

TEST_F(DeviceVoiceTest, TwoSavesAtOnceGiveWhatEachGivesAlone) {
  const std::string a = spoken(sentences(2), sound), b = spoken(kSentences[3], sound);
  std::string got_a, got_b;
  std::thread other([&] { got_a = spoken(sentences(2), dir / "a.mp3"); });
  got_b = spoken(kSentences[3], dir / "b.mp3");
  other.join();
  EXPECT_TRUE(got_a == a);
  EXPECT_TRUE(got_b == b);
}

// The sound as a player hears it: each sentence's samples, as the engine
// encodes them, with at most LAME's start-up delay and last frame's padding
// (2257 samples) of quiet between two sentences. A sentence pause is some
// 0.4 s: anything near a second is a gap that the text does not hold.
TEST_F(DeviceVoiceTest, NoLongSilenceInside) {
  constexpr std::size_t kBetweenSegments = 1105 + 2 * 576;
  const std::vector<std::string> parts = device_speech_parts(sentences(8));
  ASSERT_EQ(parts.size(), 8u);
  std::vector<std::int16_t> samples;
  std::size_t encoded = 0;
  for (const std::string& part : parts) {
    if (!samples.empty()) samples.insert(samples.end(), kBetweenSegments, 0);
    encoded += test::read_mpeg_frames(device_mp3_segment(part, {}, [&](std::span<const std::int16_t> s) {
                                        samples.insert(samples.end(), s.begin(), s.end());
                                      })).samples;
  }
  constexpr int kRate = 22050;
  constexpr int kQuiet = 300;  // of 32767: below anything spoken
  const auto loud = [](std::int16_t s) { return s > kQuiet || s < -kQuiet; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
  ASSERT_LT(first, last) << "no sound at all";
  std::size_t run = 0, longest = 0;
  for (auto it = first; it != last; ++it) longest = std::max(longest, run = loud(*it) ? 0 : run + 1);
  EXPECT_LT(static_cast<double>(longest) / kRate, 0.8);
  EXPECT_GT(static_cast<double>(last - first) / kRate, 8 * 1.5);

  // The sound saved is these segments, and as long.
  const test::MpegStream mp3 = test::read_mpeg_frames(spoken(sentences(8), sound));
  EXPECT_EQ(mp3.samples, encoded);
  EXPECT_LE(mp3.samples, samples.size() + kBetweenSegments);
}

// The speech part cache keeps each sentence's segment: speaking a text
// again adds nothing to it, one changed sentence adds one entry, and the
// sound is byte for byte what it is without a cache.
TEST_F(DeviceVoiceTest, TheCacheKeepsSentencesAndNeverChangesTheSound) {
  const SpeechPartCache cache(dir / "cache");
  const auto with_cache = [&](const std::string& text) { return spoken(text, sound, {cache}); };
  const std::string text = sentences(3), changed = std::string(kSentences[0]) + kSentences[3] + kSentences[2];
  EXPECT_TRUE(with_cache(text) == spoken(text, dir / "plain.mp3"));
  EXPECT_EQ(cache.usage().entries, 3u);
  EXPECT_TRUE(with_cache(text) == spoken(text, dir / "plain.mp3"));
  EXPECT_EQ(cache.usage().entries, 3u);
  EXPECT_TRUE(with_cache(changed) == spoken(changed, dir / "plain.mp3"));
  EXPECT_EQ(cache.usage().entries, 4u);
  EXPECT_EQ(test::read_mpeg_frames(test::read_bytes(sound)).error, "");
}

TEST_F(DeviceVoiceTest, ProgressCountsSentences) {
  struct Recorder : SpeechProgress {
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    int ends = 0;
    void part(std::size_t number, std::size_t count) override { parts.emplace_back(number, count); }
    void end() override { ++ends; }
  } recorder;
  spoken(sentences(3), sound, {std::nullopt, &recorder});
  EXPECT_EQ(recorder.parts, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(recorder.ends, 1);
}

// A stop asked for during the second sentence ends the save within it; the
// earlier sound stays and nothing is left beside it.
TEST_F(DeviceVoiceTest, AStopEndsTheSaveAndKeepsTheEarlierSound) {
  struct StopAtSecond : SpeechProgress {
    std::stop_source stop;
    std::size_t last = 0;
    void part(std::size_t number, std::size_t) override {
      last = number;
      if (number == 2) stop.request_stop();
    }
    void end() override {}
  } progress;
  test::write_bytes(sound, "earlier sound");
  try {
    spoken(sentences(300), sound, {std::nullopt, &progress, progress.stop.get_token()});
    ADD_FAILURE() << "the save was not stopped";
  } catch (const DeviceVoiceError& e) {
    EXPECT_TRUE(e.stopped()) << e.what();
  }
  EXPECT_EQ(progress.last, 2u);
  EXPECT_TRUE(test::read_bytes(sound) == "earlier sound");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  // A stop asked for before the save begins: nothing is spoken at all.
  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_THROW(spoken(kSentences[0], sound, {std::nullopt, nullptr, stopped.get_token()}), DeviceVoiceError);
  EXPECT_TRUE(test::read_bytes(sound) == "earlier sound");
}

// One speech at a time in the process: a second one waits for the first,
// and a stop ends the wait.
TEST_F(DeviceVoiceTest, ASecondSpeechWaitsAndAStopEndsTheWait) {
  auto first = std::make_unique<DeviceVoice>(std::stop_token{});
  std::stop_source stop;
  stop.request_stop();
  try {
    DeviceVoice second(stop.get_token());
    ADD_FAILURE() << "two speeches at once";
  } catch (const DeviceVoiceError& e) {
    EXPECT_TRUE(e.stopped()) << e.what();
  }
  std::atomic<bool> spoke = false;
  std::thread waiting([&] {
    DeviceVoice second({});
    spoke = true;
  });
  EXPECT_FALSE(spoke);
  first.reset();
  waiting.join();
  EXPECT_TRUE(spoke);
}

// Within a sentence the stop is seen at the next tenth of a second of
// sound: the synthesis of a long one ends after the piece it was asked in.
TEST_F(DeviceVoiceTest, AStopEndsALongSentenceAtTheNextPiece) {
  std::string long_sentence;
  for (int i = 0; i < 200; ++i) long_sentence += "카나다라마바사　";
  std::stop_source stop;
  DeviceVoice voice(stop.get_token());
  std::size_t pieces = 0;
  try {
    voice.speak(long_sentence, [&](std::span<const std::int16_t>) {
      ++pieces;
      stop.request_stop();
    });
    ADD_FAILURE() << "not stopped";
  } catch (const DeviceVoiceError& e) {
    EXPECT_TRUE(e.stopped()) << e.what();
  }
  EXPECT_EQ(pieces, 1u);
}

TEST_F(DeviceVoiceTest, MissingVoiceDataFailsAndKeepsTheEarlierSound) {
  test::write_bytes(sound, "earlier sound");
  {
    const test::ScopedEnv data("TAVELIO_ESPEAK_DATA", (dir / "no-such-folder").string());
    try {
      spoken(kSentences[0], sound);
      ADD_FAILURE() << "spoke without voice data";
    } catch (const DeviceVoiceError& e) {
      EXPECT_FALSE(e.stopped());
      EXPECT_NE(std::string(e.what()).find("no-such-folder"), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(test::read_bytes(sound) == "earlier sound");
  EXPECT_TRUE(test::read_mpeg_frames(spoken(kSentences[0], sound)).error.empty()) << "the voice works again with its data";
}

TEST_F(DeviceVoiceTest, ATextWithNothingToReadIsRefusedWhenTheEngineIsMade) {
  for (const char* text : {"", "\u3000\u3000", "。、！", "ー"}) EXPECT_THROW(make_device_engine(text), DeviceVoiceError) << text;
}

}  // namespace
}  // namespace tavelio
