#include "convert/conversion_job.h"

#include <cstdint>
#include <exception>
#include <optional>

#include "convert/hira2hangul.h"
#include "convert/hiragana_cleanup.h"
#include "convert/kana_reader.h"
#include "convert/messages.h"
#include "platform/directory_lock.h"
#include "platform/docx_document.h"
#include "platform/path_text.h"
#include "platform/regular_file.h"
#include "platform/text_file.h"
#include "platform/utf8.h"

namespace tavelio {
namespace fs = std::filesystem;
namespace {

// A result block as `sink` shows it: cut in the pane, whole when printed.
std::string result_for(MessageSink& sink, ResultKind kind, std::string_view text) {
  return result_block(kind, text, sink.cuts_long_results() ? kResultTextLimit : SIZE_MAX);
}

// The extracted text, or nothing when it is over the size limit.
// It is not written to replace.txt yet (see convert_file).
std::optional<std::string> extract(const std::string& input) {
  // A Word document's text is counted while it is put together: a small
  // file may hold millions of empty paragraphs.
  if (input.ends_with(".docx")) return DocxDocument::read_text(path_from_utf8(input), kMaxInputTextBytes);
  return read_file_bytes_up_to(path_from_utf8(input), kMaxInputTextBytes);
}

// replace.txt as the extraction leaves it: a Word document's text as a text file,
// a text file's bytes unchanged.
void record_extracted(const JobContext& job, const std::string& input, const std::string& text) {
  if (input.ends_with(".docx"))
    write_text_file(job.files.replace_txt(), text);
  else
    write_file_atomic(job.files.replace_txt(), text);
}

// Saves an output document; one that cannot be written (another program
// holds it open, the disk is full) is told in the pane before the job ends
// with its diagnostic.
void save_document(const JobContext& job, const DocxDocument& doc, const fs::path& path) {
  try {
    doc.save(path);
  } catch (const std::exception&) {
    job.sink.insert_top(document_not_saved_error("save/" + utf8_from_path(path.filename())));
    throw;
  }
}

// Writes the hiragana and Hangul documents; returns the Hangul text of the
// last paragraph. The Hangul document is the hiragana one as saved,
// paragraphs rewritten: a saved document reads back as it is held, so it is
// not read back from disk.
std::string write_documents(const JobContext& job, const std::string& hiragana) {
  DocxDocument doc = DocxDocument::create_default();
  doc.add_paragraph(hiragana);
  save_document(job, doc, job.files.hiragana_docx());

  std::string hangul;
  for (std::size_t i = 0; i < doc.paragraph_count(); ++i) {
    hangul = hira2hangul(doc.paragraph_text(i));
    doc.set_paragraph_text(i, hangul);
    job.out.line(hangul);
    job.sink.insert_top(result_for(job.sink, ResultKind::hangul, hangul));
  }
  save_document(job, doc, job.files.hangul_docx());
  return hangul;
}

// From the input file to the documents. Returns the Hangul text for the
// speech stage, or nothing when the job ended with an error block.
std::optional<std::string> convert_file(const JobContext& job, const std::string& input) {
  std::optional<std::string> text = extract(input);
  if (!text) {
    job.sink.insert_top(too_large_error());
    return std::nullopt;
  }
  // The extracted text stays in replace.txt only where the job ends with it
  // there or hands it on through that file; on the way to the reading, which
  // rewrites replace.txt folded, writing it would only cost time.
  const bool change_only = job.state.checkON_2.load() && job.hooks.change_only;
  if (change_only) {
    record_extracted(job, input, *text);
    // Change-only mode leaves in replace.txt what is left to convert.
    if (!job.hooks.change_only(job)) return std::nullopt;
    text = read_work_file(job.files.replace_txt());
  }
  if (!is_valid_utf8(*text)) {
    if (!change_only) record_extracted(job, input, *text);
    job.sink.insert_top(not_utf8_error());
    return std::nullopt;
  }
  const std::string hiragana = hiragana_reading(*text, &job.files);
  text.reset();  // the documents need the memory more
  job.out.line(hiragana);
  job.sink.insert_top(result_for(job.sink, ResultKind::hiragana, hiragana));
  return write_documents(job, hiragana);
}

}  // namespace

JobEnd thred_replace2hangul(const JobContext& job) {
  // All jobs on one application directory share its working files, in this
  // process or another: nothing is written before the lock is held.
  std::optional<DirectoryLock> lock;
  try {
    lock = DirectoryLock::acquire(job.files.app_dir, job.stop, job.on_lock_wait);
  } catch (const LockFolderError& e) {
    job.sink.insert_top(folder_not_writable_error(utf8_from_path(job.files.app_dir)));
    job.err.line(std::string("conversion not started: ") + e.what());
    return JobEnd::early;
  } catch (const std::exception& e) {
    job.sink.insert_top(lock_error());
    job.err.line(std::string("conversion not started: ") + e.what());
    return JobEnd::early;
  }
  if (!lock) return JobEnd::early;  // stopped while waiting

  if (job.before_reading) job.before_reading();
  const std::string input = job.state.iniFile.get();
  // A FIFO, a device or a directory is no file to convert.
  if (!is_regular_file_at(path_from_utf8(input))) {
    job.sink.insert_top(no_file_error());
    return JobEnd::early;
  }
  std::optional<std::string> hangul;
  try {
    hangul = convert_file(job, input);
  } catch (const FileError& e) {
    // A working file that cannot be replaced (held open by a scanner or an
    // editor, a folder in its place) is told in the pane as a document
    // is; save/'s documents have told it already.
    if (!e.path().empty() && e.path().parent_path() == job.files.app_dir)
      job.sink.insert_top(document_not_saved_error(utf8_from_path(e.path().filename())));
    job.err.line(std::string("conversion stopped: ") + e.what());
    return JobEnd::early;
  } catch (const std::exception& e) {
    job.err.line(std::string("conversion stopped: ") + e.what());
    return JobEnd::early;
  }
  if (!hangul) return JobEnd::early;
  try {
    for (const auto& observer : job.hooks.observers) observer->documents_written(job, *hangul);
  } catch (const std::exception& e) {
    job.err.line(std::string("speech stage failed: ") + e.what());
    return JobEnd::speech_failed;
  }
  return JobEnd::normal;
}

std::string hiragana_reading(std::string_view text, const WorkFiles* record) {
  // Any line ending reads as one "\n", and a text without CR needs no pass for that.
  const std::string folded =
      text.find('\r') == std::string_view::npos ? fold_newlines(text) : fold_newlines(normalize_line_breaks(text));
  if (record) {
    write_text_file(record->replace_txt(), folded);
    empty_file(record->replace2_txt());
  }
  const std::string readings = read_kana_list(folded);
  // The job's record of the readings; read back it would give the same text,
  // since a written line ending reads as one "\n" again.
  if (record) write_text_file(record->replace2_txt(), readings);
  return clean_up_hiragana(readings);
}

}  // namespace tavelio
