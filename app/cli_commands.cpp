/*
 * Runs the subcommands without a window: two turn standard input into text on standard output, and
 * the third takes one file through a conversion job, printing the job's pane messages. Each checks
 * its argument count before it reads or changes anything. The exit status is 2 for wrong usage, 1
 * for a failure reported by the step it ran and 0 otherwise.
 */
#include "app/cli_commands.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <iostream>
#include <iterator>
#include <string>

#include "app/make_new_dir.h"
#include "convert/conversion_job.h"
#include "convert/hira2hangul.h"
#include "platform/application_directory.h"
#include "platform/utf8.h"

namespace tavelio {
namespace {

int usage_error(std::string_view message) {
  // The precision bounds the print, as a string_view need not end in a null byte.
  std::fprintf(stderr, "tavelio: %.*s (see --help)\n", static_cast<int>(message.size()), message.data());
  return 2;
}

std::string read_stdin() {
  std::ios::sync_with_stdio(false);
  return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

// Reads standard input, which must be UTF-8; prints why not otherwise.
std::optional<std::string> read_utf8_stdin() {
  std::string text = read_stdin();
  if (!is_valid_utf8(text)) {
    std::fputs("tavelio: standard input is not UTF-8\n", stderr);
    return std::nullopt;
  }
  return text;
}

void write_stdout(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

// The message pane, printed: each block as it would read in the pane.
class PrintedPane : public MessageSink {
 public:
  // Blocks are printed in the order they arrive, so the newest stands last, not at the top.
  void insert_top(std::string block) override { write_stdout(block); }
};

}  // namespace

int cli_hangul(const std::vector<std::string_view>& args) {
  if (!args.empty()) return usage_error("hangul takes no arguments");
  // The input goes in as read, without the UTF-8 check that cli_reading makes.
  write_stdout(hira2hangul(read_stdin()));
  return 0;
}

int cli_reading(const std::vector<std::string_view>& args) {
  if (!args.empty()) return usage_error("reading takes no arguments");
  const auto text = read_utf8_stdin();
  if (!text) return 1;
  try {
    write_stdout(hiragana_reading(*text));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavelio: %s\n", e.what());
    return 1;
  }
  return 0;
}

int cli_convert(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return usage_error("convert takes one FILE");
  WorkFiles files{application_directory()};
  // A failure here is only reported: the job still runs, and its end alone decides the exit
  // status.
  if (!make_new_dir(files.app_dir, "save"))
    std::fprintf(stderr, "tavelio: cannot make %s\n", files.save_dir().c_str());
  SharedState state;
  state.iniFile.set(std::string(args[0]));
  state.var_btn1 = Trigger::stop;  // as the convert button does
  PrintedPane pane;
  DiagnosticLines diagnostics(stderr);
  const JobContext job{files, state, pane, diagnostics, diagnostics, {}};
  return thred_replace2hangul(job) == JobEnd::normal ? 0 : 1;
}

}  // namespace tavelio
