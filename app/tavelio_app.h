// The main window and its commands.
//
// Everything here runs on the GUI thread, except the conversion jobs, which
// the JobRunner runs on threads of their own; they reach the window only
// through the message pane, which posts to the GUI thread.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "app/auto_mode.h"
#include "app/gui_thread.h"
#include "app/job_runner.h"
#include "app/launch_failures.h"
#include "app/message_pane.h"
#include "app/mode_switches.h"
#include "app/own_writes.h"
#include "app/screen_dpi.h"
#include "app/shortcuts.h"
#include "app/sound_pads.h"
#include "app/tk_interp.h"
#include "app/widget_table.h"
#include "app/window_fonts.h"
#include "app/window_scale.h"
#include "convert/diagnostics.h"
#include "convert/shared_state.h"
#include "convert/work_files.h"
#include "platform/file_stamp.h"
#include "platform/path_text.h"

namespace tavelio {

class TavelioApp {
 public:
  // Start-up up to the event loop: state, window, widgets, help text, key
  // binding, the "initial file:" line. Throws TkError without a display.
  // Auto mode tells the seconds of its notices by `clock`, which must
  // outlive the app.
  explicit TavelioApp(WorkFiles files, const SecondClock& clock = wall_clock());
  TavelioApp(const TavelioApp&) = delete;
  TavelioApp& operator=(const TavelioApp&) = delete;
  // Stops auto mode's watcher and a running job (see JobRunner's
  // destructor: run() has stopped it already in the program).
  ~TavelioApp();

  // How long a job may go on once the window is closed. It stops at once
  // where it waits (the network, another program's job) and between its
  // steps; what is left is a step under way, a kana reading or a document
  // being written, which takes a second for an ordinary text. A user who
  // closed the window expects the program gone: one still running after
  // this is left behind (run_window ends the process under it).
  static constexpr std::chrono::seconds kCloseGrace{2};

  // Runs the event loop until the window is closed, then stops: auto mode's
  // watcher at once, and a running job gets `grace` to end (its network
  // waits are aborted). Returns false when the job is still running after
  // that; the app must then not be destroyed (the job uses it), and its
  // owner ends the process instead.
  bool run(std::chrono::milliseconds grace = kCloseGrace);
  // Closes the window as its close button does, from any thread (a
  // termination signal's watcher); run() then returns as after that.
  void close_from_any_thread();

  TkInterp& tk() { return *tk_; }
  SharedState& state() { return state_; }
  JobRunner& jobs() { return jobs_; }
  check_dog& auto_mode() { return *check_box1_; }
  const WorkFiles& files() const { return files_; }

  // The commands, as the widgets call them.
  void choose_File();
  // `path` (absolute, UTF-8) chosen as if in choose_File's dialog: the
  // program was started to open it ("Open with Tavelio").
  void open_with(const std::string& path);
  // The trigger flag for the GUI thread's next request: "stop".
  void check_btn1();
  // Asks for a conversion job with the trigger check_btn1 chose; the job
  // sets the shared trigger flag to it as it starts. Auto mode asks with
  // "play" from its watcher's thread.
  void replace2hangul();
  void set_radio_btn();
  void play_sound();
  void swich_dog();

  // Lays the window out again at another scale, as a move to a screen of
  // another resolution does.
  void use_scale(const WindowScale& scale);

  SoundPads& pads() { return *pads_; }
  Shortcuts& shortcuts() { return *shortcuts_; }

 private:
  void make_window();
  void make_canvas();
  void make_message_pane();
  void make_widget(const WidgetRow& row);
  void make_widgets();
  void remember_scaled_options();
  void lay_out();
  void fit_path_field();
  void follow(const DpiChange& change);
  void register_commands();
  // False once the main window has been destroyed (a close during the file
  // dialog's own event loop).
  bool window_open();
  void show_path(const std::string& path);
  // What follows the file dialog: the chosen file ("" when it was
  // cancelled) becomes the one the jobs convert.
  void take_chosen_file(const std::string& chosen);
  void run_job(Trigger trigger, std::stop_token stop);
  bool stop_jobs(std::chrono::milliseconds grace);
  // Auto mode's calls (see dog::Calls); watcher's or handler's thread.
  void notice(const std::filesystem::path& path);
  bool look_again();
  void watch_lost();
  // Whether a "play" request is wanted as its job starts: not when every
  // notice behind it is about a file exactly as a job wrote it.
  bool wanted_play();

  WorkFiles files_;
  const SecondClock& clock_;
  SharedState state_;
  DiagnosticLines out_{stdout};
  DiagnosticLines err_{stderr};
  Trigger next_trigger_ = Trigger::play;  // GUI thread only
  OwnWrites own_writes_{{files_.hiragana_docx(), files_.hangul_docx(), files_.sound_mp3(), files_.replace_txt(),
                          files_.replace2_txt(), files_.before_text_txt(), files_.diff_text_txt()}};
  std::mutex auto_mutex_;
  std::set<std::filesystem::path> notices_;       // behind the waiting "play" request
  std::optional<FileStamp> last_read_;            // the selected file as the last job began

  std::unique_ptr<TkInterp> tk_;
  std::unique_ptr<GuiThread> gui_;
  std::unique_ptr<MessagePane> pane_;
  // After the pane, so that it stops reporting into the pane before the pane goes.
  std::unique_ptr<LaunchFailures> launch_failures_;
  std::unique_ptr<SoundPads> pads_;
  std::unique_ptr<Shortcuts> shortcuts_;
  JobRunner jobs_{[this](Trigger trigger, std::stop_token stop) { run_job(trigger, std::move(stop)); },
                  [this] { return wanted_play(); }, &GuiThread::release_thread_data};
  // Last, so that its watcher stops before what it calls into goes.
  std::unique_ptr<check_dog> check_box1_;
  std::unique_ptr<check_diff> check_box2_;
  std::unique_ptr<always_top> check_box3_;
  WindowScale scale_;  // from the screen, when the window is made, and as it moves
  std::unique_ptr<LayoutFonts> fonts_;
  // An option of a widget in pixels of a 96-dpi screen.
  struct ScaledOption {
    std::string path, option;
    int pixels;
  };
  std::vector<ScaledOption> scaled_options_;
  std::unique_ptr<DpiWatch> dpi_watch_;
};

}  // namespace tavelio
