// The Google client's answer check, against the loopback test server.
#include "speech/google_tts.h"

#include <gtest/gtest.h>

#include "speech/mp3_body.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tts_server.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;

// 494433 spells "ID3", and the size field after it says 3, so the three 00 bytes belong to the
// tag. What follows them decides: fffb is a frame sync and the file is saved, 3c68 is "<h" and the
// answer is refused.
TEST(GoogleAnswerCheckTest, OnlyMp3BodiesAreAccepted) {
  struct Case {
    const char* what;
    const char* config;
    bool saved;
  } const cases[] = {
      {"frame sync", "{}", true},
      {"ID3 tag, then a frame", R"({"body_hex": {"1": "494433 0400 00 00000003 000000 fffb9000"}})", true},
      {"ID3 tag, then an HTML page", R"({"body_hex": {"1": "494433 0400 00 00000003 000000 3c68746d6c3e"}})", false},
      {"an HTML page with status 200", R"({"body": {"1": "<html><body>sign in</body></html>"}})", false},
      {"an empty body with status 200", R"({"body": {"1": ""}})", false},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    test::TtsServer server(c.config);
    server.apply_env();
    const fs::path sound = dir / "sound.mp3";
    // A file already stands at the path, so the test can tell that a refused answer leaves its
    // bytes alone while an accepted one replaces them.
    test::write_bytes(sound, "earlier");
    // The splitter hands the whole text back as one part, so a case is about the body of one part.
    const GoogleTts tts("가", "ko", [](const std::string& t) { return std::vector<std::string>{t}; });
    if (c.saved) {
      EXPECT_NO_THROW(tts.save(sound)) << c.what;
      EXPECT_NE(test::read_bytes(sound), "earlier") << c.what;
    } else {
      EXPECT_THROW(tts.save(sound), GoogleTtsError) << c.what;
      EXPECT_EQ(test::read_bytes(sound), "earlier") << c.what;
    }
  }
}

// A tag is ten header bytes plus its size, seven bits to a size byte: 01 02 is 1 × 128 + 2 = 130.
// The footer flag 10 adds ten bytes outside that size, so there the frame starts at 10 + 2 + 10 =
// 22.
TEST(GoogleAnswerCheckTest, AnId3TagCountsOnlyWithAFrameAfterIt) {
  using namespace std::string_literals;
  // The s suffix keeps the closing 00, which a plain C string would drop.
  const std::string frame = "\xff\xfb\x90\x00"s;
  struct Case {
    const char* what;
    std::string body;
    bool mp3;
  } const cases[] = {
      {"a frame", frame, true},
      {"a frame sync alone", "\xff\xe0"s, true},
      {"no frame sync", "\xff\x10\x00"s, false},
      {"empty", "", false},
      {"an empty tag, then a frame", "ID3\x04\x00\x00\x00\x00\x00\x00"s + frame, true},
      {"a tag of 130 bytes (seven bits a size byte), then a frame",
       "ID3\x03\x00\x00\x00\x00\x01\x02"s + std::string(130, 'x') + frame, true},
      {"a tag with a footer, then a frame",
       "ID3\x04\x00\x10\x00\x00\x00\x02" "ab"s + "3DI\x04\x00\x10\x00\x00\x00\x02"s + frame, true},
      {"a tag, then HTML", "ID3\x04\x00\x00\x00\x00\x00\x00<html>"s, false},
      {"\"ID3\" and HTML", "ID3<html><body>sign in</body></html>", false},
      {"a tag longer than the body", "ID3\x04\x00\x00\x00\x00\x7f\x7f"s + frame, false},
      {"a size byte with its top bit set", "ID3\x04\x00\x00\x00\x00\x00\x80"s + frame, false},
      {"a tag cut short", "ID3\x04"s, false},
  };
  for (const Case& c : cases) EXPECT_EQ(looks_like_mp3(c.body), c.mp3) << c.what;
}

}  // namespace
}  // namespace tavelio
