// Auto mode: the "自動変換・自動再生" check box (`check_dog`) and its file
// event handler (`dog`). While the box is ticked, a watcher on the selected
// file's directory tree asks for a conversion job, with the trigger "play",
// whenever a file bearing the selected file's base name is modified.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/tk_interp.h"
#include "convert/diagnostics.h"
#include "convert/shared_state.h"
#include "platform/file_watcher.h"

namespace tavelio {

// The handler of every watch. Its on_modified runs on the watcher's thread.
class dog : public FileEventHandler {
 public:
  // `replace2hangul` asks for a conversion job with the trigger "play"; it
  // is called on the watcher's thread and must return at once. `state` and
  // `out` must outlive every watcher of this handler.
  dog(const SharedState& state, DiagnosticLines& out, std::function<void()> replace2hangul)
      : state_(state), out_(out), replace2hangul_(std::move(replace2hangul)) {}

  // Records the (whole second, path) pair, then, for a file whose base name
  // is the selected file's, writes "NAME changed" and asks for a job. A pair
  // already recorded, a directory or another name: nothing more.
  void on_modified(const FileEvent& event) override;

  // The pairs (time in whole seconds since the epoch, path) already seen,
  // for the whole program and never cleared. Touched only on the watcher's
  // thread, and at most one watcher runs at a time; read it elsewhere only
  // after that watcher was joined.
  static inline std::map<std::pair<std::int64_t, std::string>, bool> file_cache;

 private:
  const SharedState& state_;
  DiagnosticLines& out_;
  std::function<void()> replace2hangul_;
};

// The auto-mode check box, `check_box1`. GUI thread only.
class check_dog {
 public:
  // Makes the box (disabled, unticked, command `swich_dog`) and its
  // handler. The Tcl command swich_dog is the owner's to register.
  check_dog(TkInterp& tk, SharedState& state, DiagnosticLines& out, DiagnosticLines& err,
            std::function<void()> replace2hangul);
  check_dog(const check_dog&) = delete;
  check_dog& operator=(const check_dog&) = delete;
  // Stops the watcher and waits for its thread.
  ~check_dog();

  // The box's command. Ticked: "auto mode: on", var_check on, a new watcher
  // on target_dir's tree; a watch that cannot start leaves the box ticked
  // and var_check on, with a diagnostic on standard error. Unticked: "auto
  // mode: off", var_check off, the watcher stopped and joined.
  void swich_dog();

  // Stops the watcher, if one runs, and waits for its thread; for closing.
  void stop_watching();

  // The running watcher, or null.
  FileWatcher* observer() { return observer_.get(); }

 private:
  TkInterp& tk_;
  SharedState& state_;
  DiagnosticLines& out_;
  DiagnosticLines& err_;
  dog event_handler_;
  std::unique_ptr<FileWatcher> observer_;
};

}  // namespace tavelio
