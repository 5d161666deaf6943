#include <cstdio>
#include <exception>
#include <memory>

#include "app/window_main.h"
#include "app/tavelio_app.h"
#include "app/program_files.h"

namespace tavelio {

ProgramEnd run_window() {
  std::unique_ptr<TavelioApp> app;
  try {
    app = std::make_unique<TavelioApp>(program_work_files());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavelio: %s\n", e.what());
    return {1};
  }
  if (!app->run()) {
    // The running job still uses the window's objects: they stay for the
    // process's last moment, which the caller makes immediate.
    (void)app.release();
    return {0, true};
  }
  return {0};
}

}  // namespace tavelio
