// A small C++ bridge to one Tcl interpreter with Tk loaded. Everything here
// runs on the thread that made the interpreter (the GUI thread); other
// threads reach it only through GuiThread::post.
#pragma once

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct Tcl_Interp;

namespace tavelio {

class TkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TkInterp {
 public:
  // Makes the interpreter and loads Tk; `app_name` names the application on
  // the display. Throws TkError (with Tk's reason) when there is no display.
  explicit TkInterp(const std::string& app_name);
  TkInterp(const TkInterp&) = delete;
  TkInterp& operator=(const TkInterp&) = delete;
  ~TkInterp();

  Tcl_Interp* raw() const { return interp_; }

  // Runs a script; returns its result. Throws TkError with Tcl's message.
  std::string eval(std::string_view script);
  // Runs one command whose words are given apart, so no word needs quoting.
  std::string call(const std::vector<std::string>& words);
  std::string call(std::initializer_list<std::string_view> words);

  // A Tcl command that calls `fn` with its arguments (command name excluded).
  // An exception from `fn` becomes a diagnostic on standard error; the
  // command then returns normally, so the window stays usable.
  using Command = std::function<void(const std::vector<std::string>& args)>;
  void create_command(const std::string& name, Command fn);

  std::string get_var(const std::string& name);
  void set_var(const std::string& name, const std::string& value);
  // Sets the global variable `name` to `bytes` as Tcl's byte array, which
  // commands that take binary data read as it is.
  void set_bytes(const std::string& name, std::string_view bytes);

 private:
  Tcl_Interp* interp_ = nullptr;
};

}  // namespace tavelio
