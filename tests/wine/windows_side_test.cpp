// The Windows test program (tests/windows: the Windows-only sources' tests
// and the portable platform tests), cross-built into
// build/windows/tests/windows/windows_tests.exe, run under Wine.
#include <gtest/gtest.h>

#include <filesystem>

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
// build (tavelio.exe.debug), and Tcl's and Tk's DLLs are stripped of theirs.
TEST(WindowsSide, ThePackagesProgramAndLibrariesCarryNoDebugSections) {
  const std::filesystem::path dist = test::windows_build_dir() / "dist";
  for (const char* file : {"tavelio.exe", "tcl86.dll", "tk86.dll"}) {
    const auto r = test::run_process({"/usr/bin/x86_64-w64-mingw32-objdump", "-h", (dist / file).string()});
    ASSERT_EQ(r.exit_code, 0) << file << ": " << r.err;
    EXPECT_EQ(r.out.find(".debug_"), std::string::npos) << file;
  }
}

}  // namespace
}  // namespace tavelio
