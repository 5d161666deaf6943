// The Windows test program (tests/windows: the Windows-only sources' tests
// and the portable platform tests), cross-built into
// build/windows/tests/windows/windows_tests.exe, run under Wine.
#include <gtest/gtest.h>

#include "tests/wine/wine.h"

namespace tavelio {
namespace {

TEST(WindowsSide, UnitTestsPassUnderWine) {
  const auto exe = test::windows_build_dir() / "tests" / "windows" / "windows_tests.exe";
  ASSERT_TRUE(std::filesystem::exists(exe)) << exe << " is missing: build the target windows_tests of the Windows build";
  test::ProcessOptions options;
  // The libraries' DLLs are those beside tavelio.exe.
  options.env["WINEPATH"] = test::windows_path(test::windows_build_dir() / "dist");
  options.env["TAVELIO_WINDOWS_DIST"] = test::windows_path(test::windows_build_dir() / "dist");
  const auto r = test::Wine::instance().run(exe, {"--gtest_brief=1"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
}

}  // namespace
}  // namespace tavelio
