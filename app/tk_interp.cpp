/*
 * Drives one Tcl interpreter from C++: the constructor starts Tcl and then Tk, eval and call run
 * code at global level, and create_command lets Tcl call back into C++. A failed evaluation leaves
 * its message as the interpreter's result, which becomes a TkError. Results are copied into
 * strings at once, since the next evaluation overwrites them.
 */
#include "app/tk_interp.h"

#include <tcl.h>
#include <tk.h>

#include <cstdio>
#include <memory>

#include "app/tk_library.h"

namespace tavelio {
namespace {

// Holds references to Tcl objects for the length of one call.
class ObjList {
 public:
  explicit ObjList(const std::vector<std::string>& words) {
    for (const std::string& w : words) {
      Tcl_Obj* obj = Tcl_NewStringObj(w.data(), static_cast<int>(w.size()));
      // A new object has a count of zero, so without this reference Tcl could free it during the
      // evaluation while objs_ still points to it.
      Tcl_IncrRefCount(obj);
      objs_.push_back(obj);
    }
  }
  ObjList(const ObjList&) = delete;
  ObjList& operator=(const ObjList&) = delete;
  ~ObjList() {
    for (Tcl_Obj* obj : objs_) Tcl_DecrRefCount(obj);
  }
  int size() const { return static_cast<int>(objs_.size()); }
  Tcl_Obj* const* data() const { return objs_.data(); }

 private:
  std::vector<Tcl_Obj*> objs_;
};

std::string result_of(Tcl_Interp* interp) { return Tcl_GetStringResult(interp); }

// Tcl calls this from C, so no exception may pass out of it.
int run_command(ClientData data, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
  auto* fn = static_cast<TkInterp::Command*>(data);
  const std::string name = Tcl_GetString(objv[0]);
  try {
    std::vector<std::string> args;
    // objv[0] is the command's own name: "cmd a b" arrives with objc 3 and gives args {a, b}.
    for (int i = 1; i < objc; ++i) args.emplace_back(Tcl_GetString(objv[i]));
    (*fn)(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s failed: %s\n", name.c_str(), e.what());
  } catch (...) {
    std::fprintf(stderr, "%s failed\n", name.c_str());
  }
  return TCL_OK;
}

void delete_command(ClientData data) { delete static_cast<TkInterp::Command*>(data); }

}  // namespace

TkInterp::TkInterp(const std::string& app_name) {
  interp_ = create_tcl_interp();
  Tcl_SetVar2(interp_, "argv0", nullptr, app_name.c_str(), TCL_GLOBAL_ONLY);
  Tcl_SetVar2(interp_, "argv", nullptr, "", TCL_GLOBAL_ONLY);
  Tcl_SetVar2(interp_, "argc", nullptr, "0", TCL_GLOBAL_ONLY);
  // Tk_Init reads argv0 and argv, so they are set before this.
  if (Tcl_Init(interp_) != TCL_OK || init_tk(interp_) != TCL_OK) {
    // The message lives in the interpreter and must be copied before that is deleted; the
    // destructor won't run after a throw here.
    const std::string why = result_of(interp_);
    Tcl_DeleteInterp(interp_);
    interp_ = nullptr;
    throw TkError("cannot start Tk: " + why);
  }
}

TkInterp::~TkInterp() {
  if (interp_ != nullptr) Tcl_DeleteInterp(interp_);
}

std::string TkInterp::eval(std::string_view script) {
  if (Tcl_EvalEx(interp_, script.data(), static_cast<int>(script.size()), TCL_EVAL_GLOBAL) != TCL_OK)
    throw TkError(result_of(interp_));
  return result_of(interp_);
}

std::string TkInterp::call(const std::vector<std::string>& words) {
  const ObjList objs(words);
  if (Tcl_EvalObjv(interp_, objs.size(), objs.data(), TCL_EVAL_GLOBAL) != TCL_OK) throw TkError(result_of(interp_));
  return result_of(interp_);
}

std::string TkInterp::call(std::initializer_list<std::string_view> words) {
  return call(std::vector<std::string>(words.begin(), words.end()));
}

void TkInterp::create_command(const std::string& name, Command fn) {
  // Tcl owns the heap copy and hands it to delete_command when the command is replaced or deleted,
  // or the interpreter goes.
  Tcl_CreateObjCommand(interp_, name.c_str(), run_command, new Command(std::move(fn)), delete_command);
}

std::string TkInterp::get_var(const std::string& name) {
  const char* value = Tcl_GetVar2(interp_, name.c_str(), nullptr, TCL_GLOBAL_ONLY);
  // An unset variable and an empty one both read as "".
  return value != nullptr ? value : "";
}

void TkInterp::set_var(const std::string& name, const std::string& value) {
  Tcl_SetVar2(interp_, name.c_str(), nullptr, value.c_str(), TCL_GLOBAL_ONLY);
}

void TkInterp::set_bytes(const std::string& name, std::string_view bytes) {
  Tcl_Obj* value = Tcl_NewByteArrayObj(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  Tcl_SetVar2Ex(interp_, name.c_str(), nullptr, value, TCL_GLOBAL_ONLY);
}

}  // namespace tavelio
