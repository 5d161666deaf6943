// The on-device Korean voice: espeak-ng's "ko" voice, speaking into 16-bit
// mono samples, and the MP3 segments the engine is made of.
//
// espeak-ng keeps all its state in process-wide variables: one synthesis at
// a time in the whole process, whichever job, window or command asks. Its
// synthesis state also carries over from one text to the next (the same
// text spoken twice in one process gives different samples), so every
// DeviceVoice opens a fresh copy of the library and closes it at its end:
// each speech starts from the library's first state, and the same text
// always gives the same samples. Both rules hold through one process-wide
// lock, taken by the DeviceVoice for its whole life.
//
// The library is opened by name (platform/shared_library.h), and its voice
// data is the folder "espeak-ng-data" beside the file it was loaded from,
// where Debian's espeak-ng-data puts it next to libespeak-ng.so.1 and where
// a package puts it next to the library it carries; TAVELIO_ESPEAK_DATA,
// when set, names another folder. Nothing of the library's own (a path
// compiled in, $HOME/espeak-ng-data, ESPEAK_DATA_PATH) is looked at. The
// library opens its files by char* names, which Windows reads in the ANSI
// code page: the folder is handed to it by a name that such calls open
// (platform/narrow_file_name.h), so that a folder under a Japanese user
// name works on any Windows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>


namespace tavelio {

// The voice could not be set up or failed while speaking; or it was stopped
// (stopped() then tells).
class DeviceVoiceError : public std::runtime_error {
 public:
  explicit DeviceVoiceError(const std::string& what, bool stopped = false) : std::runtime_error(what), stopped_(stopped) {}
  bool stopped() const { return stopped_; }

 private:
  bool stopped_;
};

// Handed each piece of samples as it is spoken, in order.
using SampleSink = std::function<void(std::span<const std::int16_t>)>;

class DeviceVoice {
 public:
  // Waits for the process-wide lock (or until `stop` is requested), then
  // opens the library and sets up the Korean voice. Throws DeviceVoiceError:
  // stopped while waiting, the library or its data missing, no Korean voice.
  explicit DeviceVoice(std::stop_token stop);
  DeviceVoice(const DeviceVoice&) = delete;
  DeviceVoice& operator=(const DeviceVoice&) = delete;
  // Closes the library and releases the lock.
  ~DeviceVoice();

  // Samples per second of what speak() gives (22050 with Debian's data).
  int sample_rate() const;

  // Speaks `text` (UTF-8, read as plain text, no markup) with a sentence
  // pause at its end, handing the samples to `sink` in pieces of about a
  // tenth of a second. Throws DeviceVoiceError when the synthesis fails or
  // `stop` is requested (checked at every piece), and whatever `sink`
  // throws; the synthesis ends there either way.
  void speak(const std::string& text, const SampleSink& sink);

  class Turn;      // the process-wide lock
  struct Library;  // the opened library's functions; device_voice.cpp only

 private:
  std::stop_token stop_;
  std::unique_ptr<Library> library_;
};

// `part` spoken by a DeviceVoice of its own (so from the library's first
// state, whatever was spoken before) and encoded alone (mp3_encoder.h): MPEG
// frames from start to end, which any other segment may follow or precede
// in a file. The same part always gives the same bytes. `tap`, when given,
// also sees the samples as they are encoded. Throws as DeviceVoice does, and
// Mp3EncoderError.
std::string device_mp3_segment(const std::string& part, std::stop_token stop, const SampleSink& tap = {});

}  // namespace tavelio
