#include "convert/job_setup.h"

#include "convert/make_diff_text.h"
#include "convert/speech_stage.h"

namespace tavelio {

JobContext make_job(const JobSetup& setup) {
  JobHooks hooks;
  hooks.change_only = [](const JobContext& job) { return make_diff_text(job.files, job.sink, job.out) == DiffStep::go_on; };
  if (setup.speech || setup.after_documents) {
    hooks.speech = [speech = setup.speech, after = setup.after_documents, progress = setup.speech_progress](
                       const JobContext& job, const std::string& hangul) {
      if (after) after();
      if (speech) make_sound(job, hangul, progress);
    };
  }
  return JobContext{setup.files, setup.state, setup.sink, setup.out, setup.err, std::move(hooks), setup.stop, setup.on_lock_wait};
}

}  // namespace tavelio
