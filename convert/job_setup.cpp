/*
 * Adds the change-only step to a host's setup, giving the context a job runs with.
 */
#include "convert/job_setup.h"

#include "convert/make_diff_text.h"

namespace tavelio {

JobContext make_job(const JobSetup& setup) {
  JobHooks hooks;
  hooks.change_only = [](const JobContext& job) { return make_diff_text(job.files, job.sink, job.out) == DiffStep::go_on; };
  hooks.observers = setup.observers;
  // The first five members are references whose targets must outlive the context; setup itself
  // need not.
  return JobContext{setup.files,    setup.state, setup.sink,         setup.out,
                    setup.err,      std::move(hooks), setup.stop, setup.on_lock_wait,
                    setup.before_reading};
}

}  // namespace tavelio
