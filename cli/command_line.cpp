/*
 * Turns the process's arguments into one action: opening the window, printing the version or help,
 * or running a headless command from the table below. run_tavelio tries the accepted forms in a
 * fixed order and the first match wins, so a command's name is taken before a file's. A command
 * gets the arguments after its name and a stop token, and its status then passes through the
 * launcher wait, the signal handling and the output check before it becomes the process's.
 * Arguments that match nothing end with status 2 and the usage on standard error.
 */
#include "cli/command_line.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/standard_output.h"
#include "app/window_main.h"
#include "platform/heap_tuning.h"
#include "platform/path_text.h"
#include "platform/pending_launches.h"
#include "platform/termination_signals.h"
#include "program/version.h"

namespace tavelio {
namespace {

// One row of the command table. The texts are views of string literals, so they stay valid for the
// whole run; `run` gets the arguments with the command's own name already removed.
struct Subcommand {
  std::string_view name;
  std::string_view summary;
  std::string_view help;
  int (*run)(const std::vector<std::string_view>& args, std::stop_token stop);
  // Whether a termination signal asks it to stop (the commands that speak)
  // rather than ending the process at once.
  bool stops_on_signal = false;
};

// The order here is the order in which `--help` lists the commands. A new name must be shorter
// than ten characters to keep a gap before its summary in that list. A summary has no line end of
// its own, as print_overview adds it, while a help text is written as it stands and so ends with
// one.
constexpr Subcommand kSubcommands[] = {
    {"hangul", "hiragana text on standard input, its Hangul text on standard output",
     "usage: tavelio hangul\n\n"
     "Reads hiragana text (UTF-8) from standard input and writes its Hangul\n"
     "transliteration to standard output, byte for byte, adding nothing.\n",
     cli_hangul},
    {"reading", "Japanese text on standard input, its hiragana reading on standard output",
     "usage: tavelio reading\n\n"
     "Reads Japanese text (UTF-8) from standard input and writes its hiragana\n"
     "reading to standard output: line breaks folded into ideographic spaces,\n"
     "read as kana, particles marked, punctuation tidied.\n",
     cli_reading},
    {"convert", "one conversion job of FILE, as the window runs it",
     "usage: tavelio convert [--voice google|naver|device|none] [--play] [--only-changes] [--] FILE\n\n"
     "Runs one conversion job of FILE exactly as the window does: the same\n"
     "working files in the data directory (see tavelio --help),\n"
     "save/hiragana.docx, save/hangul.docx and save/sound.mp3 in its save\n"
     "directory. Every message block is printed to standard output as it\n"
     "reads in the message pane, in the order issued, except that a result\n"
     "text is printed whole where the pane cuts it after 10,000 characters;\n"
     "diagnostic lines go to standard error, and so does \"part N of M\"\n"
     "during the speech while standard error is a terminal.\n\n"
     "  --voice V  the speech engine: google (the default, as the window starts),\n"
     "             naver, device (the voice on this computer, which needs no\n"
     "             connection: the window's \"端末\"), or none to skip the\n"
     "             speech stage\n"
     "  --play     behave as a job started by auto mode with auto mode on:\n"
     "             play save/sound.mp3 at the end\n"
     "  --only-changes  change-only mode, as with its box ticked in the window:\n"
     "             convert only what was added since the previous change-only\n"
     "             conversion (before_text.txt in the data directory; the\n"
     "             first one converts the whole text)\n"
     "  --         the end of the options: FILE may start with \"-\"\n\n"
     "exit status: 0 at the job's normal end, 1 when it ended early (nothing\n"
     "or only part written), 2 for bad usage, 3 when both documents were\n"
     "written but the speech failed (no new save/sound.mp3)\n",
     cli_convert, true},
    {"changes", "the text added to NEW since OLD, as change-only mode finds it",
     "usage: tavelio changes OLD NEW\n\n"
     "Compares two UTF-8 text files character by character, as change-only\n"
     "mode does (any line ending reads as one line break), and prints the\n"
     "characters added in NEW to standard output, without \"+\" and ASCII\n"
     "spaces. Standard error gets one line \"+ \" and the character for every\n"
     "added character, \"+\" and spaces included.\n\n"
     "exit status: 0, 1 when a file is missing or not UTF-8, 2 for bad usage\n",
     cli_changes},
    {"chunk", "the text parts of standard input, as a JSON array",
     "usage: tavelio chunk\n\n"
     "Cuts the text on standard input (UTF-8) into the parts that the speech\n"
     "services receive one per request, at most 100 characters each, and\n"
     "prints them as a JSON array of strings on one line.\n",
     cli_chunk},
    {"speak", "standard input read aloud into an MP3 file",
     "usage: tavelio speak [--voice naver|google|device] [--out FILE]\n\n"
     "Has a Korean voice read the text on standard input (UTF-8) into FILE\n"
     "(default: save/sound.mp3 in the data directory).\n\n"
     "  --voice V  naver (the default), google, or device: espeak-ng's Korean\n"
     "             voice on this computer, which needs no connection and\n"
     "             speaks the same text into the same bytes every time\n"
     "  --out FILE where the MP3 goes\n\n"
     "While standard error is a terminal, \"part N of M\" there tells which\n"
     "text part is being fetched (with device: which sentence is being\n"
     "spoken). A failure prints its message to standard error; exit status 1.\n",
     cli_speak, true},
    {"cache", "the size of the speech part cache, or --clear to empty it",
     "usage: tavelio cache [--clear]\n\n"
     "The speech services' answers are kept per text part in speech/ in the\n"
     "cache directory (see tavelio --help; at most 64 MiB, the least recently\n"
     "used go first), so that speaking a text again fetches only the parts that\n"
     "changed. Prints the cache's directory, then \"entries: N\" and\n"
     "\"bytes: N\" on lines of their own.\n\n"
     "  --clear    remove every entry first; an entry that cannot be removed\n"
     "             is named on standard error, and the exit status is 1\n\n"
     "TAVELIO_SPEECH_CACHE=off in the environment keeps the speech from using\n"
     "the cache at all.\n",
     cli_cache},
};

#ifdef _WIN32
// The leading line break sets this paragraph apart from the command list, which print_overview
// ends just before it.
constexpr std::string_view kWhereTheFilesLive =
    "\n"
    "Run from its own folder (tavelio.exe with icon.ico beside it, where you\n"
    "may write), Tavelio keeps its files there: that folder is the data\n"
    "directory, its cache\\ the cache directory. Installed by its installer\n"
    "(uninstall.exe beside tavelio.exe), or in a folder you may not write\n"
    "(C:\\Program Files, say), the data directory is %LOCALAPPDATA%\\Tavelio\n"
    "and the cache directory %LOCALAPPDATA%\\Tavelio\\cache.\n";
#else
constexpr std::string_view kWhereTheFilesLive =
    "\n"
    "Run from its own folder (the program with icon.ico beside it, where you\n"
    "may write), Tavelio keeps its files there: that folder is the data\n"
    "directory, its cache/ the cache directory. Installed (as /usr/bin/tavelio),\n"
    "the data directory is $XDG_DATA_HOME/tavelio (~/.local/share/tavelio) and\n"
    "the cache directory $XDG_CACHE_HOME/tavelio (~/.cache/tavelio).\n";
#endif

// Puts the whole text together first and hands it over in one call. The result of fputs is not
// looked at here: for standard output, status_with_output_checked finds the stream's error
// afterwards.
void print_overview(std::FILE* to) {
  std::string text = "usage: tavelio [--version | --help | COMMAND [--help] ... | [--] FILE]\n\n"
                     "With no argument, opens the window; with a FILE (a .docx or .txt file),\n"
                     "opens it with FILE chosen, as \"Open with Tavelio\" does. A FILE named as a\n"
                     "command is given after \"--\" or as ./FILE. Commands run without a display:\n\n";
  for (const Subcommand& cmd : kSubcommands) {
    text += "  ";
    text += cmd.name;
    // Pads the name to ten columns so the summaries line up: "hangul" has 6 characters and gets 4
    // spaces, "speak" has 5 and gets 5. The subtraction is unsigned, so a name over ten characters
    // would wrap to a huge count and make the string constructor throw.
    text += std::string(10 - cmd.name.size(), ' ');
    text += cmd.summary;
    text += '\n';
  }
  text += kWhereTheFilesLive;
  std::fputs(text.c_str(), to);
}

// How long a command, its work done, waits for the player it asked for to
// be launched. xdg-open hands the file to the desktop and ends within a
// second, ShellExecuteEx returns once the player has started; a launcher
// still running after this is running the player itself (xdg-open does
// without a desktop) and would stay until the player is closed.
constexpr std::chrono::seconds kLauncherWait{5};

// The window with `name` chosen. The file dialog offers only files, and so
// does this.
ProgramEnd open_in_window(std::string_view name) {
  const std::filesystem::path file = path_from_utf8(std::string(name));
  std::error_code ec;
  // With `ec` given, a path that is missing or cannot be examined yields false instead of an
  // exception, so both end in the message and status 2. A symbolic link to a regular file passes,
  // since the link is followed.
  if (!std::filesystem::is_regular_file(file, ec)) {
    std::fprintf(stderr, "tavelio: cannot open %.*s: no such file\n", static_cast<int>(name.size()), name.data());
    return {2};
  }
  return run_window(file);
}

// Whether `name` is a file to open rather than a mistyped command.
bool names_a_file(std::string_view name) {
  std::error_code ec;
  // The dash is tested first, so a mistyped option such as `--verison` is reported as unknown even
  // where a file of that name exists; `--` or `./` before the name opens such a file.
  return !name.starts_with("-") && std::filesystem::is_regular_file(path_from_utf8(std::string(name)), ec);
}

}  // namespace

ProgramEnd run_tavelio(const std::vector<std::string>& arguments) {
  std::vector<std::string_view> args;
  // The views point into `arguments`, which outlives them here. The test guards against a list
  // without even the program's name, where begin() + 1 would lie past the end.
  if (!arguments.empty()) args.assign(arguments.begin() + 1, arguments.end());
  // A lone `--` counts as no argument. Past this line `args` has at least one element, which each
  // later use of args[0] relies on.
  if (args.empty() || (args[0] == "--" && args.size() == 1)) return run_window();
  // With more than one name after `--` no form matches: `-- a.txt b.txt` falls through to the
  // unknown-command message and status 2.
  if (args[0] == "--" && args.size() == 2) return open_in_window(args[1]);
  if (args[0] == "--version") {
    std::printf("%.*s\n", static_cast<int>(version_num.size()), version_num.data());
    return {status_with_output_checked(0)};
  }
  if (args[0] == "--help" || args[0] == "-h") {
    print_overview(stdout);
    return {status_with_output_checked(0)};
  }
  // Commands come before files, so a file called "convert" in the current directory does not hide
  // the command.
  for (const Subcommand& cmd : kSubcommands) {
    if (args[0] != cmd.name) continue;
    // From here on `args` holds only what the command itself reads: `convert --play a.txt` leaves
    // `--play` and `a.txt`.
    args.erase(args.begin());
    for (std::string_view a : args) {
      if (a == "--") break;  // what follows is a file's name
      // Help wins wherever it stands before `--`, even among arguments the command would refuse:
      // `speak --out --help` prints the help and runs nothing.
      if (a == "--help" || a == "-h") {
        write_stdout(cmd.help);
        return {status_with_output_checked(0)};
      }
    }
    keep_freed_memory_for_reuse();
    // Must be declared before `signals`, whose callback holds a reference to it: locals are
    // destroyed in reverse order, so the callback's owner goes first.
    std::stop_source stop;
    std::optional<TerminationSignals> signals;
    // For the other commands `signals` stays empty, and nothing here ever requests a stop through
    // the token they are given.
    if (cmd.stops_on_signal) signals.emplace([&stop](int) { stop.request_stop(); });
    const int status = cmd.run(args, stop.get_token());
    // A launcher that outlasts the wait only causes this message; the command's status stays as it
    // was.
    if (!wait_for_launchers(kLauncherWait))
      std::fprintf(stderr, "tavelio: the player's launcher still runs after %lld s (it may stay until the player is closed); not waiting for it\n",
                   static_cast<long long>(kLauncherWait.count()));
    // The output check comes last so that it sees everything the command printed; lost output
    // turns a 0 into 1 but leaves another status alone.
    return {status_with_output_checked(signals ? signals->exit_status(status) : status)};
  }
  // Only a single argument can be a file without `--`: `a.txt b.txt` is reported as the unknown
  // command 'a.txt'.
  if (args.size() == 1 && names_a_file(args[0])) return open_in_window(args[0]);
  std::fprintf(stderr, "tavelio: unknown command '%.*s'\n\n", static_cast<int>(args[0].size()), args[0].data());
  print_overview(stderr);
  return {2};
}

}  // namespace tavelio
