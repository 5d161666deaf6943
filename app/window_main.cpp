#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/window_main.h"

#include "app/tavelio_app.h"
#include "platform/path_text.h"
#include "platform/termination_signals.h"
#include "program/program_files.h"

namespace tavelio {
namespace {

// `file` named as the file dialog names what it gives: absolute, and with
// "/" on Windows too, as Tk's dialog gives it there.
std::string chosen_name(const std::filesystem::path& file) {
  const std::filesystem::path absolute = std::filesystem::absolute(file);
#ifdef _WIN32
  return utf8_from_path(std::filesystem::path(absolute.generic_wstring()));
#else
  return utf8_from_path(absolute);
#endif
}

}  // namespace

ProgramEnd run_window(const std::filesystem::path& file) {
  std::unique_ptr<TavelioApp> app;
  try {
    app = std::make_unique<TavelioApp>(program_work_files());
    if (!file.empty()) app->open_with(chosen_name(file));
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
    // process's last moment, which the caller makes immediate. What the job
    // was writing stays as it was (every file is replaced whole).
    std::fprintf(stderr, "tavelio: the conversion job was still running %lld s after the window closed; ending without it\n",
                 static_cast<long long>(TavelioApp::kCloseGrace.count()));
    (void)app.release();
    return {status, true};
  }
  return {status};
}

}  // namespace tavelio
