// Linux opens Tcl's and Tk's shared libraries with dlopen on first use
// (tk_library.h says why).
#include <dlfcn.h>
#include <tcl.h>
#include <tk.h>

#include <atomic>
#include <string>

#include "app/tk_interp.h"
#include "app/tk_library.h"

namespace tavelio {
namespace {

// Turns true only after the stub table is ready, and never goes back.
std::atomic<bool> g_tcl_loaded{false};

void* open_library(const char* name) {
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  // RTLD_NOW makes unresolved functions fail here, with a reason, and not at a later call.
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
  // Must stay the first member: members are initialised in order, and the lookup below uses the
  // handle.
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
  // If opening throws, the static stays uninitialised and the next call tries again.
  static const TclLibrary library;
  return library;
}

const TkLibrary& tk_library() {
  static const TkLibrary library;
  return library;
}

}  // namespace

Tcl_Interp* create_tcl_interp() {
  // Found by dlsym because the stub table can only be had from an existing interpreter; other Tcl
  // calls have to wait for Tcl_InitStubs.
  Tcl_Interp* interp = tcl_library().create_interp();
  if (Tcl_InitStubs(interp, "8.6", 0) == nullptr) throw TkError("cannot start Tcl: libtcl8.6.so is not Tcl 8.6");
  g_tcl_loaded = true;
  return interp;
}

int init_tk(Tcl_Interp* interp) {
  if (tk_library().init(interp) != TCL_OK) return TCL_ERROR;
  // Tk's stubs come from the package that Tk_Init has just provided, hence this order.
  return Tk_InitStubs(interp, "8.6", 0) != nullptr ? TCL_OK : TCL_ERROR;
}

bool tcl_loaded() { return g_tcl_loaded; }

// dlsym on a handle also searches the library's dependencies, which is how Xlib's symbols are
// found. Opens Tk if nothing has yet, so it can throw TkError.
void* tk_library_symbol(const char* name) { return dlsym(tk_library().handle, name); }

}  // namespace tavelio
