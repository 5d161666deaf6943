#include "speech/speech_part_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/path_text.h"
#include "platform/text_file.h"

namespace tavelio {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kMagic = "TAVELIO-SPEECH-PART 1\n";
constexpr std::string_view kSuffix = ".part";

// FNV-1a, 64 bits, from a chosen start: two starts make the 128-bit file
// names, one the body's checksum. Not for secrets; entries carry their key.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325ULL) {
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string entry_bytes(const std::string& key, std::string_view body) {
  std::string out(kMagic);
  out += std::to_string(key.size()) + "\n" + key;
  out += std::to_string(body.size()) + "\n" + hex(fnv1a(body)) + "\n";
  out += body;
  return out;
}

// Reads a decimal number ended by a line feed at `pos`.
std::optional<std::size_t> read_number(std::string_view bytes, std::size_t& pos) {
  const std::size_t end = bytes.find('\n', pos);
  if (end == std::string_view::npos || end == pos || end - pos > 12) return std::nullopt;
  std::size_t value = 0;
  for (std::size_t i = pos; i < end; ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(bytes[i] - '0');
  }
  pos = end + 1;
  return value;
}

// The body of a well-formed entry for `key`, or nothing.
std::optional<std::string> parse_entry(std::string_view bytes, const std::string& key) {
  if (!bytes.starts_with(kMagic)) return std::nullopt;
  std::size_t pos = kMagic.size();
  const auto key_size = read_number(bytes, pos);
  if (!key_size || bytes.substr(pos, *key_size) != key) return std::nullopt;
  pos += *key_size;
  const auto body_size = read_number(bytes, pos);
  if (!body_size || pos + 17 > bytes.size()) return std::nullopt;
  const std::string_view checksum = bytes.substr(pos, 16);
  pos += 17;
  const std::string_view body = bytes.substr(pos);
  if (body.size() != *body_size || checksum != hex(fnv1a(body))) return std::nullopt;
  return std::string(body);
}

struct Entry {
  fs::path path;
  fs::file_time_type used;
  std::uintmax_t size;
};

// An entry's name: 32 lower-case hexadecimal digits and ".part".
bool entry_shaped(const fs::path& name) {
  const std::string text = name.string();
  if (text.size() != 32 + kSuffix.size() || !text.ends_with(kSuffix)) return false;
  return text.find_first_not_of("0123456789abcdef") == 32;
}

// The cache's directory itself, not a link to somewhere else: a link in its
// place would let clearing and trimming remove another folder's files.
bool own_directory(const fs::path& dir) {
  std::error_code ec;
  return fs::symlink_status(dir, ec).type() == fs::file_type::directory;
}

// The cache's entries: regular files of an entry's shape, links never
// followed (a link to a large file elsewhere would count its size).
std::vector<Entry> entries_of(const fs::path& dir) {
  std::vector<Entry> entries;
  if (!own_directory(dir)) return entries;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!entry_shaped(it->path().filename())) continue;
    std::error_code stat_ec;
    if (!it->is_regular_file(stat_ec) || it->is_symlink(stat_ec)) continue;
    const auto size = it->file_size(stat_ec);
    const auto used = it->last_write_time(stat_ec);
    if (!stat_ec) entries.push_back({it->path(), used, size});
  }
  return entries;
}

}  // namespace

bool SpeechPartCache::enabled() {
  const char* setting = std::getenv("TAVELIO_SPEECH_CACHE");
  return setting == nullptr || std::string_view(setting) != "off";
}

std::string SpeechPartCache::entry_name(const std::string& key) {
  return hex(fnv1a(key)) + hex(fnv1a(key, 0x84222325cbf29ce4ULL)) + std::string(kSuffix);
}

fs::path SpeechPartCache::entry_path(const std::string& key) const { return dir_ / entry_name(key); }

std::unordered_set<std::string> SpeechPartCache::entry_names() const {
  std::unordered_set<std::string> names;
  if (!own_directory(dir_)) return names;
  std::error_code ec;
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // The entry's type comes with the listing: no look at each file.
    std::error_code type_ec;
    if (entry_shaped(name) && it->symlink_status(type_ec).type() == fs::file_type::regular) names.insert(std::move(name));
  }
  return names;
}

std::size_t SpeechPartCache::max_entry_bytes(const std::string& key) const {
  return kMagic.size() + 2 * 21 + key.size() + 17 + max_body_;
}

std::optional<std::string> SpeechPartCache::find(const std::string& key) const {
  if (!own_directory(dir_)) return std::nullopt;
  const fs::path path = entry_path(key);
  std::error_code ec;
  std::optional<std::string> body;
  try {
    // Larger than any answer stored: not an entry, and never read whole.
    if (const auto bytes = read_own_file_up_to(path, max_entry_bytes(key))) body = parse_entry(*bytes, key);
    if (body && body->size() > max_body_) body.reset();
  } catch (const FileError&) {
    // Only what is there and is no regular file of its own goes below: a
    // missing entry, or one that cannot be read, is simply a miss.
    const fs::file_type type = fs::symlink_status(path, ec).type();
    if (ec || type == fs::file_type::not_found || type == fs::file_type::regular) return std::nullopt;
  }
  if (!body) {
    // Damaged, another key's, too large, or not a file at all (a link goes
    // itself, what it names stays): fetch it again.
    fs::remove(path, ec);
    return std::nullopt;
  }
  fs::last_write_time(path, fs::file_time_type::clock::now(), ec);  // used now
  return body;
}

void SpeechPartCache::store(const std::string& key, std::string_view body) const {
  if (body.size() > max_body_) return;
  try {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (!own_directory(dir_)) return;
    // Not flushed: a torn entry fails its checksum and is fetched again,
    // and a flush would cost more than the part's whole lookup.
    write_file_replacing(entry_path(key), entry_bytes(key, body));
    // A new file's time comes from the kernel's coarse clock, which lags the
    // clock a hit marks its use with by up to a few milliseconds: an entry
    // stored just now would seem older than one used just before it.
    fs::last_write_time(entry_path(key), fs::file_time_type::clock::now(), ec);
  } catch (const std::exception&) {
    // A full disk or a read-only directory: the part is simply not cached.
  }
}

void SpeechPartCache::trim() const {
  std::vector<Entry> entries = entries_of(dir_);
  std::uintmax_t total = 0;
  for (const Entry& e : entries) total += e.size;
  if (total <= cap_) return;
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
  std::error_code ec;
  for (const Entry& e : entries) {
    if (total <= cap_) break;
    if (fs::remove(e.path, ec)) total -= e.size;
  }
}

SpeechPartCache::Usage SpeechPartCache::usage() const {
  Usage usage;
  for (const Entry& e : entries_of(dir_)) {
    usage.bytes += e.size;
    ++usage.entries;
  }
  return usage;
}

std::vector<std::string> SpeechPartCache::clear() const {
  std::vector<std::string> stayed;
  for (const Entry& e : entries_of(dir_)) {
    std::error_code ec;
    if (!fs::remove(e.path, ec) && ec) stayed.push_back("cannot remove " + utf8_from_path(e.path) + ": " + ec.message());
  }
  return stayed;
}

}  // namespace tavelio
