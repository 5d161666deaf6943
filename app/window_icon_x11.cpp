#include <tcl.h>
#include <tk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/window_icon.h"
#include "platform/ico_file.h"
#include "platform/path_text.h"

namespace tavelio {
namespace {

// The photos are named tavelio_icon0, tavelio_icon1, ...
constexpr const char* kIconImage = "tavelio_icon";

// Makes the photo `name` of `picture`.
void make_photo(TkInterp& tk, const std::string& name, const IcoPicture& picture) {
  if (!picture.png.empty()) {
    // Handed over as a byte array, which Tk's photo reads as it is: no
    // base64 text in between.
    tk.set_bytes("::tavelio_png", picture.png);
    tk.eval("image create photo " + name + " -format png -data $::tavelio_png; unset ::tavelio_png");
    return;
  }
  tk.call({"image", "create", "photo", name, "-width", std::to_string(picture.width), "-height",
           std::to_string(picture.height)});
  Tk_PhotoHandle photo = Tk_FindPhoto(tk.raw(), name.c_str());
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
    // Every size the icon holds: the desktop picks the one it shows (a
    // title bar's 16 pixels, a task switcher's 48, a HiDPI dock's 256).
    std::vector<std::string> words = {"wm", "iconphoto", ".", "-default"};
    for (const IcoPicture& picture : ico_pictures(read_ico_file(ico))) {
      words.push_back(kIconImage + std::to_string(words.size() - 4));
      make_photo(tk, words.back(), picture);
    }
    if (words.size() == 4) throw IcoError("no picture");
    tk.call(words);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "starting without a window icon: %s: %s\n", utf8_from_path(ico).c_str(), e.what());
    return false;
  }
}

}  // namespace tavelio
