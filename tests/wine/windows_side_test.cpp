// The Windows test program (tests/windows: the Windows-only sources' tests
// and the portable platform tests), cross-built into
// build/windows/tests/windows/windows_tests.exe, run under Wine.
#include <gtest/gtest.h>

#include "tests/wine/wine.h"

namespace tavelio {
namespace {

// The window's tests need a display: the window tests run them.
TEST(WindowsSide, UnitTestsPassUnderWine) {
  const auto r = test::run_windows_tests("-WindowsWindowLayout.*");
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
}

}  // namespace
}  // namespace tavelio
