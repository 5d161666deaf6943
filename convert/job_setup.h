// The one place where a conversion job gets its steps: the window and the
// command line both set up their jobs here, so change-only mode and the
// speech stage are wired in once and both convert alike.
#pragma once

#include "convert/conversion_job.h"
#include "speech/speech_progress.h"

namespace tavelio {

// What a host hands to a job. Any thread may set up a job; the job itself
// runs on the thread that calls thred_replace2hangul().
struct JobSetup {
  const WorkFiles& files;
  SharedState& state;
  MessageSink& sink;
  DiagnosticLines& out;  // the job's diagnostic lines
  DiagnosticLines& err;  // failures reported nowhere else
  // False ends the job after hangul.docx, without the speech stage.
  bool speech = true;
  // Told once both documents are written, before the speech stage (the
  // window's record of the job's own writes).
  std::shared_ptr<JobObserver> observer{};
  std::stop_token stop{};                  // see JobContext
  std::function<void()> on_lock_wait{};    // see JobContext
  std::function<void()> before_reading{};  // see JobContext
  // Told which text part the speech stage is at; not owned, outlives the job.
  SpeechProgress* speech_progress = nullptr;
};

// The job's context with its steps: the change-only step (make_diff_text,
// run when checkON_2 is on) and the speech stage (make_sound).
JobContext make_job(const JobSetup& setup);

}  // namespace tavelio
