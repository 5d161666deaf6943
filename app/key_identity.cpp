#include "app/key_identity.h"

#include "platform/utf8.h"

namespace tavelio {
namespace {

// X11 keysym values (X11/keysymdef.h), kept here so the rule needs no Xlib.
constexpr unsigned long kXk0 = 0x30, kXk9 = 0x39;
constexpr unsigned long kXkA = 0x41, kXkZ = 0x5a;
constexpr unsigned long kXka = 0x61, kXkz = 0x7a;
constexpr unsigned long kUnicodeKeysym = 0x01000000;  // 0x01000000 + code point

bool is_digit(unsigned long keysym) { return keysym >= kXk0 && keysym <= kXk9; }

// The character a keysym stands for, or none.
std::string character(char32_t cp) {
  if (cp >= 0xd800 && cp <= 0xdfff) return "";
  std::string out;
  append_utf8(out, cp);
  return out;
}

// The character a keysym stands for, or none.
std::string keysym_character(unsigned long keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) return character(static_cast<char32_t>(keysym));
  if (keysym >= kUnicodeKeysym + 0xa0 && keysym <= kUnicodeKeysym + 0x10ffff)
    return character(static_cast<char32_t>(keysym - kUnicodeKeysym));
  return "";
}

}  // namespace

std::string identity_from_keysyms(unsigned long level0, unsigned long level1) {
  if (level0 >= kXka && level0 <= kXkz) return std::string(1, static_cast<char>(level0 - kXka + 'A'));
  if (level0 >= kXkA && level0 <= kXkZ) return std::string(1, static_cast<char>(level0));
  if (is_digit(level0)) return std::string(1, static_cast<char>(level0));
  if (is_digit(level1)) return std::string(1, static_cast<char>(level1));
  return keysym_character(level0);
}

std::string identity_from_virtual_key(int vk) { return vk > 0 && vk <= 0x10ffff ? character(static_cast<char32_t>(vk)) : ""; }

}  // namespace tavelio
