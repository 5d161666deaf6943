// Tcl and Tk are opened when the first interpreter is made, not when the
// program starts. The command-line commands never draw; loading Tk, X11,
// Xft and fontconfig at every start cost them more time than their own work
// on a small text. Our code reaches Tcl and Tk through their stub tables,
// which this sets up.
#pragma once

struct Tcl_Interp;

namespace tavelio {

// A new Tcl interpreter with Tcl's and Tk's libraries opened (on the first
// call) and both stub tables ready; Tcl_Init and Tk_Init are left to the
// caller through init_tk. Throws TkError when a library cannot be opened.
Tcl_Interp* create_tcl_interp();

// Runs Tk_Init in `interp`. Returns Tcl's status (TCL_OK or TCL_ERROR).
int init_tk(Tcl_Interp* interp);

// Whether Tcl has been opened in this process: per-thread Tcl data can only
// exist after it.
bool tcl_loaded();

// A symbol of Tk or of the libraries it depends on (Xlib), or nullptr. On
// X11 this is how the key code is looked up without linking Xlib into every
// command-line run.
void* tk_library_symbol(const char* name);

}  // namespace tavelio
