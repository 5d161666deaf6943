#include <tcl.h>
#include <tk.h>

#include <cstdio>

#include "app/tavelio_app.h"
#include "platform/ico_file.h"
#include "platform/path_text.h"
#include "platform/text_file.h"

namespace tavelio {
namespace {

constexpr const char* kIconImage = "tavelio_icon";

// Tk's photo reads PNG from base64 text.
std::string base64(const std::string& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) | (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += two ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

void make_photo(TkInterp& tk, const IcoPicture& picture) {
  if (!picture.png.empty()) {
    tk.call({"image", "create", "photo", kIconImage, "-format", "png", "-data", base64(picture.png)});
    return;
  }
  tk.call({"image", "create", "photo", kIconImage, "-width", std::to_string(picture.width), "-height",
           std::to_string(picture.height)});
  Tk_PhotoHandle photo = Tk_FindPhoto(tk.raw(), kIconImage);
  Tk_PhotoImageBlock block;
  block.pixelPtr = const_cast<unsigned char*>(picture.rgba.data());
  block.width = picture.width;
  block.height = picture.height;
  block.pitch = picture.width * 4;
  block.pixelSize = 4;
  block.offset[0] = 0;
  block.offset[1] = 1;
  block.offset[2] = 2;
  block.offset[3] = 3;
  if (Tk_PhotoPutBlock(tk.raw(), photo, &block, 0, 0, picture.width, picture.height, TK_PHOTO_COMPOSITE_SET) != TCL_OK)
    throw TkError(Tcl_GetStringResult(tk.raw()));
}

}  // namespace

bool set_window_icon(TkInterp& tk, const std::filesystem::path& ico) {
  try {
    make_photo(tk, best_ico_picture(read_file_bytes(ico)));
    tk.call({"wm", "iconphoto", ".", "-default", kIconImage});
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "starting without a window icon: %s: %s\n", utf8_from_path(ico).c_str(), e.what());
    return false;
  }
}

}  // namespace tavelio
