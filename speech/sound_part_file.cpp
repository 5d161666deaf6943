#include "speech/sound_part_file.h"

#include <fstream>
#include <random>
#include <system_error>

#include "platform/path_text.h"
#include "platform/text_file.h"

namespace tavelio {
namespace fs = std::filesystem;
namespace {

std::string hidden_name(const fs::path& target, std::string_view kind) {
  std::string name(1, '.');
  name += utf8_from_path(target.filename());
  name += '.';
  name += kind;
  return name;
}

// `target` with every link in its place followed (not the links in its
// folders' names, which rename follows anyway).
fs::path followed(fs::path target) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(target, ec))) return target;
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) throw FileError("cannot read the link " + utf8_from_path(target) + ": " + ec.message());
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  throw FileError("cannot write " + utf8_from_path(target) + ": too many levels of symbolic links");
}

// Whether `target` (links followed) is something to stream into rather
// than replace; throws for a directory.
bool is_stream(const fs::path& target) {
  std::error_code ec;
  const fs::file_status st = fs::status(target, ec);
  if (fs::is_directory(st)) throw FileError("cannot write the sound to " + utf8_from_path(target) + ": it is a directory");
  return fs::exists(st) && !fs::is_regular_file(st);
}

fs::path make_part_file(const fs::path& target, bool streamed) {
  std::error_code ec;
  const fs::path dir = streamed ? fs::temp_directory_path(ec) : target.parent_path();
  if (ec) throw FileError("cannot find a temporary folder for " + utf8_from_path(target) + ": " + ec.message());
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path part = dir / path_from_utf8(hidden_name(target, "part") + std::to_string(rd()));
    if (create_file_if_absent(part)) return part;
  }
  throw FileError("cannot create a file beside " + utf8_from_path(target) + ": every name tried is taken");
}

// "PREFIX" followed by one or more decimal digits and nothing else.
bool numbered(const std::string& name, const std::string& prefix) {
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return false;
  return name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

}  // namespace

SoundPartFile::SoundPartFile(fs::path target)
    : target_(followed(std::move(target))), streamed_(is_stream(target_)), part_(make_part_file(target_, streamed_)) {}

SoundPartFile::~SoundPartFile() {
  if (committed_) return;
  out_.close();
  std::error_code ignored;
  fs::remove(part_, ignored);
}

void SoundPartFile::append(std::string_view bytes) {
  // Opened at the first append, so that a writer of its own (which opens
  // path() itself) never shares the file with this one.
  if (!out_.is_open()) {
    out_.open(part_, std::ios::binary | std::ios::trunc);
    if (!out_) throw FileError("cannot open " + utf8_from_path(part_) + " for writing");
  }
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out_.flush();  // on disk now, not held back in the stream's buffer
  if (!out_) throw FileError("cannot write the sound to " + utf8_from_path(part_));
}

void SoundPartFile::commit() {
  if (out_.is_open()) out_.close();  // flushes: a full disk shows here
  if (out_.fail()) throw FileError("cannot write the sound to " + utf8_from_path(part_));
  if (streamed_) return stream_into_target();
  std::error_code ec;
  fs::rename(part_, target_, ec);
  if (ec) throw FileError("cannot replace " + utf8_from_path(target_) + ": " + ec.message());
  committed_ = true;
}

// The part file stays, for the destructor to remove.
void SoundPartFile::stream_into_target() {
  std::ifstream in(part_, std::ios::binary);
  std::ofstream out(target_, std::ios::binary);  // a FIFO waits here for its reader
  if (!in || !out) throw FileError("cannot open " + utf8_from_path(target_) + " for writing");
  out << in.rdbuf();
  out.close();
  if (!out) throw FileError("cannot write the sound to " + utf8_from_path(target_));
}

void SoundPartFile::discard_target() {
  std::error_code ec;
  if (fs::is_regular_file(fs::symlink_status(target_, ec))) fs::remove(target_, ec);
}

void SoundPartFile::remove_stale(const fs::path& target) {
  const std::string part = hidden_name(target, "part"), tmp = hidden_name(target, "tmp");
  std::error_code ec;
  for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = utf8_from_path(it->path().filename());
    if (!numbered(name, part) && !numbered(name, tmp)) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);  // a link goes itself; what it names stays
  }
}

}  // namespace tavelio
