// PLACEHOLDERS for the Windows build, to be deleted when the real Windows
// pieces arrive: app/windows_keys.cpp (key identity), the Windows file
// watcher (platform/file_watcher_windows.cpp) and the table-based EUC-JP
// table (convert/euc_jp_table.cpp, which uses iconv today). They exist only
// so that tavelio.exe links and its command line can be tried under Wine.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "app/key_identity.h"
#include "convert/euc_jp_table.h"
#include "platform/file_watcher.h"

namespace tavelio {

// --- key identity: the virtual-key code's character ---------------------

std::string key_identity(TkInterp&, int keycode) { return identity_from_virtual_key(keycode); }

// --- file watcher: none; auto mode reports that it cannot watch ----------

class FileWatcher::Impl {};

FileWatcher::FileWatcher() { throw FileWatchError("watching files is not in this Windows build yet"); }
FileWatcher::~FileWatcher() = default;
void FileWatcher::schedule(FileEventHandler&, const std::filesystem::path&, bool) {}
void FileWatcher::start() {}
void FileWatcher::stop() {}
void FileWatcher::join() {}
std::vector<std::filesystem::path> FileWatcher::watched_directories() const { return {}; }

// --- EUC-JP: Windows' code page 20932 in place of iconv ------------------

namespace {

constexpr UINT kEucJp = 20932;
constexpr std::size_t kRows = 94;

}  // namespace

const EucJpTable& EucJpTable::instance() {
  static const EucJpTable table;
  return table;
}

EucJpTable::EucJpTable() : to_euc_(0x10000, u'\0'), from_euc_(kRows * kRows, U'\0') {
  for (char32_t cp = 0x20; cp < 0x7F; ++cp) to_euc_[cp] = static_cast<char16_t>(cp);
  for (unsigned b1 = 0xA1; b1 <= 0xFE; ++b1) {
    for (unsigned b2 = 0xA1; b2 <= 0xFE; ++b2) {
      const char euc[2] = {static_cast<char>(b1), static_cast<char>(b2)};
      wchar_t wide[4];
      if (MultiByteToWideChar(kEucJp, MB_ERR_INVALID_CHARS, euc, 2, wide, 4) != 1) continue;
      if (wide[0] < 0x80 || (wide[0] >= 0xD800 && wide[0] <= 0xDFFF)) continue;  // one BMP character, not ASCII
      char back[4];
      BOOL lossy = FALSE;
      if (WideCharToMultiByte(kEucJp, WC_NO_BEST_FIT_CHARS, wide, 1, back, 4, nullptr, &lossy) != 2 || lossy) continue;
      if (back[0] != euc[0] || back[1] != euc[1]) continue;  // not reversible
      to_euc_[wide[0]] = static_cast<char16_t>((b1 << 8) | b2);
      from_euc_[(b1 - 0xA1) * kRows + (b2 - 0xA1)] = wide[0];
    }
  }
}

std::uint16_t EucJpTable::encode(char32_t cp) const { return cp < to_euc_.size() ? to_euc_[cp] : 0; }

char32_t EucJpTable::decode(unsigned char b1, unsigned char b2) const {
  if (b1 < 0xA1 || b1 > 0xFE || b2 < 0xA1 || b2 > 0xFE) return 0;
  return from_euc_[(b1 - 0xA1) * kRows + (b2 - 0xA1)];
}

}  // namespace tavelio
