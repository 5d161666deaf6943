// The output files as the conversion jobs left them, so that auto mode can
// tell a job's own write of the selected file from a save by the user.
//
// The help text invites the user to edit save/hiragana.docx and convert it
// again. With that file selected in auto mode, each job's write of it is a
// modification of the selected file; a job for it would write it again, and
// so on without end. The rule: a request of the watcher is dropped when the
// selected file is, at the moment its job would start, exactly the file a
// job wrote (same device, inode, size and modification time). A save by the
// user, during a job or not, changes that stamp and is converted.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "convert/job_observer.h"
#include "platform/file_stamp.h"

namespace tavelio {

class OwnWrites : public JobObserver {
 public:
  explicit OwnWrites(std::vector<std::filesystem::path> outputs) : outputs_(std::move(outputs)) {}

  // Job thread, as the job starts: remembers how the outputs are now.
  void job_started();
  // Job thread: the job has just written `output`, one of the outputs.
  void record(const std::filesystem::path& output);
  // Job thread: both documents are written; records them.
  void documents_written(const JobContext& job, const std::string& hangul) override;
  // Job thread, as the job ends: each output that the job changed without
  // record() (a job that ended early, say) is recorded now.
  void job_ended();

  // Whether the file at `path` is exactly as a job left it. Any thread.
  bool written_by_a_job(const std::filesystem::path& path) const;

 private:
  const std::vector<std::filesystem::path> outputs_;
  mutable std::mutex mutex_;
  std::map<std::filesystem::path, std::optional<FileStamp>> at_start_;
  std::set<std::filesystem::path> recorded_now_;  // by this job
  std::map<std::filesystem::path, FileStamp> written_;
};

}  // namespace tavelio
