/*
 * Takes file stamps when a job starts, after its writes and on a query, and compares them to
 * recognise a job's own output. A job calls job_started first and job_ended last, with its records
 * between; one mutex guards the state they share.
 */
#include "app/own_writes.h"

#include "convert/conversion_job.h"

namespace tavelio {

void OwnWrites::job_started() {
  std::lock_guard lock(mutex_);
  recorded_now_.clear();
  for (const auto& output : outputs_) at_start_[output] = file_stamp(output);
}

void OwnWrites::record(const std::filesystem::path& output) {
  const auto stamp = file_stamp(output);
  std::lock_guard lock(mutex_);
  recorded_now_.insert(output);
  if (stamp)
    written_[output] = *stamp;
  else
    written_.erase(output);
}

void OwnWrites::documents_written(const JobContext& job, const std::string&) {
  record(job.files.hiragana_docx());
  record(job.files.hangul_docx());
}

void OwnWrites::job_ended() {
  std::vector<std::filesystem::path> changed;
  {
    std::lock_guard lock(mutex_);
    // An output missing both at the start and now compares equal, so it is not recorded.
    for (const auto& output : outputs_)
      if (!recorded_now_.contains(output) && file_stamp(output) != at_start_[output]) changed.push_back(output);
  }
  // record() takes mutex_ itself and std::mutex is not recursive, so this waits until the lock
  // above is released.
  for (const auto& output : changed) record(output);
}

bool OwnWrites::written_by_a_job(const std::filesystem::path& path) const {
  const auto stamp = file_stamp(path);
  if (!stamp) return false;
  std::lock_guard lock(mutex_);
  // Stamps are compared, not paths, so another spelling of an output's path still matches.
  for (const auto& [output, written] : written_)
    if (written == *stamp) return true;
  return false;
}

}  // namespace tavelio
