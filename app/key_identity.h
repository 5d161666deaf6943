// The identity of a pressed key, which chooses a shortcut: the key, not the
// character it would type. A letter key gives its upper-case letter and a
// digit key of the main row its digit, whatever Shift, Caps Lock, Ctrl or
// Alt do; every other key gives a text that matches no shortcut (the
// key's own character where it has one, else nothing).
#pragma once

#include <string>

namespace tavelio {

class TkInterp;

// The identity of the key with this key code in the main window's key-press
// event (%k). X11: the key's level-0 keysym on the active layout (XKB);
// Windows: the virtual-key code. GUI thread only.
std::string key_identity(TkInterp& tk, int keycode);

// The rules behind it, free of any display.
//
// X11: from the key's keysyms at level 0 and level 1 of the active group.
// A letter gives its upper case; a digit gives itself; a key whose level 0
// is no digit but whose level 1 is one (the digit row of AZERTY layouts)
// gives that digit; any other keysym its Latin-1 or Unicode character in
// UTF-8, or nothing (keypad, function and modifier keys).
std::string identity_from_keysyms(unsigned long level0, unsigned long level1);

// Windows: the character whose code point is the virtual-key code, so the
// letter keys give "A" to "Z" and the digit row "0" to "9"; the keypad's
// digits (0x60 to 0x69) give "`" and "a" to "i", which match nothing.
std::string identity_from_virtual_key(int vk);

}  // namespace tavelio
