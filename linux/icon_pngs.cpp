// Writes every picture of an .ico file as the PNG icons of a desktop icon
// theme: DIR/NxN/apps/NAME.png for each size N. The desktop's launcher
// reads PNG, not .ico; the package installs DIR as the hicolor theme's.
//
//   icon_pngs ICON DIR NAME
//
// PNG entries are written as they are stored, bitmap entries are encoded
// with libpng. Exit status 1 with a message when the icon cannot be read or
// a file cannot be written.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/ico_file.h"
#include "platform/text_file.h"

namespace {

namespace fs = std::filesystem;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The pixels as an 8-bit RGBA PNG. libpng reports its failures by a long
// jump back into this function.
void write_png(const fs::path& path, const tavelio::IcoPicture& picture) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error("cannot write " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng cannot start");
  }
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng cannot write " + path.string());
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y)
    png_write_row(png, picture.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0) throw std::runtime_error("cannot write " + path.string());
}

void write_picture(const fs::path& theme, const std::string& name, const tavelio::IcoPicture& picture) {
  const std::string size = std::to_string(picture.width) + "x" + std::to_string(picture.height);
  const fs::path dir = theme / size / "apps";
  fs::create_directories(dir);
  const fs::path path = dir / (name + ".png");
  if (picture.png.empty())
    write_png(path, picture);
  else
    tavelio::write_file_atomic(path, picture.png);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: icon_pngs ICON DIR NAME\n", stderr);
    return 2;
  }
  try {
    for (const tavelio::IcoPicture& picture : tavelio::ico_pictures(tavelio::read_ico_file(argv[1])))
      write_picture(argv[2], argv[3], picture);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "icon_pngs: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
