// Key identity on Windows: Tk's key code there is the key's virtual-key
// code, which names the key whatever the modifiers and the layout type.
#include "app/key_identity.h"

namespace tavelio {

std::string key_identity(TkInterp&, int keycode) { return identity_from_virtual_key(keycode); }

}  // namespace tavelio
