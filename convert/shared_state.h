// The program-wide values that the window writes and the conversion job,
// the speech stage and auto mode read, possibly on other threads. Every read
// sees a whole value, old or new.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace tavelio {

// A value read and written whole under a small lock.
template <typename T>
class Guarded {
 public:
  explicit Guarded(T initial = T{}) : value_(std::move(initial)) {}
  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

 private:
  mutable std::mutex mutex_;
  T value_;
};

// "play" when auto mode started the job, "stop" otherwise.
enum class Trigger { play, stop };

// The voices the speech stage speaks with: the two online services and the
// voice on the device. Named here, with the state that holds the choice,
// so that the engines (speech/speech_engine.h) take this same type.
enum class Voice { google, naver, device };

struct SharedState {
  Guarded<std::string> iniFile;      // the selected file, as the dialog gave it
  Guarded<std::string> target_dir;   // its directory part
  Guarded<std::string> target_file;  // its base name
  // The voice radio buttons' choice, mapped from their Tk variable by the
  // window. Empty until one is clicked; the speech stage then speaks with
  // Google, as the "男" it shows selected does.
  std::atomic<std::optional<Voice>> var_num{};
  std::atomic<bool> var_check{false};     // auto mode is on
  std::atomic<Trigger> var_btn1{Trigger::play};
  std::atomic<bool> checkON_2{false};     // change-only mode is on
};

}  // namespace tavelio
