// The Windows test program (tests/windows: the Windows-only sources' tests
// and the portable platform tests), cross-built into
// build/windows/tests/windows/windows_tests.exe, run under Wine.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/wine/wine.h"

namespace tavelio {
namespace {

// The window's tests need a display: the window tests run them.
TEST(WindowsSide, UnitTestsPassUnderWine) {
  const auto r = test::run_windows_tests("-WindowsWindowLayout.*");
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
}

// The package carries no debug sections: tavelio.exe keeps its own in the
// build (tavelio.exe.debug), and Tcl's, Tk's and espeak-ng's DLLs are
// stripped of theirs.
TEST(WindowsSide, ThePackagesProgramAndLibrariesCarryNoDebugSections) {
  const std::filesystem::path dist = test::windows_build_dir() / "dist";
  for (const char* file : {"tavelio.exe", "tcl86.dll", "tk86.dll", "libespeak-ng.dll"}) {
    const auto r = test::run_process({"/usr/bin/x86_64-w64-mingw32-objdump", "-h", (dist / file).string()});
    ASSERT_EQ(r.exit_code, 0) << file << ": " << r.err;
    EXPECT_EQ(r.out.find(".debug_"), std::string::npos) << file;
  }
}

// The DLLs that the program and the package's DLLs load, as the files'
// import tables name them: a DLL of MinGW's (libgcc_s_seh-1.dll,
// libstdc++-6.dll, libwinpthread-1.dll), which a Windows machine does not
// have, would have to travel in the package; each is linked in instead.
// Every "lib" DLL named is the package's own (espeak-ng's).
TEST(WindowsSide, ThePackageNeedsNoDllBesidesWindowsOwnAndItsOwn) {
  const std::filesystem::path dist = test::windows_build_dir() / "dist";
  for (const auto& entry : std::filesystem::directory_iterator(dist)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".exe" && extension != ".dll" && extension != ".com") continue;
    const auto r = test::run_process({"/usr/bin/x86_64-w64-mingw32-objdump", "-p", entry.path().string()});
    ASSERT_EQ(r.exit_code, 0) << entry.path().filename() << ": " << r.err;
    const std::string marker = "DLL Name: ";
    for (std::size_t at = 0; (at = r.out.find(marker, at)) != std::string::npos;) {
      at += marker.size();
      const std::string dll = r.out.substr(at, r.out.find('\n', at) - at);
      if (dll.starts_with("lib")) {
        EXPECT_TRUE(std::filesystem::exists(dist / dll)) << entry.path().filename() << " needs " << dll;
      }
    }
  }
}

// The value of a variable in the Windows build's CMake cache.
std::string cached_value(const std::string& name) {
  std::ifstream cache(test::windows_build_dir() / "CMakeCache.txt");
  for (std::string line; std::getline(cache, line);)
    if (line.starts_with(name + ":")) return line.substr(line.find('=') + 1);
  return "";
}

// Where `bytes` name the absolute folder `folder`: its name not preceded by
// a character of a file name, so that a source tree at a short path such as
// /src is not found inside MinGW's own relative names
// ("./mingw-w64-libraries/winpthreads/src/rwlock.c").
std::size_t find_folder(const std::string& bytes, const std::string& folder) {
  const auto in_a_name = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-'; };
  for (std::size_t at = bytes.find(folder); at != std::string::npos; at = bytes.find(folder, at + 1))
    if (at == 0 || !in_a_name(bytes[at - 1])) return at;
  return std::string::npos;
}

std::string bytes_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Nothing in the package names a place on the machine that built it: not
// the source tree, not the cache the libraries and KAKASI were built in
// (curl's own file names, Tcl's install folders), not the Linux folder of
// KAKASI's dictionaries.
TEST(WindowsSide, ThePackagesProgramAndLibrariesNameNoFolderOfTheBuildMachine) {
  const std::filesystem::path prefix = cached_value("TAVELIO_MINGW_PREFIX");
  ASSERT_FALSE(prefix.empty()) << "no TAVELIO_MINGW_PREFIX in the Windows build's cache";
  const std::vector<std::string> folders = {TAVELIO_SOURCE_DIR, prefix.parent_path().parent_path().string(),
                                            "/usr/share/kakasi"};
  const std::filesystem::path dist = test::windows_build_dir() / "dist";
  for (const auto& entry : std::filesystem::directory_iterator(dist)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".exe" && extension != ".dll" && extension != ".com") continue;
    const std::string bytes = bytes_of(entry.path());
    for (const std::string& folder : folders)
      EXPECT_EQ(find_folder(bytes, folder), std::string::npos) << entry.path().filename() << " names " << folder;
  }
}

}  // namespace
}  // namespace tavelio
