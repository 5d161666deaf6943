#include "platform/kakasi_dictionaries.h"

namespace tavelio {

// KAKASI is built for /usr, where Debian's kakasi-dic keeps the
// dictionaries: it finds them without help.
void use_bundled_kakasi_dictionaries() {}

}  // namespace tavelio
