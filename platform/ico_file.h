// Windows icon files (.ico): their pictures as PNG bytes or as RGBA pixels,
// for toolkits and desktops that cannot read .ico themselves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavelio {

class IcoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most bytes an icon file may hold. Ours holds about 50 KB with every
// size up to 256 pixels; a larger file is refused before it is read, so
// that a damaged or foreign one costs start-up neither memory nor time.
inline constexpr std::size_t kMaxIcoFileBytes = 1 << 20;

// The bytes of the icon file at `path`. Throws IcoError naming the bound
// when the file holds more than kMaxIcoFileBytes (known from its size, and
// checked again while reading in case it grows), FileError when it is
// missing, unreadable or not a regular file.
std::string read_ico_file(const std::filesystem::path& path);

struct IcoPicture {
  int width = 0;
  int height = 0;
  std::string png;                 // the entry as stored, when it is a PNG
  std::vector<std::uint8_t> rgba;  // otherwise: decoded pixels, top row first
};

// The largest picture of the icon in `bytes` (ties: the deepest colours).
// Throws IcoError for anything that is not a readable icon.
IcoPicture best_ico_picture(const std::string& bytes);

// Every picture of the icon in `bytes`, in the order of its directory
// (entries that lie outside the file are left out). Throws IcoError for
// anything that is not a readable icon, or when one of its pictures is not.
std::vector<IcoPicture> ico_pictures(const std::string& bytes);

}  // namespace tavelio
