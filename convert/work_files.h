// The program's own files, all named from the application directory.
#pragma once

#include <filesystem>
#include <string>

namespace tavelio {

struct WorkFiles {
  std::filesystem::path app_dir;

  std::filesystem::path icon() const { return app_dir / "icon.ico"; }
  std::filesystem::path replace_txt() const { return app_dir / "replace.txt"; }
  std::filesystem::path replace2_txt() const { return app_dir / "replace2.txt"; }
  std::filesystem::path before_text_txt() const { return app_dir / "before_text.txt"; }
  std::filesystem::path diff_text_txt() const { return app_dir / "diff_text.txt"; }
  std::filesystem::path save_dir() const { return app_dir / "save"; }
  std::filesystem::path hiragana_docx() const { return save_dir() / "hiragana.docx"; }
  std::filesystem::path hangul_docx() const { return save_dir() / "hangul.docx"; }
  std::filesystem::path sound_mp3() const { return save_dir() / "sound.mp3"; }
  // The speech part cache: answers of the speech services, kept across runs.
  std::filesystem::path speech_cache_dir() const { return app_dir / "cache" / "speech"; }
  // "./save/N.mp3", as the pads name their files in diagnostics.
  static std::string pad_relative(int n) { return "./save/" + std::to_string(n) + ".mp3"; }
  std::filesystem::path pad_mp3(int n) const { return save_dir() / (std::to_string(n) + ".mp3"); }
};

}  // namespace tavelio
