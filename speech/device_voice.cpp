#include "speech/device_voice.h"

#include <espeak-ng/espeak_ng.h>

#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/environment.h"
#include "platform/narrow_file_name.h"
#include "platform/path_text.h"
#include "platform/shared_library.h"
#include "speech/mp3_encoder.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tavelio {
namespace {

// The library's file as the system loads it; the build names it
// (speech/CMakeLists.txt), since it differs between systems.
constexpr const char* kLibraryName = TAVELIO_ESPEAK_NG_LIBRARY;

// espeak-ng opens its data files by char* names (on Windows in the ANSI
// code page: platform/narrow_file_name.h) and keeps the folder's name in a
// buffer of 160 bytes (230 on Windows), cutting a longer one short.
constexpr std::size_t kDataFolderNameBytes = 159;

// Audio handed to the callback at a time, in milliseconds: how far a stop
// request can lag behind.
constexpr int kPieceMilliseconds = 100;

// espeak-ng keeps what it sets up in its static variables, and its
// Terminate frees not all of it: the audio object it makes (libpcaudio's)
// whatever the output mode, some 100 bytes, goes with the library when it
// is unloaded. LeakSanitizer then sees a block that nothing points to, made
// by a library it can no longer name, so no suppression (tests/sanitizers/)
// can match it: the set-up's allocations are marked as no leak here instead
// (ours in that time are paths and messages, freed by their owners).
#if defined(__SANITIZE_ADDRESS__)
using LibraryAllocations = __lsan::ScopedDisabler;
#else
struct LibraryAllocations {};
#endif

}  // namespace

// The process-wide lock: a flag under a mutex, waited for on a condition
// that a stop request also ends (a timed mutex would do, but ThreadSanitizer
// does not see the clock-based lock that libstdc++ makes of it).
class DeviceVoice::Turn {
 public:
  explicit Turn(const std::stop_token& stop) {
    std::unique_lock lock(mutex());
    if (!freed().wait(lock, stop, [] { return !busy(); }))
      throw DeviceVoiceError("device voice: stopped while waiting for another speech to end", true);
    busy() = true;
  }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;
  ~Turn() {
    {
      std::lock_guard lock(mutex());
      busy() = false;
    }
    freed().notify_one();
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::condition_variable_any& freed() {
    static std::condition_variable_any c;
    return c;
  }
  static bool& busy() {
    static bool b = false;
    return b;
  }
};

struct DeviceVoice::Library {
  // The turn first: it ends last, after the library has gone.
  Turn turn;
  SharedLibrary library{kLibraryName};
  decltype(&::espeak_ng_InitializePath) initialize_path;
  decltype(&::espeak_ng_Initialize) initialize;
  decltype(&::espeak_ng_InitializeOutput) initialize_output;
  decltype(&::espeak_ng_GetStatusCodeMessage) status_message;
  decltype(&::espeak_ng_ClearErrorContext) clear_error_context;
  decltype(&::espeak_ng_SetVoiceByName) set_voice;
  decltype(&::espeak_ng_GetSampleRate) get_sample_rate;
  decltype(&::espeak_SetSynthCallback) set_synth_callback;
  decltype(&::espeak_ng_Synthesize) synthesize;
  decltype(&::espeak_ng_Terminate) terminate;
  bool initialized = false;

