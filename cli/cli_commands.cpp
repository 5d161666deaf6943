#include "cli/cli_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "cli/standard_output.h"
#include "cli/terminal_progress.h"
#include "convert/conversion_job.h"
#include "convert/hira2hangul.h"
#include "convert/job_setup.h"
#include "convert/make_diff_text.h"
#include "platform/console_input.h"
#include "platform/directory_lock.h"
#include "platform/path_text.h"
#include "platform/text_file.h"
#include "platform/utf8.h"
#include "program/make_new_dir.h"
#include "program/program_files.h"
#include "quorvane/tts.h"
#include "speech/sound_part_file.h"
#include "speech/speech_engine.h"
#include "speech/speech_part_cache.h"
#include "speech/speech_stage.h"
#include "speech/speech_text_limit.h"

namespace tavelio {
namespace {

// A JSON array of strings on one line; non-ASCII text stays as UTF-8.
std::string json_string_array(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += '"';
    for (char c : items[i]) {
      const auto u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (u < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
        out += escaped;
      } else {
        out += c;
      }
    }
    out += '"';
  }
  return out + "]";
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "tavelio: %.*s (see --help)\n", static_cast<int>(message.size()), message.data());
  return 2;
}

// All of standard input (typed at a Windows console: as text, see
// console_input.h), read in large blocks straight into a buffer that
// is never cleared first (a file's size is known up front, so it is
// allocated once). For a large text, clearing a string before the read
// overwrites it would cost as much as the hangul conversion itself.
class InputBytes {
 public:
  std::string_view view() const { return {data_.get(), size_}; }

