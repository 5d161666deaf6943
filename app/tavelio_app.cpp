#include "app/tavelio_app.h"

#include <filesystem>

#include "app/colours.h"
#include "app/help_text.h"
#include "app/widget_names.h"
#include "app/widget_table.h"
#include "app/window_fonts.h"
#include "app/window_icon.h"
#include "convert/job_setup.h"
#include "convert/messages.h"
#include "platform/open_file.h"
#include "platform/path_text.h"
#include "program/make_new_dir.h"
#include "program/version.h"
#include "speech/playback.h"
#include "speech/speech_stage.h"

namespace tavelio {
namespace fs = std::filesystem;
namespace w = widgets;
namespace c = colours;

namespace {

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
  launch_failures_ = std::make_unique<LaunchFailures>(files_, *pane_);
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
  make_widgets();
  remember_scaled_options();
  lay_out();
  dpi_watch_ = watch_dpi_changes(*tk_, [this](const DpiChange& change) { follow(change); });
  tk_->call({w::box, "insert", "1.0", help_text(files_)});
  shortcuts_->bind();
  out_.line("initial file: " + state_.iniFile.get());
}

// The job is stopped by jobs_'s destructor, before anything it uses goes
// (those members come before jobs_); what it still posts is dropped once
// the GUI thread's queue is closed.
TavelioApp::~TavelioApp() {
  if (check_box1_) check_box1_->stop_watching();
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
  tk_->create_command("open_folder", [this](auto&) { open_folder(files_); });
  tk_->create_command("swich_dog", [this](auto&) { swich_dog(); });
}

void TavelioApp::make_window() {
  scale_ = WindowScale::for_dpi(screen_dpi(*tk_));
  convert_points_at_screen_dpi(*tk_);
  // An unfocused widget's focus ring takes the colour behind it, as on
  // Windows, instead of X11's light grey frame around every widget.
  tk_->call({"option", "add", "*highlightBackground", c::bg_root});
  for (const char* right_column : {"*Radiobutton.highlightBackground", "*Checkbutton.highlightBackground"})
    tk_->call({"option", "add", right_column, c::bg_btn});
  for (const PadRow& pad : kPads)
    tk_->call({"option", "add", "*pad" + std::to_string(pad.number) + ".highlightBackground", c::bg_btn});
  fonts_ = std::make_unique<LayoutFonts>(*tk_);
  fonts_->use(scale_);
  tk_->call({"wm", "title", w::root, version_num});
  set_window_icon(*tk_, files_.icon());
  tk_->call({w::root, "configure", "-background", c::bg_root});
}

void TavelioApp::make_canvas() {
  tk_->call({"canvas", w::canvas, "-background", c::bg_btn, "-borderwidth", "0"});
}

void TavelioApp::make_message_pane() {
  tk_->call({"frame", w::frame, "-background", c::bg_root});
  // The scrolled text area: the text and its scroll bar share the pane's
  // width and the text's height.
  tk_->call({"text", w::box, "-background", c::bg_box, "-foreground", c::text_box, "-borderwidth", "0",
             "-yscrollcommand", std::string(w::box_scrollbar) + " set"});
  tk_->call({"scrollbar", w::box_scrollbar, "-orient", "vertical", "-command", std::string(w::box) + " yview"});
}

// The paddings and focus rings that grow with the window: the fixed places
// of the widget table were measured with Tk's Windows button padding (1
// pixel); X11's default (3 mm) would make the buttons overlap, so the
// Windows value applies everywhere. Focus rings are as thick as Tk makes
// them on a 96-dpi screen, and so is the pane's scroll bar.
void TavelioApp::remember_scaled_options() {
  scaled_options_.push_back({w::box_scrollbar, "-width", scroll_bar_width_at_96_dpi(*tk_, w::box_scrollbar)});
  std::vector<std::string> buttons, ringed = {w::box};
  for (const WidgetRow& row : kWidgetTable) {
    if (row.kind == WidgetKind::button || row.kind == WidgetKind::pad) buttons.push_back(row.path);
    if (row.kind != WidgetKind::label) ringed.push_back(row.path);
  }
  for (const std::string& path : buttons)
    for (const char* option : {"-padx", "-pady"}) scaled_options_.push_back({path, option, 1});
  for (const std::string& path : ringed)
    scaled_options_.push_back({path, "-highlightthickness", std::stoi(tk_->call({path, "cget", "-highlightthickness"}))});
}

// Everything that has a size or a place, at the window's scale: made once
// at start-up and again when the scale changes.
void TavelioApp::lay_out() {
  for (const ScaledOption& o : scaled_options_) tk_->call({o.path, "configure", o.option, scale_.text(o.pixels)});
  tk_->call({"wm", "geometry", w::root, scale_.text(kWindowWidth) + "x" + scale_.text(kWindowHeight)});

  tk_->call({w::canvas, "configure", "-width", scale_.text(kCanvasWidth), "-height", scale_.text(kWindowHeight)});
  tk_->call({w::canvas, "delete", "all"});
  for (const Rectangle& r : kGroupFrames)
    tk_->call({w::canvas, "create", "rectangle", scale_.text(r.x1), scale_.text(r.y1), scale_.text(r.x2), scale_.text(r.y2),
               "-fill", c::bg_btn, "-outline", c::text_btn, "-width", scale_.text(1)});
  tk_->call({"place", w::canvas, "-x", scale_.text(kCanvasX), "-y", "0"});

  // The pane's edges scaled, not its size, so that it ends where the canvas
  // starts.
  const int width = scale_.px(kPaneX + kPaneWidth) - scale_.px(kPaneX), height = scale_.px(kPaneTextHeight);
  tk_->call({"place", w::frame, "-x", scale_.text(kPaneX), "-y", scale_.text(kPaneY), "-width", std::to_string(width),
             "-height", scale_.text(kPaneHeight)});
  const int bar = std::stoi(tk_->call({"winfo", "reqwidth", w::box_scrollbar}));
  tk_->call({"place", w::box, "-x", "0", "-y", "0", "-width", std::to_string(width - bar), "-height", std::to_string(height)});
  tk_->call({"place", w::box_scrollbar, "-x", std::to_string(width - bar), "-y", "0", "-width", std::to_string(bar),
             "-height", std::to_string(height)});

  for (const WidgetRow& row : kWidgetTable)
    tk_->call({"place", row.path, "-x", scale_.text(row.x), "-y", scale_.text(row.y)});
  fit_path_field();
}

// The path field's 27 characters end before the file button with the
// layout's fonts. With a wider text font (Wine's stand-in for Windows' own)
// they would reach under the button, so the field then ends where the
// button starts and shows fewer characters.
void TavelioApp::fit_path_field() {
  static constexpr const WidgetRow &field = widget_row(w::box_s), &button = widget_row(w::button3);
  const int room = scale_.px(button.x) - scale_.px(field.x);
  const int wanted = std::stoi(tk_->call({"winfo", "reqwidth", w::box_s}));
  tk_->call({"place", "configure", w::box_s, "-width", wanted > room ? std::to_string(room) : ""});
}

void TavelioApp::use_scale(const WindowScale& scale) {
  scale_ = scale;
  fonts_->use(scale_);
  lay_out();
}

void TavelioApp::follow(const DpiChange& change) {
  const WindowScale scale = WindowScale::for_dpi(change.dpi);
  if (scale.factor() == scale_.factor()) return;
  use_scale(scale);
  tk_->call({"wm", "geometry", w::root, std::string("+").append(std::to_string(change.x)).append("+").append(std::to_string(change.y))});
}

// One widget of the table, with the colours of its kind.
void TavelioApp::make_widget(const WidgetRow& row) {
  std::vector<std::string> words;
  const auto add = [&](std::initializer_list<std::string_view> more) { words.insert(words.end(), more.begin(), more.end()); };
  const auto sized = [&] {
    if (row.width > 0) add({"-width", std::to_string(row.width)});
    if (row.height > 0) add({"-height", std::to_string(row.height)});
  };
  const auto selectable = [&] {
    add({"-activebackground", c::bg_btn, "-activeforeground", c::text_btn, "-selectcolor", c::bg_box});
    tk_->set_var(row.variable, "0");
  };
  switch (row.kind) {
    case WidgetKind::pad:
      add({"button", row.path, "-text", row.text, "-command", row.command, "-background", c::bg_box, "-foreground",
           c::text_btn, "-activebackground", c::pad_bg, "-borderwidth", "0"});
      sized();
      break;
    case WidgetKind::button:
      add({"button", row.path, "-text", row.text, "-command", row.command, "-background", c::bg_btn, "-foreground",
           c::text_btn, "-borderwidth", "0"});
      sized();
      break;
    case WidgetKind::radiobutton:
      add({"radiobutton", row.path, "-text", row.text, "-variable", row.variable, "-value", row.value, "-command",
           row.command, "-background", c::bg_btn, "-foreground", c::text_btn, "-borderwidth", "0"});
      selectable();
      break;
    case WidgetKind::checkbutton:
      add({"checkbutton", row.path, "-text", row.text, "-variable", row.variable, "-command", row.command, "-state",
           row.state, "-background", c::bg_btn, "-foreground", c::text_btn});
      selectable();
      break;
    case WidgetKind::label:
      add({"label", row.path, "-text", row.text, "-background", c::bg_btn, "-foreground", c::text_btn});
      break;
    case WidgetKind::entry:
      add({"entry", row.path, "-background", c::bg_box, "-foreground", c::text_box, "-borderwidth", "0"});
      sized();
      break;
  }
  tk_->call(words);
}

void TavelioApp::make_widgets() {
  check_box1_ = std::make_unique<check_dog>(
      *tk_, state_, out_, err_,
      dog::Calls{[this](const std::string& path) { notice(path_from_utf8(path)); }, [this] { return look_again(); },
                 [this] { watch_lost(); }},
      clock_);
  check_box2_ = std::make_unique<check_diff>(*tk_, state_);
  check_box3_ = std::make_unique<always_top>(*tk_);
  for (const WidgetRow& row : kWidgetTable) make_widget(row);
  // The voice buttons start at the first voice, whatever set them above.
  tk_->set_var(w::var, "0");
}

bool TavelioApp::run(std::chrono::milliseconds grace) {
  tk_->eval("tkwait window .");
  check_box1_->stop_watching();
  const bool ended = stop_jobs(grace);
  gui_->close();
  return ended;
}

void TavelioApp::close_from_any_thread() {
  gui_->post([this] {
    if (window_open()) tk_->eval("destroy .");
  });
}

// --- the commands ---------------------------------------------------------

// The path field shows the file's name, however deep its folder: the end
// of the path in view, with the system's own separators (Tk's dialog gives
// "/" on Windows too).
void TavelioApp::show_path(const std::string& path) {
#ifdef _WIN32
  tk_->call({w::box_s, "insert", "0", tk_->call({"file", "nativename", path})});
#else
  tk_->call({w::box_s, "insert", "0", path});
#endif
  tk_->call({w::box_s, "xview", "moveto", "1"});
}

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
  take_chosen_file(chosen);
}

