// Where KAKASI finds its dictionaries. On Linux it knows: the library is
// built for /usr (scripts/build_kakasi.sh), where Debian's kakasi-dic puts
// them. The Windows package carries them in kakasi\ beside tavelio.exe, and
// KAKASI finds them there through KANWADICTPATH and ITAIJIDICTPATH.
#pragma once

namespace tavelio {

// Windows: sets KANWADICTPATH and ITAIJIDICTPATH to the package's
// dictionaries, unless the environment already names them, and checks that
// KAKASI will open them. KAKASI opens them with fopen(), which takes a name
// in the ANSI code page; a directory that code page cannot name is given by
// its short (8.3) name. Throws std::runtime_error naming the dictionary
// that cannot be opened: KAKASI itself would end the process. Linux: does
// nothing. Call before KAKASI is set up, once.
void use_bundled_kakasi_dictionaries();

}  // namespace tavelio
