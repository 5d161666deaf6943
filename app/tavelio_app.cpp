#include "app/tavelio_app.h"

#include <filesystem>

#include "app/colours.h"
#include "app/help_text.h"
#include "app/make_new_dir.h"
#include "app/version.h"
#include "app/pad_table.h"
#include "app/widget_names.h"
#include "app/window_fonts.h"
#include "convert/job_setup.h"
#include "convert/messages.h"
#include "convert/speech_stage.h"
#include "platform/open_file.h"
#include "platform/path_text.h"

namespace tavelio {
namespace fs = std::filesystem;
namespace w = widgets;
namespace c = colours;

namespace {

std::string s(std::string_view v) { return std::string(v); }

// The open-file dialog. Tk's own dialog (X11) runs an event loop of its
// own and is kept for the next call once it is done; but a kept dialog has
// lost the binding that ends that loop when the main window is destroyed,
// so closing the window during its second use would leave the program
// waiting for ever. Each call therefore gets a new dialog: whatever
// toplevel the call left behind is destroyed (a native dialog leaves none).
constexpr std::string_view kOpenFileProc = R"tcl(
proc tavelio_open_file {args} {
  set before [winfo children .]
  try {
    return [tk_getOpenFile {*}$args]
  } finally {
    if {![catch {winfo children .} now]} {
      foreach w $now {
        if {$w ni $before && [winfo toplevel $w] eq $w} { destroy $w }
      }
    }
  }
}
)tcl";

}  // namespace

TavelioApp::TavelioApp(WorkFiles files, const SecondClock& clock) : files_(std::move(files)), clock_(clock) {
  tk_ = std::make_unique<TkInterp>("tavelio");
  gui_ = std::make_unique<GuiThread>();
  pane_ = std::make_unique<MessagePane>(*gui_, *tk_);
  register_commands();
  pads_ = std::make_unique<SoundPads>(pad_btn::Context{*tk_, files_, *pane_, out_, err_});
  shortcuts_ = std::make_unique<Shortcuts>(
      *tk_, out_,
      Shortcuts::Operations{[this] {
                              check_btn1();
                              replace2hangul();
                            },
                            [this] { play_sound(); }, [this](int pad) { pads_->pad(pad).pad_save(); },
                            [this](int pad) { pads_->pad(pad).pad_on(); }});

  make_window();
  make_canvas();
  if (!make_new_dir(files_.app_dir, "save")) err_.line("cannot make the save directory " + utf8_from_path(files_.save_dir()));
  make_message_pane();
  make_check_boxes();
  tk_->set_var(w::var, "0");
  make_buttons();
  place_widgets();
  make_labels();
  tk_->call({w::box, "insert", "1.0", help_text()});
  shortcuts_->bind();
  out_.line("initial file: " + state_.iniFile.get());
}

TavelioApp::~TavelioApp() {
  if (check_box1_) check_box1_->stop_watching();
  stop_jobs(std::chrono::hours(1));
  gui_->close();
}

bool TavelioApp::stop_jobs(std::chrono::milliseconds grace) {
  return jobs_.stop(grace);  // a job waiting on the network or for the lock gives up at once
}

bool TavelioApp::window_open() { return tk_->eval("expr {![catch {winfo exists .} open] && $open}") == "1"; }

void TavelioApp::register_commands() {
  tk_->eval(kOpenFileProc);
  tk_->create_command("check_btn1", [this](auto&) { check_btn1(); });
  tk_->create_command("replace2hangul", [this](auto&) { replace2hangul(); });
  tk_->create_command("play_sound", [this](auto&) { play_sound(); });
  tk_->create_command("choose_File", [this](auto&) { choose_File(); });
  tk_->create_command("set_radio_btn", [this](auto&) { set_radio_btn(); });
  tk_->create_command("open_folder", [this](auto&) { open_folder(); });
  tk_->create_command("swich_dog", [this](auto&) { swich_dog(); });
  tk_->create_command("swich_diff", [this](auto&) { swich_diff(); });
  tk_->create_command("swich_top", [this](auto&) { swich_top(); });
}

void TavelioApp::make_window() {
  // The fixed places of the widget table were measured with Tk's Windows
  // button padding (1 pixel); X11's default (3 mm) would make the buttons
  // overlap, so the Windows value applies everywhere.
  tk_->call({"option", "add", "*Button.padX", "1"});
  tk_->call({"option", "add", "*Button.padY", "1"});
  // An unfocused widget's focus ring takes the colour behind it, as on
  // Windows, instead of X11's light grey frame around every widget.
  tk_->call({"option", "add", "*highlightBackground", s(c::bg_root)});
  for (const char* right_column : {"*Radiobutton.highlightBackground", "*Checkbutton.highlightBackground"})
    tk_->call({"option", "add", right_column, s(c::bg_btn)});
  for (const PadRow& pad : kPads)
    tk_->call({"option", "add", "*pad" + std::to_string(pad.number) + ".highlightBackground", s(c::bg_btn)});
  use_layout_fonts(*tk_);
  tk_->call({"wm", "title", w::root, s(version_num)});
  tk_->call({"wm", "geometry", w::root, "600x500"});
  set_window_icon(*tk_, files_.icon());
  tk_->call({w::root, "configure", "-background", s(c::bg_root)});
}