  static InputBytes from_stdin() {
    InputBytes in;
    if (const std::optional<std::string> typed = read_console_input()) {
      in.grow(typed->size());
      std::copy(typed->begin(), typed->end(), in.data_.get());
      in.size_ = typed->size();
      return in;
    }
    struct stat st {};
    // One byte more than the file, for the read that finds its end.
    if (::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
      in.grow(static_cast<std::size_t>(st.st_size) + 1);
    for (;;) {
      if (in.size_ == in.capacity_) in.grow(in.capacity_ < kBlock ? kBlock : 2 * in.capacity_);
      const ssize_t n = ::read(STDIN_FILENO, in.data_.get() + in.size_, in.capacity_ - in.size_);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return in;
      in.size_ += static_cast<std::size_t>(n);
    }
  }

 private:
  static constexpr std::size_t kBlock = 1 << 16;

  void grow(std::size_t capacity) {
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    std::copy_n(data_.get(), size_, bigger.get());
    data_ = std::move(bigger);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

bool is_utf8_stdin(std::string_view text) {
  if (is_valid_utf8(text)) return true;
  std::fprintf(stderr, "tavelio: standard input is not UTF-8%s\n", non_utf8_input_advice().c_str());
  return false;
}

std::optional<std::string> read_utf8_stdin() {
  const InputBytes in = InputBytes::from_stdin();
  if (!is_utf8_stdin(in.view())) return std::nullopt;
  return std::string(in.view());
}

// Reads a UTF-8 text file as the job reads it (any line ending becomes
// "\n"); prints why not otherwise.
std::optional<std::string> read_utf8_file(const std::string& path) {
  try {
    auto text = read_utf8_text(path_from_utf8(path));
    if (!text) std::fprintf(stderr, "tavelio: %s is not UTF-8\n", path.c_str());
    return text;
  } catch (const FileError& e) {
    std::fprintf(stderr, "tavelio: %s\n", e.what());
    return std::nullopt;
  }
}

// The program's own files, with the save directory made when missing (as the
// window's start-up does). Throws as program_work_files().
WorkFiles application_files() {
  WorkFiles files = program_work_files();
  if (!make_new_dir(files.app_dir, "save"))
    std::fprintf(stderr, "tavelio: cannot make %s\n", utf8_from_path(files.save_dir()).c_str());
  return files;
}

// application_files() (or without the save directory: program_work_files()),
// or nothing when there are none (printed why).
std::optional<WorkFiles> application_files_or_say_why(bool make_save = true) {
  try {
    return make_save ? application_files() : program_work_files();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavelio: %s\n", e.what());
    return std::nullopt;
  }
}

void say_waiting_for_lock(const WorkFiles& files) {
  std::fprintf(stderr, "tavelio: waiting for another conversion in %s to end\n", utf8_from_path(files.app_dir).c_str());
}

// The voice that --voice names: the one place where the command line's
// names become voices. Nothing for any other name.
std::optional<Voice> voice_named(std::string_view name) {
  if (name == "google") return Voice::google;
  if (name == "naver") return Voice::naver;
  if (name == "device") return Voice::device;
  return std::nullopt;
}

// The message pane, printed: each block as it would read in the pane, but
// a result text whole, since a terminal or a file has no layout to stall.
class PrintedPane : public MessageSink {
 public:
  void insert_top(std::string block) override { write_stdout(block); }
  bool cuts_long_results() const override { return false; }
};

}  // namespace

int cli_hangul(const std::vector<std::string_view>& args, std::stop_token) {
  if (!args.empty()) return usage_error("hangul takes no arguments");
  write_stdout(hira2hangul(InputBytes::from_stdin().view()));
  return 0;
}

int cli_reading(const std::vector<std::string_view>& args, std::stop_token) {
  if (!args.empty()) return usage_error("reading takes no arguments");
  const InputBytes text = InputBytes::from_stdin();
  if (!is_utf8_stdin(text.view())) return 1;
  try {
    write_stdout(hiragana_reading(text.view()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavelio: %s\n", e.what());
    return 1;
  }
  return 0;
}

int cli_convert(const std::vector<std::string_view>& args, std::stop_token stop) {
  std::string_view voice = "google", file;
  bool play = false, only_changes = false, options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (options_ended) {
      if (!file.empty()) return usage_error("convert: unexpected '" + std::string(args[i]) + "'");
      file = args[i];
    } else if (args[i] == "--") {
      options_ended = true;  // a file whose name starts with "-" follows
    } else if (args[i] == "--voice" && i + 1 < args.size()) {
      voice = args[++i];
    } else if (args[i] == "--play") {
      play = true;
    } else if (args[i] == "--only-changes") {
      only_changes = true;
    } else if (args[i].starts_with("-") || !file.empty()) {
      return usage_error("convert: unexpected '" + std::string(args[i]) + "'");
    } else {
      file = args[i];
    }
  }
  if (file.empty()) return usage_error("convert takes one FILE");
  const std::optional<Voice> chosen = voice_named(voice);
  if (!chosen && voice != "none") return usage_error("convert: --voice is google, naver, device or none");

  const auto found = application_files_or_say_why();
  if (!found) return 1;
  const WorkFiles& files = *found;
  SharedState state;
  state.iniFile.set(std::string(file));
  state.var_num = chosen;
  state.var_check = play;
  state.var_btn1 = play ? Trigger::play : Trigger::stop;  // as auto mode, or as the convert button
  state.checkON_2 = only_changes;
  PrintedPane pane;
  DiagnosticLines diagnostics(stderr);
  TerminalProgress progress(stderr);
  JobSetup setup{files, state, pane, diagnostics, diagnostics};
  if (chosen) setup.observers.push_back(speech_stage(&progress));
  setup.on_lock_wait = [&files] { say_waiting_for_lock(files); };
  setup.stop = stop;
  switch (thred_replace2hangul(make_job(setup))) {
    case JobEnd::normal:
      return 0;
    case JobEnd::speech_failed:
      return kExitSpeechFailed;
    case JobEnd::early:
      break;
  }
  return 1;
}

int cli_changes(const std::vector<std::string_view>& args, std::stop_token) {
  if (args.size() != 2 || args[0].starts_with("-") || args[1].starts_with("-")) return usage_error("changes takes OLD and NEW");
  const auto previous = read_utf8_file(std::string(args[0]));
  if (!previous) return 1;
  const auto current = read_utf8_file(std::string(args[1]));
  if (!current) return 1;
  const AddedText added = added_text(*previous, *current);
  std::fwrite(added.diagnostics.data(), 1, added.diagnostics.size(), stderr);
  write_stdout(added.text);
  return 0;
}

int cli_chunk(const std::vector<std::string_view>& args, std::stop_token) {
  if (!args.empty()) return usage_error("chunk takes no arguments");
  const auto text = read_utf8_stdin();
  if (!text) return 1;
  try {
    check_speech_text(*text);  // the parts are those the speech would send
  } catch (const SpeechTextTooLong& e) {
    std::fprintf(stderr, "tavelio: %s\n", e.what());
    return 1;
  }
  const auto parts = quorvane::tokenize(*text, quorvane::default_pre_processor_funcs(), quorvane::default_tokenizer_func());
  write_stdout(json_string_array(parts) + "\n");
  return 0;
}

int cli_speak(const std::vector<std::string_view>& args, std::stop_token stop) {
  std::string_view voice = "naver";
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--voice" && i + 1 < args.size())
      voice = args[++i];
    else if (args[i] == "--out" && i + 1 < args.size())
      out = args[++i];
    else
      return usage_error("speak: unexpected '" + std::string(args[i]) + "'");
  }
  const std::optional<Voice> chosen = voice_named(voice);
  if (!chosen) return usage_error("speak: --voice is naver, google or device");
  const auto text = read_utf8_stdin();
  if (!text) return 1;
  TerminalProgress progress(stderr);
  try {
    const WorkFiles files = out.empty() ? application_files() : program_work_files();
    // save/sound.mp3 belongs to the jobs: it is written under their lock.
    std::optional<DirectoryLock> lock;
    if (out.empty()) {
      lock = DirectoryLock::acquire(files.app_dir, stop, [&files] { say_waiting_for_lock(files); });
      if (!lock) return 1;  // stopped while waiting
      out = utf8_from_path(files.sound_mp3());
    }
    const std::filesystem::path target = path_from_utf8(out);
    SoundPartFile::remove_stale(target);  // left by a writer that was killed
    SpeechFetchOptions fetch{speech_cache_at(files.speech_cache_dir()), &progress, stop};
    const auto engine = make_speech_engine(*chosen, *text, std::move(fetch));
    engine->save(target);
  } catch (const std::exception& e) {
    if (!stop.stop_requested()) std::fprintf(stderr, "%s\n", e.what());  // a stop is no failure to explain
    return 1;
  }
  return 0;
}

int cli_cache(const std::vector<std::string_view>& args, std::stop_token) {
  const bool clear = args.size() == 1 && args[0] == "--clear";
  if (!args.empty() && !clear) return usage_error("cache takes nothing or --clear");
  const auto files = application_files_or_say_why(false);
  if (!files) return 1;
  const SpeechPartCache cache(files->speech_cache_dir());
  const std::vector<std::string> stayed = clear ? cache.clear() : std::vector<std::string>{};
  for (const std::string& line : stayed) std::fprintf(stderr, "tavelio: %s\n", line.c_str());
  const SpeechPartCache::Usage usage = cache.usage();
  std::printf("%s\nentries: %zu\nbytes: %ju\n", utf8_from_path(cache.dir()).c_str(), usage.entries, usage.bytes);
  if (!SpeechPartCache::enabled()) std::printf("not in use: TAVELIO_SPEECH_CACHE is off\n");
  return stayed.empty() ? 0 : 1;
}

}  // namespace tavelio
