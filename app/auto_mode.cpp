#include "app/auto_mode.h"

#include <ctime>
#include <exception>
#include <filesystem>

#include "app/colours.h"
#include "app/widget_names.h"
#include "platform/path_text.h"

namespace tavelio {
namespace w = widgets;
namespace c = colours;

void dog::on_modified(const FileEvent& event) {
  const std::pair<std::int64_t, std::string> seen{static_cast<std::int64_t>(std::time(nullptr)), event.path};
  if (!file_cache.emplace(seen, true).second) return;
  if (event.is_directory) return;
  const std::string target_file = state_.target_file.get();
  if (utf8_from_path(path_from_utf8(event.path).filename()) != target_file) return;
  out_.line(target_file + " changed");
  replace2hangul_();
}

check_dog::check_dog(TkInterp& tk, SharedState& state, DiagnosticLines& out, DiagnosticLines& err,
                     std::function<void()> replace2hangul)
    : tk_(tk), state_(state), out_(out), err_(err), event_handler_(state, out, std::move(replace2hangul)) {
  const std::string bg_btn(c::bg_btn), text_btn(c::text_btn), bg_box(c::bg_box);
  tk_.set_var(w::check_dog_value, "0");
  tk_.call({"checkbutton", w::check_box1, "-text", "自動変換・自動再生", "-variable", w::check_dog_value, "-command",
            "swich_dog", "-state", "disable",  // checkON
            "-background", bg_btn, "-activebackground", bg_btn, "-foreground", text_btn, "-activeforeground", text_btn,
            "-selectcolor", bg_box});
}

check_dog::~check_dog() { stop_watching(); }

void check_dog::swich_dog() {
  if (tk_.get_var(w::check_dog_value) == "1") {
    out_.line("auto mode: on");
    state_.var_check = true;
    stop_watching();  // one watcher at a time, even if the box was driven oddly
    const std::string dir = state_.target_dir.get();
    try {
      observer_ = std::make_unique<FileWatcher>();
      observer_->schedule(event_handler_, path_from_utf8(dir), true);
      observer_->start();
    } catch (const std::exception& e) {
      observer_.reset();
      err_.line("auto mode: no watch on '" + dir + "': " + e.what());
    }
  } else {
    out_.line("auto mode: off");
    state_.var_check = false;
    stop_watching();
  }
}

void check_dog::stop_watching() {
  if (!observer_) return;
  observer_->stop();
  observer_->join();
  observer_.reset();
}

}  // namespace tavelio
