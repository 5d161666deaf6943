// The program-wide values that the window writes and the conversion job,
// the speech stage and auto mode read, possibly on other threads. Every read
// sees a whole value, old or new.
#pragma once

#include <atomic>
#include <mutex>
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

// The voice choice before any radio button was clicked.
inline constexpr int kVoiceUnset = -1;
inline constexpr int kVoiceNaver = 1;
inline constexpr int kVoiceDevice = 2;

struct SharedState {
  Guarded<std::string> iniFile;      // the selected file, as the dialog gave it
  Guarded<std::string> target_dir;   // its directory part
  Guarded<std::string> target_file;  // its base name
  std::atomic<int> var_num{kVoiceUnset};  // 1: Naver engine; 2: the device's; anything else: Google engine
  std::atomic<bool> var_check{false};     // auto mode is on
  std::atomic<Trigger> var_btn1{Trigger::play};
  std::atomic<bool> checkON_2{false};     // change-only mode is on
};

}  // namespace tavelio
