// A cache of speech answers on disk: the MP3 bytes of one text part, keyed
// by everything that decides them (the engine, the service address, the
// voice, the speed and the part's exact text; callers fold all of it into
// the key, for example the request's URL).
//
// One file per entry in the cache directory, written atomically and holding
// its own key, length and checksum: an entry that is damaged, truncated or
// belongs to another key is a miss (and is removed), never a wrong answer.
// The directory is kept under a size cap by dropping the least recently
// used entries (a hit counts as a use). Nothing here ever fails a caller:
// a cache that cannot be read or written simply misses.
//
// Only regular files of an entry's name and shape are read, counted,
// trimmed or cleared, and links are never followed: an entry that is a
// link is a miss (the link is removed, not what it names), and a directory
// that is itself a link is no cache at all. An entry is never larger than
// the largest body stored, so a huge file in its place is never read.
//
// Any thread; entries are whole files, so processes may share a directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <unordered_set>

#include "platform/https_client.h"

namespace tavelio {

class SpeechPartCache {
 public:
  static constexpr std::uintmax_t kDefaultCapBytes = 64u << 20;
  // The largest body stored: the largest answer the speech clients accept.
  static constexpr std::size_t kDefaultMaxBodyBytes = kHttpsMaxBodyBytes;

  explicit SpeechPartCache(std::filesystem::path dir, std::uintmax_t cap_bytes = kDefaultCapBytes,
                           std::size_t max_body_bytes = kDefaultMaxBodyBytes)
      : dir_(std::move(dir)), cap_(cap_bytes), max_body_(max_body_bytes) {}

  // The names of the entries there now (regular files of an entry's name,
  // from one listing of the directory; none when the directory is not the
  // cache's own). A caller about to look up many keys asks once and tests
  // each key's entry_name() against it, in place of one look per key.
  std::unordered_set<std::string> entry_names() const;
  // The file name of `key`'s entry.
  static std::string entry_name(const std::string& key);
  // The bytes stored for `key`, or nothing.
  std::optional<std::string> find(const std::string& key) const;
  // Stores `body` for `key`, replacing an earlier entry; a body larger than
  // the largest stored is not.
  void store(const std::string& key, std::string_view body) const;
  // Drops the least recently used entries until the cache fits its cap.
  void trim() const;

  struct Usage {
    std::uintmax_t bytes = 0;
    std::size_t entries = 0;
  };
  Usage usage() const;
  // Removes every entry. Returns, for each entry that stayed, a line
  // "cannot remove PATH: REASON"; empty when all went.
  std::vector<std::string> clear() const;

  const std::filesystem::path& dir() const { return dir_; }

  // False when the environment variable TAVELIO_SPEECH_CACHE is "off".
  static bool enabled();

 private:
  std::filesystem::path entry_path(const std::string& key) const;
  std::size_t max_entry_bytes(const std::string& key) const;

  std::filesystem::path dir_;
  std::uintmax_t cap_;
  std::size_t max_body_;
};

}  // namespace tavelio
