#include "platform/speech_part_cache.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;

fs::path only_entry(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir)) found.push_back(e.path());
  EXPECT_EQ(found.size(), 1u);
  return found.empty() ? fs::path() : found.front();
}

TEST(SpeechPartCache, KeepsEachKeysOwnBytes) {
  test::TempDir dir;
  const SpeechPartCache cache(dir / "speech");
  EXPECT_EQ(cache.find("a"), std::nullopt);  // no directory yet
  cache.store("https://host/api?speed=0&text=가", std::string("\xff\xfb one", 6));
  cache.store("https://host/api?speed=1&text=가", "two");
  cache.store("https://other/tts?q=가", "");
  EXPECT_EQ(cache.find("https://host/api?speed=0&text=가"), std::string("\xff\xfb one", 6));
  EXPECT_EQ(cache.find("https://host/api?speed=1&text=가"), "two");
  EXPECT_EQ(cache.find("https://other/tts?q=가"), "");
  EXPECT_EQ(cache.find("https://host/api?speed=2&text=가"), std::nullopt);
  cache.store("https://host/api?speed=1&text=가", "three");  // replaces
  EXPECT_EQ(cache.find("https://host/api?speed=1&text=가"), "three");
  EXPECT_EQ(cache.usage().entries, 3u);
  cache.clear();
  EXPECT_EQ(cache.usage().entries, 0u);
}

TEST(SpeechPartCache, ADamagedEntryIsAMissAndGoes) {
  struct Case {
    const char* what;
    std::function<std::string(std::string)> damage;
  } const cases[] = {
      {"truncated", [](std::string b) { return b.substr(0, b.size() - 3); }},
      {"a byte of the body changed", [](std::string b) { b.back() ^= 1; return b; }},
      {"grown", [](std::string b) { return b + "x"; }},
      {"empty", [](std::string) { return std::string(); }},
      {"not an entry at all", [](std::string) { return std::string("<html>"); }},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const SpeechPartCache cache(dir.path());
    cache.store("key", "the speech of one part");
    const fs::path entry = only_entry(dir.path());
    test::write_bytes(entry, c.damage(test::read_bytes(entry)));
    EXPECT_EQ(cache.find("key"), std::nullopt) << c.what;
    EXPECT_FALSE(fs::exists(entry)) << c.what;
  }
}

TEST(SpeechPartCache, TheCapDropsTheLeastRecentlyUsed) {
  test::TempDir dir;
  const SpeechPartCache probe(dir.path());
  probe.store("a", std::string(1000, 'x'));
  const std::uintmax_t entry_size = probe.usage().bytes;

  const SpeechPartCache cache(dir.path(), 3 * entry_size + entry_size / 2);  // room for three
  for (const char* key : {"a", "b", "c", "d"}) cache.store(key, std::string(1000, 'x'));
  for (const char* key : {"a", "b", "c", "d", "a"}) ASSERT_TRUE(cache.find(key)) << key;  // b is now the oldest use
  cache.trim();
  EXPECT_EQ(cache.usage().entries, 3u);
  EXPECT_FALSE(cache.find("b"));
  for (const char* key : {"a", "c", "d"}) EXPECT_TRUE(cache.find(key)) << key;
}

}  // namespace
}  // namespace tavelio
