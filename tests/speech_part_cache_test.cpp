#include "speech/speech_part_cache.h"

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

// The one entry-shaped file in `dir`.
fs::path only_entry_named(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".part" && e.path().stem().string().size() == 32) found.push_back(e.path());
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

TEST(SpeechPartCache, LinksAreNeverFollowedOutOfTheCache) {
  test::TempDir dir;
  const fs::path user = dir / "user";  // a folder of the user's, outside the cache
  fs::create_directories(user);
  const SpeechPartCache cache(dir / "speech");
  cache.store("key", "the speech of one part");
  const fs::path entry = only_entry(dir / "speech");

  // An entry that is a link: a miss, although what it names is a good entry;
  // the link goes, the file it names stays.
  test::write_bytes(user / "foreign", test::read_bytes(entry));
  fs::remove(entry);
  fs::create_symlink(user / "foreign", entry);
  EXPECT_EQ(cache.find("key"), std::nullopt);
  EXPECT_FALSE(fs::exists(fs::symlink_status(entry)));
  EXPECT_TRUE(fs::exists(user / "foreign"));

  // A link of an entry's name to a large file elsewhere is not counted, so
  // trimming keeps the real entries, and never removes the file.
  cache.store("a", "one");
  cache.store("b", "two");
  const std::uintmax_t real = cache.usage().bytes;
  test::write_bytes(user / "large", "");
  fs::resize_file(user / "large", 1u << 30);  // sparse
  fs::create_symlink(user / "large", dir / "speech" / (std::string(32, 'f') + ".part"));
  EXPECT_EQ(cache.usage().bytes, real);
  SpeechPartCache(dir / "speech", real).trim();
  EXPECT_EQ(cache.find("a"), "one");
  EXPECT_EQ(cache.find("b"), "two");
  cache.clear();
  EXPECT_EQ(fs::file_size(user / "large"), 1u << 30);

  // The cache directory itself a link to the user's folder: no cache at
  // all. Clearing removes none of the folder's files, even entry-shaped ones.
  const SpeechPartCache elsewhere(dir / "speech-link");
  fs::create_directory_symlink(user, dir / "speech-link");
  const SpeechPartCache direct(user);
  direct.store("c", "three");
  const fs::path users_file = only_entry_named(user);
  EXPECT_EQ(elsewhere.find("c"), std::nullopt);
  EXPECT_EQ(elsewhere.usage().entries, 0u);
  elsewhere.store("d", "four");
  elsewhere.clear();
  EXPECT_TRUE(fs::exists(users_file));
  EXPECT_EQ(direct.find("d"), std::nullopt);
}

TEST(SpeechPartCache, AnEntryLargerThanAnyAnswerIsNeverRead) {
  test::TempDir dir;
  const SpeechPartCache cache(dir.path());
  cache.store("key", "the speech");
  const fs::path entry = only_entry(dir.path());
  // A sparse file of 3 GB in an entry's place: a miss at once, not a read of it.
  fs::resize_file(entry, std::uintmax_t{3} << 30);
  EXPECT_EQ(cache.find("key"), std::nullopt);
  EXPECT_FALSE(fs::exists(entry));

  // Nothing larger than the largest answer is stored, or read back.
  const SpeechPartCache small(dir.path(), SpeechPartCache::kDefaultCapBytes, 8);
  small.store("long", "nine byte");
  EXPECT_EQ(small.find("long"), std::nullopt);
  cache.store("long", "nine byte");
  EXPECT_EQ(small.find("long"), std::nullopt);
  small.store("short", "eight by");
  EXPECT_EQ(small.find("short"), "eight by");
}

}  // namespace
}  // namespace tavelio
