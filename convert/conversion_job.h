// The conversion job: the selected file to save/hiragana.docx and
// save/hangul.docx, then the speech stage.
//
// The job knows nothing of the window: it reads the shared state, writes the
// working files, issues message blocks to a MessageSink and diagnostic lines
// to standard output (or wherever the host points them). It runs on the
// caller's thread; the host makes sure only one job runs at a time, since all
// jobs share the working files.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "convert/diagnostics.h"
#include "convert/job_observer.h"
#include "convert/message_sink.h"
#include "convert/shared_state.h"
#include "convert/work_files.h"

namespace tavelio {

enum class JobEnd {
  normal,         // reached its end, speech stage included
  early,          // an error block, or a failure reported only on standard error
  speech_failed,  // reached its end with both documents written, but no sound made
};

struct JobContext;

// The steps that other parts of the program plug into the job.
struct JobHooks {
  // The change-only step, run when change-only mode is on, after the
  // extraction. Returns false when it ended the job (after its own message).
  std::function<bool(const JobContext&)> change_only;
  // Told once both documents are written: the speech stage (which reports
  // its own failures; the job ends after it) and whatever else follows the
  // job, in this order.
  std::vector<std::shared_ptr<JobObserver>> observers;
};

struct JobContext {
  const WorkFiles& files;
  SharedState& state;
  MessageSink& sink;
  DiagnosticLines& out;  // the job's diagnostic lines
  DiagnosticLines& err;  // failures the job reports nowhere else
  JobHooks hooks;
  // Ends the job's waits (for the directory lock, on the network) when the
  // host shuts down.
  std::stop_token stop{};
  // Called once when the job must wait for another job on the same
  // application directory (another program's, say).
  std::function<void()> on_lock_wait{};
  // Called once the lock is held, just before the selected file is read.
  std::function<void()> before_reading{};
};

// The largest extracted text a job converts, in bytes: a text file's size, or
// a Word document's paragraph texts joined. Checked before anything is
// written. Its documents then stay far inside what the job reads back: a
// character's reading is at most seven times its UTF-8 length (a kanji of
// three bytes read as up to seven kana), XML escaping five times (an "&").
inline constexpr std::size_t kMaxInputTextBytes = 16u << 20;

// One conversion job, from the input file to the documents and the sound,
// holding the application directory's lock from its start to its end.
JobEnd thred_replace2hangul(const JobContext& job);

// The reading of a text (UTF-8, any line breaks): line breaks folded, read
// as kana, cleaned up; returns the hiragana text. With `record`, the folded
// text is left in replace.txt and the reading list in replace2.txt, as the
// job leaves them. Throws KanaReaderError, or FileError for the record.
std::string hiragana_reading(std::string_view text, const WorkFiles* record = nullptr);

}  // namespace tavelio
