/*
 * Checks where the program keeps its data, cache and icon: beside itself, or under the user's XDG
 * directories with HOME as the fallback. Most tests hand choose_data_directories a made-up program
 * directory and an environment held in a map, then check its answer. The last one sets real
 * environment variables, calls data_directories() and inspects what it made on disk.
 */
#include "platform/data_directories.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <stdexcept>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;

using Environment = std::map<std::string, std::string>;

// An empty value is reported as unset, so a case with XDG_DATA_HOME set to "" has to come out like
// one without it. The map is captured by copy, which keeps the returned function valid after the
// argument is gone.
EnvironmentLookup lookup(const Environment& env) {
  return [env](const char* name) -> std::optional<std::string> {
    const auto it = env.find(name);
    if (it == env.end() || it->second.empty()) return std::nullopt;
    return it->second;
  };
}

TEST(DataDirectories, BesideTheProgramOnlyInAWritableApplicationDirectory) {
  const Environment home{{"HOME", "/home/u"}};
  struct Case {
    const char* what;
    // The flags after the path say, in order, that icon.ico is there, that the directory is
    // writable and, where given, that an installer owns it. Only the first case, with the first
    // two true and no third, stays beside the program.
    ProgramDirectory program;
    // Once the files go to the user's directories, the icon is looked for in share/tavelio next to
    // the program's directory, even if icon.ico lies in that directory too: /media/cd/tavelio
    // gives /media/cd/share/tavelio/icon.ico.
    DataDirectories expected;
  } const cases[] = {
      {"build/dist: icon.ico there, writable",
       {"/src/build/dist", true, true},
       {"/src/build/dist", "/src/build/dist/cache", "/src/build/dist/icon.ico", true}},
      {"installed: no icon.ico, not writable",
       {"/usr/bin", false, false},
       {"/home/u/.local/share/tavelio", "/home/u/.cache/tavelio", "/usr/share/tavelio/icon.ico", false}},
      {"installed, run by root: writable, but no icon.ico",
       {"/usr/bin", false, true},
       {"/home/u/.local/share/tavelio", "/home/u/.cache/tavelio", "/usr/share/tavelio/icon.ico", false}},
      {"an application directory on a read-only medium",
       {"/media/cd/tavelio", true, false},
       {"/home/u/.local/share/tavelio", "/home/u/.cache/tavelio", "/media/cd/share/tavelio/icon.ico", false}},
      {"an installer's folder: icon.ico there, writable, but an update or uninstall would take the files",
       {"/home/u/apps/tavelio", true, true, true},
       {"/home/u/.local/share/tavelio", "/home/u/.cache/tavelio", "/home/u/apps/share/tavelio/icon.ico", false}},
  };
  for (const Case& c : cases) {
    const DataDirectories got = choose_data_directories(c.program, lookup(home));
    EXPECT_EQ(got.data, c.expected.data) << c.what;
    EXPECT_EQ(got.cache, c.expected.cache) << c.what;
    EXPECT_EQ(got.icon, c.expected.icon) << c.what;
    EXPECT_EQ(got.beside_program, c.expected.beside_program) << c.what;
  }
}

TEST(DataDirectories, TheXdgVariablesCountWhenTheyHoldAnAbsolutePath) {
  const ProgramDirectory installed{"/usr/bin", false, false};
  // Each variable is judged by itself, so one may come from XDG while the other falls back to
  // HOME. A relative value such as "data" or "./cache" counts as unset, and the last case needs no
  // HOME because both variables are absolute.
  struct Case {
    Environment env;
    fs::path data, cache;
  } const cases[] = {
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/x/data"}, {"XDG_CACHE_HOME", "/x/cache"}}, "/x/data/tavelio", "/x/cache/tavelio"},
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/x/data"}}, "/x/data/tavelio", "/home/u/.cache/tavelio"},
      {{{"HOME", "/home/u"}, {"XDG_CACHE_HOME", "/x/cache"}}, "/home/u/.local/share/tavelio", "/x/cache/tavelio"},
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "./cache"}},
       "/home/u/.local/share/tavelio", "/home/u/.cache/tavelio"},
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", ""}, {"XDG_CACHE_HOME", ""}}, "/home/u/.local/share/tavelio", "/home/u/.cache/tavelio"},
      {{{"XDG_DATA_HOME", "/x/data"}, {"XDG_CACHE_HOME", "/x/cache"}}, "/x/data/tavelio", "/x/cache/tavelio"},
  };
  for (const Case& c : cases) {
    const DataDirectories got = choose_data_directories(installed, lookup(c.env));
    EXPECT_EQ(got.data, c.data);
    EXPECT_EQ(got.cache, c.cache);
  }
}

TEST(DataDirectories, WithoutAnAbsoluteHomeTheUsersFilesHaveNoPlace) {
  // The third environment fails although the data directory is known: the cache still needs HOME.
  for (const Environment& env : {Environment{}, Environment{{"HOME", "home/u"}}, Environment{{"XDG_DATA_HOME", "/x/data"}}}) {
    EXPECT_THROW(choose_data_directories({"/usr/bin", false, false}, lookup(env)), std::runtime_error);
  }
  // Beside the program, HOME is never asked for.
  EXPECT_EQ(choose_data_directories({"/opt/t", true, true}, lookup({})).data, "/opt/t");
}

// This test program's directory holds no icon.ico, as an installed program's
// does not: the running program's directories are the user's, made on the
// way, each new level private.
TEST(DataDirectories, TheRunningProgramMakesTheUsersDirectoriesPrivate) {
  test::TempDir dir;
  // Neither "new" nor "new/data" exists yet, so two missing parents have to be made before the
  // tavelio directory itself.
  test::ScopedEnv data("XDG_DATA_HOME", (dir / "new" / "data").string());
  test::ScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").string());
  const DataDirectories got = data_directories();
  ASSERT_FALSE(got.beside_program);
  EXPECT_EQ(got.data, dir / "new" / "data" / "tavelio");
  EXPECT_EQ(got.cache, dir / "cache" / "tavelio");
  for (const fs::path& made : {dir / "new", dir / "new" / "data", got.data, dir / "cache", got.cache}) {
    struct stat st {};
    // A failed stat must stop the test here, as st would hold no mode worth checking.
    ASSERT_EQ(stat(made.c_str(), &st), 0) << made;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << made;
    // The mask drops the file type bits and leaves the permissions, which must give the owner
    // everything and others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
  }
}

}  // namespace
}  // namespace tavelio
