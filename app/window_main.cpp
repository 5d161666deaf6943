#include <cstdio>
#include <exception>
#include <memory>

#include "app/window_main.h"

#include "app/tavelio_app.h"
#include "app/program_files.h"
#include "platform/path_text.h"
#include "platform/termination_signals.h"

namespace tavelio {

ProgramEnd run_window(const std::filesystem::path& file) {
  std::unique_ptr<TavelioApp> app;
  try {
    app = std::make_unique<TavelioApp>(program_work_files());
    if (!file.empty()) app->open_with(utf8_from_path(std::filesystem::absolute(file)));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavelio: %s\n", e.what());
    return {1};
  }
  bool ended;
  int status;
  {
    TerminationSignals signals([&app](int) { app->close_from_any_thread(); });
    ended = app->run();
    status = signals.exit_status(0);
  }
  if (!ended) {
    // The running job still uses the window's objects: they stay for the
    // process's last moment, which the caller makes immediate.
    (void)app.release();
    return {status, true};
  }
  return {status};
}

}  // namespace tavelio
