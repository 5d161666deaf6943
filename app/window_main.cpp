#include <cstdio>
#include <exception>
#include <memory>

#include "app/cli_commands.h"
#include "app/tavelio_app.h"
#include "platform/application_directory.h"

namespace tavelio {
namespace {
bool g_job_abandoned = false;
}

int run_window() {
  std::unique_ptr<TavelioApp> app;
  try {
    app = std::make_unique<TavelioApp>(WorkFiles{application_directory()});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavelio: %s\n", e.what());
    return 1;
  }
  if (!app->run()) {
    // A job did not end in time (a long kana reading, say). Its files are
    // written atomically, so ending the process under it is safe, while
    // destroying the objects it uses is not: main ends the process.
    g_job_abandoned = true;
    (void)app.release();
  }
  return 0;
}

bool window_abandoned_a_job() { return g_job_abandoned; }

}  // namespace tavelio
