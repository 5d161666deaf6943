// Writes every picture of an .ico file as the PNG icons of a desktop icon
// theme: DIR/NxN/apps/NAME.png for each size N. The desktop's launcher
// reads PNG, not .ico; the package installs DIR as the hicolor theme's.
//
//   icon_pngs ICON DIR NAME
//
// PNG entries are written as they are stored, bitmap entries are encoded
// with libpng. The sizes in kThemeSizes that the icon lacks are made by
// scaling its largest picture down (never up). Exit status 1 with a message
// when the icon cannot be read or a file cannot be written.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "linux/icon_scaling.h"
#include "platform/ico_file.h"
#include "platform/text_file.h"

namespace {

namespace fs = std::filesystem;

// The sizes the desktop asks for, besides those the icon has: AppStream
// wants 64 and 128 pixels for a desktop application (software centres show
// the 128 one), GNOME Shell's application grid draws 96, and menus and
// panels (Xfce's, KDE's) 24.
constexpr int kThemeSizes[] = {24, 64, 96, 128};

// The bytes of a PNG entry, handed to libpng as it reads.
struct PngSource {
  const std::string& bytes;
  std::size_t at = 0;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > source->bytes.size() - source->at) png_error(png, "the PNG picture ends early");
  std::memcpy(out, source->bytes.data() + source->at, length);
  source->at += length;
}

// The pixels of a PNG entry as 8-bit RGBA, top row first. The samples are
// taken as they are stored: libpng's simplified reader would take a 16-bit
// picture without a gAMA chunk (like our 256-pixel one) for linear light
// and brighten it on the way to 8 bits. libpng reports its failures by a
// long jump back into this function.
tavelio::IcoPicture decode_png(const std::string& bytes) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw std::runtime_error("libpng cannot start");
  }
  tavelio::IcoPicture picture;
  std::vector<png_bytep> rows;
  PngSource source{bytes};
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error("cannot decode its PNG picture");
  }
  png_set_read_fn(png, &source, read_from_memory);
  png_read_info(png, info);
  // Whatever the colour type and depth, 8-bit red, green, blue and alpha.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  picture.width = static_cast<int>(png_get_image_width(png, info));
  picture.height = static_cast<int>(png_get_image_height(png, info));
  const std::size_t stride = static_cast<std::size_t>(picture.width) * 4;
  if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row size");
  picture.rgba.resize(stride * static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) rows.push_back(picture.rgba.data() + stride * static_cast<std::size_t>(y));
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return picture;
}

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

// The icon's pictures, then the theme's sizes it lacks, scaled down from its
// largest picture.
void write_theme(const std::string& icon, const fs::path& theme, const std::string& name) {
  const std::string bytes = tavelio::read_ico_file(icon);
  std::vector<int> written;
  for (const tavelio::IcoPicture& picture : tavelio::ico_pictures(bytes)) {
    write_picture(theme, name, picture);
    if (picture.width == picture.height) written.push_back(picture.width);
  }
  tavelio::IcoPicture largest = tavelio::best_ico_picture(bytes);
  if (!largest.png.empty()) largest = decode_png(largest.png);
  for (const int size : kThemeSizes) {
    if (std::find(written.begin(), written.end(), size) != written.end()) continue;
    if (size > largest.width || size > largest.height) continue;
    tavelio::IcoPicture scaled;
    scaled.width = scaled.height = size;
    scaled.rgba = tavelio::scale_down_rgba(largest.rgba, largest.width, largest.height, size, size);
    write_picture(theme, name, scaled);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: icon_pngs ICON DIR NAME\n", stderr);
    return 2;
  }
  try {
    write_theme(argv[1], argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "icon_pngs: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
