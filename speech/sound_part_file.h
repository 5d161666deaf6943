// A sound written beside its target under a name of its own
// (".sound.mp3.partN" for sound.mp3), which replaces the target by rename
// only once it is whole. Whoever reads the target meanwhile (a pad being
// registered during a job) sees the earlier sound or the new one, never a
// part of it, and a write that fails (a full disk) leaves the earlier one.
//
// Only a regular file (or nothing) is ever replaced. A symbolic link is
// followed to the file it names, which is replaced as above. A FIFO, a
// device or a socket is written into once the sound is whole, from a part
// file in the system's temporary folder (no atomicity there: it is a
// stream). A directory is an error.
//
// One writer, one thread.
#pragma once

#include <filesystem>
#include <fstream>
#include <string_view>

namespace tavelio {

class SoundPartFile {
 public:
  // Creates the part file, empty. Throws FileError, also when `target` is
  // a directory or a loop of links.
  explicit SoundPartFile(std::filesystem::path target);
  SoundPartFile(const SoundPartFile&) = delete;
  SoundPartFile& operator=(const SoundPartFile&) = delete;
  // Removes the part file unless it replaced the target.
  ~SoundPartFile();

  const std::filesystem::path& path() const { return part_; }

  // Appends `bytes` to the part file. Throws FileError. (A writer that
  // opens path() itself writes there instead and never calls this.)
  void append(std::string_view bytes);
  // Renames the part file over the target, after appending ended cleanly
  // (or copies it into a target that is no regular file). Throws FileError;
  // a regular target stays as it was then.
  void commit();

  // Removes the target when it is a regular file (the sound is gone after
  // a failed service, as its client leaves it); a FIFO or a device stays.
  // Never fails.
  void discard_target();

  // Removes part files left beside `target` by a writer that was killed
  // (".NAME.partN", and ".NAME.tmpN" of an atomic write). Only for a caller
  // that knows no other writer of `target` runs: a job holding the lock.
  // Never fails.
  static void remove_stale(const std::filesystem::path& target);

 private:
  void stream_into_target();

  std::filesystem::path target_;  // links followed
  bool streamed_;                  // target_ is a FIFO, a device or a socket
  std::filesystem::path part_;
  std::ofstream out_;
  bool committed_ = false;
};

}  // namespace tavelio
