// What a conversion job tells the parts of the program that follow it (the
// speech stage, the window's record of the job's own writes), each through
// this one small interface. Called on the job's thread, in the order the
// observers were given.
#pragma once

#include <string>

namespace tavelio {

struct JobContext;

class JobObserver {
 public:
  virtual ~JobObserver() = default;
  // Both documents are written; `hangul` is the Hangul text of the last
  // paragraph. Throwing tells the job that what follows the documents
  // failed: no sound was made (JobEnd::speech_failed), and the observers
  // after this one are not told.
  virtual void documents_written(const JobContext& job, const std::string& hangul) = 0;
};

}  // namespace tavelio
