// Windows links Tcl's and Tk's DLLs directly: they sit beside the program
// and load with it.
//
// Tcl looks for its script library in lib\tcl8.6 beside the parent of the
// folder that holds its DLL, which is not where the package keeps it: the
// package has lib\tcl8.6 and lib\tk8.6 beside tavelio.exe and the DLLs.
// Unless TCL_LIBRARY names another, the interpreter is told so before
// Tcl_Init. Tcl has by then failed to load the system encoding (its files
// are in the library), so that is set again once they can be found.
#include <tcl.h>
#include <tk.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/tk_library.h"
#include "platform/application_directory.h"
#include "platform/environment.h"
#include "platform/path_text.h"

namespace tavelio {
namespace {

std::filesystem::path bundled_library(const char* name) { return application_directory() / "lib" / name; }

bool use_bundled_libraries() {
  std::error_code ec;
  return !environment_variable("TCL_LIBRARY") && std::filesystem::is_directory(bundled_library("tcl8.6"), ec);
}

void load_system_encoding() {
  const std::string dir = utf8_from_path(bundled_library("tcl8.6") / "encoding");
  Tcl_Obj* search_path = Tcl_NewStringObj(dir.data(), static_cast<int>(dir.size()));
  Tcl_IncrRefCount(search_path);
  Tcl_Obj* list = Tcl_NewListObj(1, &search_path);
  Tcl_IncrRefCount(list);
  Tcl_SetEncodingSearchPath(list);
  Tcl_DecrRefCount(list);
  Tcl_DecrRefCount(search_path);
  Tcl_DString name;
  Tcl_SetSystemEncoding(nullptr, Tcl_GetEncodingNameFromEnvironment(&name));
  Tcl_DStringFree(&name);
}

}  // namespace

Tcl_Interp* create_tcl_interp() {
  static const bool bundled = [] {
    Tcl_FindExecutable(nullptr);
    const bool use = use_bundled_libraries();
    if (use) load_system_encoding();
    return use;
  }();
  Tcl_Interp* interp = Tcl_CreateInterp();
  if (bundled) {
    Tcl_SetVar2(interp, "tcl_library", nullptr, utf8_from_path(bundled_library("tcl8.6")).c_str(), TCL_GLOBAL_ONLY);
    Tcl_SetVar2(interp, "tk_library", nullptr, utf8_from_path(bundled_library("tk8.6")).c_str(), TCL_GLOBAL_ONLY);
  }
  return interp;
}

int init_tk(Tcl_Interp* interp) { return Tk_Init(interp); }

bool tcl_loaded() { return true; }

void* tk_library_symbol(const char*) { return nullptr; }

}  // namespace tavelio