void TavelioApp::make_canvas() {
  tk_->call({"canvas", w::canvas, "-width", "200", "-height", "500", "-background", s(c::bg_btn), "-borderwidth", "0"});
  const char* const rectangles[][4] = {{"15", "15", "185", "70"}, {"15", "85", "185", "175"}, {"15", "190", "185", "485"}};
  for (const auto& r : rectangles)
    tk_->call({w::canvas, "create", "rectangle", r[0], r[1], r[2], r[3], "-fill", s(c::bg_btn), "-outline", s(c::text_btn)});
  tk_->call({"place", w::canvas, "-x", "400", "-y", "0"});
}

void TavelioApp::make_message_pane() {
  tk_->call({"frame", w::frame, "-background", s(c::bg_root)});
  tk_->call({"place", w::frame, "-x", "5", "-y", "70", "-width", "395", "-height", "500"});
  // The scrolled text area: the text and its scroll bar share 395 × 425.
  tk_->call({"text", w::box, "-background", s(c::bg_box), "-foreground", s(c::text_box), "-borderwidth", "0",
             "-yscrollcommand", std::string(w::box_scrollbar) + " set"});
  tk_->call({"scrollbar", w::box_scrollbar, "-orient", "vertical", "-command", std::string(w::box) + " yview"});
  const int bar = std::stoi(tk_->call({"winfo", "reqwidth", w::box_scrollbar}));
  tk_->call({"place", w::box, "-x", "0", "-y", "0", "-width", std::to_string(395 - bar), "-height", "425"});
  tk_->call({"place", w::box_scrollbar, "-x", std::to_string(395 - bar), "-y", "0", "-width", std::to_string(bar), "-height", "425"});
  tk_->call({"entry", w::box_s, "-width", "27", "-background", s(c::bg_box), "-foreground", s(c::text_box), "-borderwidth", "0"});
  tk_->call({"place", w::box_s, "-x", "155", "-y", "12"});
}

void TavelioApp::make_check_boxes() {
  check_box1_ = std::make_unique<check_dog>(
      *tk_, state_, out_, err_,
      dog::Calls{[this](const std::string& path) { notice(path_from_utf8(path)); }, [this] { return look_again(); },
                 [this] { watch_lost(); }},
      clock_);
  struct Box {
    const char* path;
    const char* text;
    const char* variable;
    const char* command;
    const char* state;
  } const boxes[] = {
      {w::check_box2, "差分のみ変換", w::check_diff_value, "swich_diff", "active"},
      {w::check_box3, "常に前面に表示", w::always_top_value, "swich_top", "active"},
  };
  for (const Box& b : boxes) {
    tk_->set_var(b.variable, "0");
    tk_->call({"checkbutton", b.path, "-text", b.text, "-variable", b.variable, "-command", b.command, "-state", b.state,
               "-background", s(c::bg_btn), "-activebackground", s(c::bg_btn), "-foreground", s(c::text_btn),
               "-activeforeground", s(c::text_btn), "-selectcolor", s(c::bg_box)});
  }
}

void TavelioApp::make_buttons() {
  const auto button = [this](const char* path, const char* text, const char* command, std::vector<std::string> size) {
    std::vector<std::string> words = {"button", path, "-text", text, "-command", command, "-background", s(c::bg_btn),
                                      "-foreground", s(c::text_btn), "-borderwidth", "0"};
    words.insert(words.end(), size.begin(), size.end());
    tk_->call(words);
  };
  const auto radio = [this](const char* path, const char* text, const char* value) {
    tk_->call({"radiobutton", path, "-text", text, "-variable", w::var, "-value", value, "-command", "set_radio_btn",
               "-background", s(c::bg_btn), "-activebackground", s(c::bg_btn), "-foreground", s(c::text_btn),
               "-activeforeground", s(c::text_btn), "-selectcolor", s(c::bg_box), "-borderwidth", "0"});
  };
  button(w::button1, "変換 (c)", "check_btn1; replace2hangul", {"-width", "8", "-height", "3"});
  button(w::button2, "再生 (v)", "play_sound", {"-width", "8", "-height", "3"});
  button(w::button3, "ファイル\n選択", "choose_File", {"-width", "8", "-height", "3"});
  radio(w::r_button4, "男", "0");
  radio(w::r_button5, "女", "1");
  button(w::button6, "保存先を開く", "open_folder", {"-width", "22"});
  pads_->make();
}

void TavelioApp::place_widgets() {
  const auto place = [this](const std::string& path, int x, int y) {
    tk_->call({"place", path, "-x", std::to_string(x), "-y", std::to_string(y)});
  };
  place(w::button1, 10, 10);
  place(w::button2, 83, 10);
  place(w::button3, 325, 10);
  place(w::r_button4, 441, 32);
  place(w::r_button5, 520, 32);
  place(w::button6, 155, 40);
  place(w::check_box1, 421, 95);
  place(w::check_box2, 421, 120);
  place(w::check_box3, 421, 145);
  pads_->place();
}

