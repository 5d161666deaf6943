// The screen's resolution on Windows. The program is aware of each
// monitor's DPI (its manifest), so Tk's figure is the system's true one, not
// Windows' 96, and Windows tells the window when its own changes.
#include <windows.h>
#include <tcl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <utility>

#include "app/screen_dpi.h"

namespace tavelio {

double screen_dpi(TkInterp& tk) { return std::strtod(tk.call({"winfo", "fpixels", ".", "1i"}).c_str(), nullptr); }

void convert_points_at_screen_dpi(TkInterp&) {}

int scroll_bar_width_at_96_dpi(TkInterp& tk, const std::string& scroll_bar) {
  const int width = std::stoi(tk.call({scroll_bar, "cget", "-width"}));
  return static_cast<int>(std::lround(width * 96.0 / screen_dpi(tk)));
}

namespace {

// WM_DPICHANGED is sent to the main window's frame, which Tk makes and
// remakes as it needs, with a window procedure of its own. So the watch
// hooks the messages sent to the GUI thread's windows instead, picks out
// that one for the frame of the moment, and lays the window out when Tk is
// next idle, outside the message's own handling.
class HookedDpiWatch final : public DpiWatch {
 public:
  HookedDpiWatch(TkInterp& tk, std::function<void(const DpiChange&)> changed) : tk_(tk), changed_(std::move(changed)) {
    watching_ = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &HookedDpiWatch::hook, nullptr, GetCurrentThreadId());
  }
  ~HookedDpiWatch() override {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    Tcl_CancelIdleCall(&HookedDpiWatch::apply, this);
    watching_ = nullptr;
  }

 private:
  static LRESULT CALLBACK hook(int code, WPARAM wparam, LPARAM lparam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && watching_ != nullptr && sent->message == WM_DPICHANGED && sent->lParam != 0 &&
        made_by_tk(sent->hwnd)) {
      const RECT& suggested = *reinterpret_cast<const RECT*>(sent->lParam);
      watching_->pending_ = {sent->hwnd, {static_cast<double>(LOWORD(sent->wParam)), suggested.left, suggested.top}};
      Tcl_CancelIdleCall(&HookedDpiWatch::apply, watching_);
      Tcl_DoWhenIdle(&HookedDpiWatch::apply, watching_);
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }

  // The system's file dialog changes its DPI too; only Tk's windows count.
  static bool made_by_tk(HWND window) {
    wchar_t name[32] = {};
    return GetClassNameW(window, name, 32) > 0 && std::wstring_view(name) == L"TkTopLevel";
  }

  static void apply(ClientData data) {
    auto* self = static_cast<HookedDpiWatch*>(data);
    try {
      const std::string frame = self->tk_.call({"wm", "frame", "."});
      if (reinterpret_cast<HWND>(std::strtoull(frame.c_str(), nullptr, 0)) == self->pending_.first)
        self->changed_(self->pending_.second);
    } catch (const std::exception& e) {  // Tcl's event loop cannot carry it
      std::fprintf(stderr, "cannot lay the window out for %g dpi: %s\n", self->pending_.second.dpi, e.what());
    }
  }

  static thread_local HookedDpiWatch* watching_;
  TkInterp& tk_;
  std::function<void(const DpiChange&)> changed_;
  HHOOK hook_ = nullptr;
  std::pair<HWND, DpiChange> pending_{};
};

thread_local HookedDpiWatch* HookedDpiWatch::watching_ = nullptr;

}  // namespace

std::unique_ptr<DpiWatch> watch_dpi_changes(TkInterp& tk, std::function<void(const DpiChange&)> changed) {
  return std::make_unique<HookedDpiWatch>(tk, std::move(changed));
}

}  // namespace tavelio
