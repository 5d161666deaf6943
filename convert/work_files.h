// The program's own files: the working files and save/ in one directory
// (the application directory, or the user's data directory for an installed
// program: platform/data_directories.h), the caches in another.
#pragma once

#include <filesystem>
#include <string>

namespace tavelio {

struct WorkFiles {
  // Everything in the application directory `dir`, as the program keeps it
  // when run from there.
  explicit WorkFiles(std::filesystem::path dir)
      : app_dir(dir), cache_dir(dir / "cache"), icon_file(dir / "icon.ico") {}
  // The working files and save/ in `data`, the caches in `cache`, the icon
  // at `icon`; `beside_program` tells whether `data` is the program's own
  // directory.
  WorkFiles(std::filesystem::path data, std::filesystem::path cache, std::filesystem::path icon, bool beside_program)
      : app_dir(std::move(data)), cache_dir(std::move(cache)), icon_file(std::move(icon)), beside_program(beside_program) {}

  std::filesystem::path app_dir;    // the working files, tavelio.lock and save/
  std::filesystem::path cache_dir;  // the caches
  std::filesystem::path icon_file;
  bool beside_program = true;

  std::filesystem::path icon() const { return icon_file; }
  std::filesystem::path replace_txt() const { return app_dir / "replace.txt"; }
  std::filesystem::path replace2_txt() const { return app_dir / "replace2.txt"; }
  std::filesystem::path before_text_txt() const { return app_dir / "before_text.txt"; }
  std::filesystem::path diff_text_txt() const { return app_dir / "diff_text.txt"; }
  std::filesystem::path save_dir() const { return app_dir / "save"; }
  std::filesystem::path hiragana_docx() const { return save_dir() / "hiragana.docx"; }
  std::filesystem::path hangul_docx() const { return save_dir() / "hangul.docx"; }
  std::filesystem::path sound_mp3() const { return save_dir() / "sound.mp3"; }
  // The speech part cache: answers of the speech services, kept across runs.
  std::filesystem::path speech_cache_dir() const { return cache_dir / "speech"; }
  // "./save/N.mp3", as the pads name their files in diagnostics.
  static std::string pad_relative(int n) { return "./save/" + std::to_string(n) + ".mp3"; }
  std::filesystem::path pad_mp3(int n) const { return save_dir() / (std::to_string(n) + ".mp3"); }
};

}  // namespace tavelio
