/*
 * Makes a private directory for a test and removes it with its contents when the object goes, and
 * reads and writes whole files. Text names pass through path_from_utf8 before they become paths.
 * Failures to make the directory or to open a file throw, while cleaning up ignores errors because
 * a destructor must not throw.
 */
#include "tests/support/temp_dir.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "platform/path_text.h"

namespace tavelio::test {

namespace fs = std::filesystem;

// As mkdtemp does, but on every system: a random name, taken only when no
// entry of that name was there.
TempDir::TempDir(std::string_view prefix) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  std::uniform_int_distribution<int> digit(0, 35);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(prefix);
    for (int i = 0; i < 8; ++i) name += kDigits[digit(random)];
    const fs::path candidate = fs::temp_directory_path() / path_from_utf8(name);
    std::error_code ec;
    // create_directory returns false for a name already taken as well as for an error, and both
    // lead to another name.
    if (!fs::create_directory(candidate, ec)) continue;
    fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, ec);
    path_ = candidate;
    return;
  }
  throw std::runtime_error("cannot make a temporary directory in " + utf8_from_path(fs::temp_directory_path()));
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken its own rights to the directory away; remove_all needs them back.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

fs::path TempDir::operator/(std::string_view name) const { return path_ / path_from_utf8(name); }

void write_bytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + utf8_from_path(path));
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + utf8_from_path(path));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tavelio::test
