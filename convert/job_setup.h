// The one place where a conversion job gets its steps: the window and the
// command line both set up their jobs here, so change-only mode is wired in
// once and both convert alike. What follows the documents (the speech
// stage: speech/speech_stage.h) comes as the job's observers.
#pragma once

#include <memory>
#include <vector>

#include "convert/conversion_job.h"

namespace tavelio {

// What a host hands to a job. Any thread may set up a job; the job itself
// runs on the thread that calls thred_replace2hangul().
struct JobSetup {
  const WorkFiles& files;
  SharedState& state;
  MessageSink& sink;
  DiagnosticLines& out;  // the job's diagnostic lines
  DiagnosticLines& err;  // failures reported nowhere else
  // Told once both documents are written, in this order: the window's
  // record of the job's own writes, then the speech stage. None ends the
  // job after hangul.docx.
  std::vector<std::shared_ptr<JobObserver>> observers{};
  std::stop_token stop{};                  // see JobContext
  std::function<void()> on_lock_wait{};    // see JobContext
  std::function<void()> before_reading{};  // see JobContext
};

// The job's context with its steps: the change-only step (make_diff_text,
// run when checkON_2 is on), then the observers.
JobContext make_job(const JobSetup& setup);

}  // namespace tavelio