void TavelioApp::open_with(const std::string& path) {
  tk_->call({w::box_s, "delete", "0", "end"});
  take_chosen_file(path);
}

void TavelioApp::take_chosen_file(const std::string& chosen) {
  state_.iniFile.set(chosen);
  show_path(chosen);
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
  // With save/hiragana.docx selected, the job that read it has rewritten
  // it since: a file exactly as a job wrote it is no save by the user.
  if (own_writes_.written_by_a_job(selected)) return false;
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
  setup.observers = {std::shared_ptr<JobObserver>(std::shared_ptr<JobObserver>{}, &own_writes_),  // the window's, not owned
                     speech_stage()};
  thred_replace2hangul(make_job(setup));
  own_writes_.job_ended();
}

namespace {

// The voice radio buttons' values (widget_table.h: 男 0, 女 1, 端末 2) as
// the voices they choose: the one place where the Tk variable's number
// becomes a Voice. Any other number speaks as 男 does.
Voice voice_of_radio_value(int value) {
  switch (value) {
    case 1:
      return Voice::naver;
    case 2:
      return Voice::device;
    default:
      return Voice::google;
  }
}

}  // namespace

void TavelioApp::set_radio_btn() { state_.var_num = voice_of_radio_value(std::stoi(tk_->get_var(w::var))); }

void TavelioApp::play_sound() { tavelio::play_sound(files_, *pane_); }

void TavelioApp::swich_dog() { check_box1_->swich_dog(); }

}  // namespace tavelio