  explicit Library(const std::stop_token& stop) : turn(stop) {
    library.resolve(initialize_path, "espeak_ng_InitializePath");
    library.resolve(initialize, "espeak_ng_Initialize");
    library.resolve(initialize_output, "espeak_ng_InitializeOutput");
    library.resolve(status_message, "espeak_ng_GetStatusCodeMessage");
    library.resolve(clear_error_context, "espeak_ng_ClearErrorContext");
    library.resolve(set_voice, "espeak_ng_SetVoiceByName");
    library.resolve(get_sample_rate, "espeak_ng_GetSampleRate");
    library.resolve(set_synth_callback, "espeak_SetSynthCallback");
    library.resolve(synthesize, "espeak_ng_Synthesize");
    library.resolve(terminate, "espeak_ng_Terminate");
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  // What the library allocated goes before the library does: it would stay
  // in the process, lost, once its code is unmapped.
  ~Library() {
    if (initialized) terminate();
  }

  std::string message(espeak_ng_STATUS status) const {
    char text[512] = {};
    status_message(status, text, sizeof text);
    return text;
  }
  void check(espeak_ng_STATUS status, const std::string& what) const {
    if (status != ENS_OK) throw DeviceVoiceError("device voice: " + what + ": " + message(status));
  }

  std::filesystem::path data_folder() const {
    if (const std::optional<std::string> named = environment_variable("TAVELIO_ESPEAK_DATA")) return path_from_utf8(*named);
    return library.file().parent_path() / "espeak-ng-data";
  }

  void set_up() {
    [[maybe_unused]] const LibraryAllocations not_leaks;
    const std::filesystem::path data = data_folder();
    // Given a folder that is not there, the library would quietly look in
    // its own places instead.
    std::error_code ec;
    if (!std::filesystem::is_directory(data, ec))
      throw DeviceVoiceError("device voice: its data folder " + utf8_from_path(data) + " is missing");
    const std::optional<std::string> name = narrow_file_name(data, kDataFolderNameBytes);
    if (!name)
      throw DeviceVoiceError("device voice: espeak-ng cannot open its data folder " + utf8_from_path(data) +
                             ": it has no name in the system's code page of at most " +
                             std::to_string(kDataFolderNameBytes) + " bytes");
    initialize_path(name->c_str());
    espeak_ng_ERROR_CONTEXT context = nullptr;
    const espeak_ng_STATUS status = initialize(&context);
    clear_error_context(&context);
    check(status, "cannot read the voice data in " + utf8_from_path(data));
    initialized = true;
    // Synchronous: the samples come to the callback on the caller's thread,
    // and the library starts no thread and opens no sound device.
    check(initialize_output(ENOUTPUT_MODE_SYNCHRONOUS, kPieceMilliseconds, nullptr), "cannot set up its output");
    check(set_voice("ko"), "no Korean voice in " + utf8_from_path(data));
  }
};

namespace {

// What one speak() call shares with the callback, through the user data
// that the library hands back with every piece.
struct Speaking {
  const SampleSink& sink;
  const std::stop_token& stop;
  std::exception_ptr failure;
};

// Returns 1 to end the synthesis. No exception may cross into the library.
int on_samples(short* samples, int count, espeak_EVENT* events) {
  Speaking* speaking = events != nullptr ? static_cast<Speaking*>(events->user_data) : nullptr;
  if (speaking == nullptr) return 1;
  if (speaking->stop.stop_requested()) return 1;
  if (samples == nullptr || count <= 0) return 0;
  try {
    speaking->sink(std::span<const std::int16_t>(samples, static_cast<std::size_t>(count)));
  } catch (...) {
    speaking->failure = std::current_exception();
    return 1;
  }
  return 0;
}

}  // namespace

DeviceVoice::DeviceVoice(std::stop_token stop) : stop_(std::move(stop)) {
  try {
    library_ = std::make_unique<Library>(stop_);
  } catch (const SharedLibraryError& e) {
    throw DeviceVoiceError(std::string("device voice: ") + e.what());
  }
  library_->set_up();
  library_->set_synth_callback(on_samples);
}

DeviceVoice::~DeviceVoice() = default;

int DeviceVoice::sample_rate() const { return library_->get_sample_rate(); }

void DeviceVoice::speak(const std::string& text, const SampleSink& sink) {
  if (stop_.stop_requested()) throw DeviceVoiceError("device voice: stopped", true);
  Speaking speaking{sink, stop_, nullptr};
  const espeak_ng_STATUS status = library_->synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                                       espeakCHARS_UTF8 | espeakENDPAUSE, nullptr, &speaking);
  if (speaking.failure) std::rethrow_exception(speaking.failure);
  if (stop_.stop_requested()) throw DeviceVoiceError("device voice: stopped", true);
  library_->check(status, "cannot speak the text");
}

std::string device_mp3_segment(const std::string& part, std::stop_token stop, const SampleSink& tap) {
  DeviceVoice voice(std::move(stop));
  Mp3Encoder encoder(voice.sample_rate());
  std::string mp3;
  voice.speak(part, [&](std::span<const std::int16_t> samples) {
    if (tap) tap(samples);
    encoder.encode(samples, mp3);
  });
  encoder.finish(mp3);
  return mp3;
}

}  // namespace tavelio
