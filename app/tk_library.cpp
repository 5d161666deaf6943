#include "app/tk_library.h"

#include <tcl.h>
#include <tk.h>

#include <atomic>
#include <string>

#include "app/tk_interp.h"

#if defined(_WIN32)
#include <filesystem>
#include <system_error>

#include "platform/application_directory.h"
#include "platform/environment.h"
#include "platform/path_text.h"
#else
#include <dlfcn.h>
#endif

namespace tavelio {

#if defined(_WIN32)

// Windows links Tcl's and Tk's DLLs directly: they sit beside the program
// and load with it.
//
// Tcl looks for its script library in lib\tcl8.6 beside the parent of the
// folder that holds its DLL, which is not where the package keeps it: the
// package has lib\tcl8.6 and lib\tk8.6 beside tavelio.exe and the DLLs.
// Unless TCL_LIBRARY names another, the interpreter is told so before
// Tcl_Init. Tcl has by then failed to load the system encoding (its files
// are in the library), so that is set again once they can be found.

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

#else

namespace {

std::atomic<bool> g_tcl_loaded{false};

void* open_library(const char* name) {
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    throw TkError(std::string("cannot open ") + name + ": " + (why != nullptr ? why : "unknown reason"));
  }
  return handle;
}

template <typename Fn>
Fn symbol_of(void* library, const char* library_name, const char* name) {
  void* sym = dlsym(library, name);
  if (sym == nullptr) throw TkError(std::string(library_name) + " has no " + name);
  return reinterpret_cast<Fn>(sym);
}

struct TclLibrary {
  void* handle = open_library("libtcl8.6.so");
  Tcl_Interp* (*create_interp)() = symbol_of<Tcl_Interp* (*)()>(handle, "libtcl8.6.so", "Tcl_CreateInterp");

  TclLibrary() {
    symbol_of<void (*)(const char*)>(handle, "libtcl8.6.so", "Tcl_FindExecutable")(nullptr);
  }
};

struct TkLibrary {
  void* handle = open_library("libtk8.6.so");
  int (*init)(Tcl_Interp*) = symbol_of<int (*)(Tcl_Interp*)>(handle, "libtk8.6.so", "Tk_Init");
};

// Opened once and kept for the life of the process, as Tcl expects.
const TclLibrary& tcl_library() {
  static const TclLibrary library;
  return library;
}

const TkLibrary& tk_library() {
  static const TkLibrary library;
  return library;
}

}  // namespace

Tcl_Interp* create_tcl_interp() {
  Tcl_Interp* interp = tcl_library().create_interp();
  if (Tcl_InitStubs(interp, "8.6", 0) == nullptr) throw TkError("cannot start Tcl: libtcl8.6.so is not Tcl 8.6");
  g_tcl_loaded = true;
  return interp;
}

int init_tk(Tcl_Interp* interp) {
  if (tk_library().init(interp) != TCL_OK) return TCL_ERROR;
  return Tk_InitStubs(interp, "8.6", 0) != nullptr ? TCL_OK : TCL_ERROR;
}

bool tcl_loaded() { return g_tcl_loaded; }

void* tk_library_symbol(const char* name) { return dlsym(tk_library().handle, name); }

#endif

}  // namespace tavelio
