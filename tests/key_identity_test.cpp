/*
 * Checks how a key press becomes an identity string and how that string finds its shortcut row.
 * X11 keysyms and Windows virtual-key codes take separate routes to the identity, and
 * find_shortcut then looks up the string whatever its origin.
 */
#include "app/key_identity.h"

#include <gtest/gtest.h>
// After gtest: X.h defines None, which gtest uses as a name.
#include <X11/keysym.h>

#include "app/shortcuts.h"

namespace tavelio {
namespace {

// Stands for a level without a symbol. X11/X.h has a macro of this name, so including it here
// would break this declaration.
constexpr unsigned long NoSymbol = 0;  // X11/X.h

// Both levels count: AZERTY has & at level 0 and 1 at level 1, and still gives "1". Latin letters
// come out as capitals from either order, while the Cyrillic pair gives the small "я". A Unicode
// keysym is 0x01000000 plus the code point, so 0x0100044f is U+044F. Keys that give "" have no
// identity.
TEST(KeyIdentity, X11KeysymsOfTheKeyNotOfTheCharacterTyped) {
  struct Case {
    const char* key;
    unsigned long level0, level1;
    std::string identity;
  } const cases[] = {
      {"C key", XK_c, XK_C, "C"},
      {"letter whose layout has capitals at level 0", XK_Q, XK_q, "Q"},
      {"1 of the main row (US)", XK_1, XK_exclam, "1"},
      {"2 of the main row (jp106: Shift gives a quote)", XK_2, XK_quotedbl, "2"},
      {"1 of the main row (AZERTY: level 0 is &)", XK_ampersand, XK_1, "1"},
      {"keypad 1, Num Lock off", XK_KP_End, XK_KP_1, ""},
      {"keypad 1 as level 0", XK_KP_1, XK_KP_End, ""},
      {"Shift alone", XK_Shift_L, NoSymbol, ""},
      {"F1", XK_F1, NoSymbol, ""},
      {"Return", XK_Return, NoSymbol, ""},
      {"Space", XK_space, NoSymbol, " "},
      {"slash", XK_slash, XK_question, "/"},
      {"yen key (Latin-1 keysym)", XK_yen, XK_bar, "¥"},
      {"Cyrillic letter (Unicode keysym)", 0x0100044f, 0x0100042f, "я"},
      {"hiragana/katakana key", XK_Hiragana_Katakana, NoSymbol, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(identity_from_keysyms(c.level0, c.level1), c.identity) << c.key;
}

// The code comes back as the one character of that value, so 0x61 gives "a" and not "A".
TEST(KeyIdentity, WindowsVirtualKeyCodes) {
  struct Case {
    int vk;
    std::string identity;
  } const cases[] = {{'C', "C"}, {'1', "1"}, {0x61, "a"}, {0x60, "`"}, {0x10, "\x10"}, {0x70, "p"}};
  for (const auto& c : cases) EXPECT_EQ(identity_from_virtual_key(c.vk), c.identity) << c.vk;
}

TEST(KeyIdentity, OnlyTheTableKeysHaveARow) {
  const std::string with_rows = "CV12345678QWERASDF";
  // Goes through printable ASCII, so small letters are shown to have no row. "CV" below shows that
  // the whole string must match, not its first character.
  for (char k = ' '; k <= '~'; ++k) {
    EXPECT_EQ(find_shortcut(std::string(1, k)) != nullptr, with_rows.find(k) != std::string::npos) << k;
  }
  EXPECT_EQ(find_shortcut(""), nullptr);
  EXPECT_EQ(find_shortcut("CV"), nullptr);
  EXPECT_EQ(find_shortcut("E")->operation, ShortcutOperation::pad_on);
  // E is the third letter of QWER and gives pad 3, and the key 8 gives pad 8: pads are counted
  // from 1.
  EXPECT_EQ(find_shortcut("E")->pad, 3);
  EXPECT_EQ(find_shortcut("8")->operation, ShortcutOperation::pad_save);
  EXPECT_EQ(find_shortcut("8")->pad, 8);
}

}  // namespace
}  // namespace tavelio
