#include "convert/job_setup.h"

#include <stdexcept>

#include "convert/make_diff_text.h"
#include "convert/speech_stage.h"

namespace tavelio {
namespace {

// Passes every block on and notes whether the speech stage's error block
// was among them: the stage tells of a sound not made only there.
class SpeechErrorWatch : public MessageSink {
 public:
  explicit SpeechErrorWatch(MessageSink& pane) : pane_(pane) {}
  void insert_top(std::string block) override {
    if (block == speech_error_block()) failed_ = true;
    pane_.insert_top(std::move(block));
  }
  bool failed() const { return failed_; }

 private:
  MessageSink& pane_;
  bool failed_ = false;
};

// The speech stage, told of the documents like any other observer of the
// job.
class SpeechStage : public JobObserver {
 public:
  explicit SpeechStage(SpeechProgress* progress) : progress_(progress) {}
  void documents_written(const JobContext& job, const std::string& hangul) override {
    SpeechErrorWatch watch(job.sink);
    make_sound(JobContext{job.files, job.state, watch, job.out, job.err, job.hooks, job.stop, job.on_lock_wait,
                          job.before_reading},
               hangul, progress_);
    if (watch.failed()) throw std::runtime_error("no sound was made");
  }

 private:
  SpeechProgress* progress_;
};

}  // namespace

JobContext make_job(const JobSetup& setup) {
  JobHooks hooks;
  hooks.change_only = [](const JobContext& job) { return make_diff_text(job.files, job.sink, job.out) == DiffStep::go_on; };
  if (setup.observer) hooks.observers.push_back(setup.observer);
  if (setup.speech) hooks.observers.push_back(std::make_shared<SpeechStage>(setup.speech_progress));
  return JobContext{setup.files,    setup.state, setup.sink,         setup.out,
                    setup.err,      std::move(hooks), setup.stop, setup.on_lock_wait,
                    setup.before_reading};
}

}  // namespace tavelio