void TavelioApp::make_labels() {
  const char* const labels[][4] = {{w::label1, "音声選択", "425", "5"}, {w::label2, "モード切替", "425", "75"}, {w::label3, "パッド", "425", "180"}};
  for (const auto& l : labels) {
    tk_->call({"label", l[0], "-text", l[1], "-background", s(c::bg_btn), "-foreground", s(c::text_btn)});
    tk_->call({"place", l[0], "-x", l[2], "-y", l[3]});
  }
}

bool TavelioApp::run(std::chrono::milliseconds grace) {
  tk_->eval("tkwait window .");
  check_box1_->stop_watching();
  const bool ended = stop_jobs(grace);
  gui_->close();
  return ended;
}

// --- the commands ---------------------------------------------------------

void TavelioApp::choose_File() {
  tk_->call({w::box_s, "delete", "0", "end"});
  tk_->call({w::check_box1, "configure", "-state", "disable"});
  std::string chosen;
  try {
    chosen = tk_->call({"tavelio_open_file", "-parent", w::root, "-title", "ファイルを開く", "-filetypes",
                        "{{Microsoft Office Word 文書} {*.docx}} {テキストファイル {*.txt}}"});
  } catch (const TkError&) {
    if (!window_open()) return;  // closed while the dialog was open: an ordinary close
    throw;
  }
  if (!window_open()) return;
  state_.iniFile.set(chosen);
  tk_->call({w::box_s, "insert", "0", chosen});
  std::error_code ec;
  tk_->call({w::check_box1, "configure", "-state", !chosen.empty() && fs::exists(path_from_utf8(chosen), ec) ? "active" : "disable"});
  fs::remove(files_.before_text_txt(), ec);  // a link in its place goes, not what it names
  const fs::path path = path_from_utf8(chosen);
  state_.target_dir.set(chosen.empty() ? "" : utf8_from_path(path.parent_path()));
  state_.target_file.set(chosen.empty() ? "" : utf8_from_path(path.filename()));
  out_.line("initial file: " + chosen);
}

// The shared flag belongs to the running job (run_job sets it as the job
// starts), so a click during a job started by auto mode leaves its playback
// alone.
void TavelioApp::check_btn1() { next_trigger_ = Trigger::stop; }

void TavelioApp::replace2hangul() { jobs_.request(next_trigger_); }

void TavelioApp::notice(const fs::path& path) {
  {
    std::lock_guard lock(auto_mutex_);
    notices_.insert(path);
  }
  jobs_.request(Trigger::play);
}

bool TavelioApp::wanted_play() {
  std::set<fs::path> notices;
  {
    std::lock_guard lock(auto_mutex_);
    notices.swap(notices_);
  }
  if (notices.empty()) return true;  // not auto mode's request
  for (const fs::path& path : notices)
    if (!own_writes_.written_by_a_job(path)) return true;
  return false;
}

bool TavelioApp::look_again() {
  const fs::path selected = path_from_utf8(state_.iniFile.get());
  const std::optional<FileStamp> now = file_stamp(selected);
  {
    std::lock_guard lock(auto_mutex_);
    if (!now || now == last_read_) return false;
  }
  notice(selected);
  return true;
}

// On the watcher's thread: the box belongs to the GUI thread.
void TavelioApp::watch_lost() {
  gui_->post([this] {
    if (check_box1_->untick_if_lost()) pane_->insert_top(watch_lost_error());
  });
}

void TavelioApp::run_job(Trigger trigger, std::stop_token stop) {
  state_.var_btn1 = trigger;
  own_writes_.job_started();
  JobSetup setup{files_, state_, *pane_, out_, err_};
  // Taken just before the job reads the file: a save in between makes one
  // more job, never one too few.
  setup.before_reading = [this] {
    std::lock_guard lock(auto_mutex_);
    last_read_ = file_stamp(path_from_utf8(state_.iniFile.get()));
  };
  setup.stop = std::move(stop);
  setup.on_lock_wait = [this] {
    pane_->insert_top(lock_wait_notice());
    err_.line("waiting for another conversion in " + utf8_from_path(files_.app_dir) + " to end");
  };
  // The documents were written just now; a save by the user from here on is
  // the user's.
  setup.after_documents = [this] {
    own_writes_.record(files_.hiragana_docx());
    own_writes_.record(files_.hangul_docx());
  };
  thred_replace2hangul(make_job(setup));
  own_writes_.job_ended();
}

void TavelioApp::set_radio_btn() { state_.var_num = std::stoi(tk_->get_var(w::var)); }

void TavelioApp::play_sound() { tavelio::play_sound(files_, *pane_); }

void TavelioApp::swich_dog() { check_box1_->swich_dog(); }

void TavelioApp::swich_diff() { state_.checkON_2 = tk_->get_var(w::check_diff_value) == "1"; }

void TavelioApp::swich_top() {
  tk_->call({"wm", "attributes", w::root, "-topmost", tk_->get_var(w::always_top_value) == "1" ? "1" : "0"});
}

void TavelioApp::open_folder() { open_directory(files_.save_dir()); }

}  // namespace tavelio
