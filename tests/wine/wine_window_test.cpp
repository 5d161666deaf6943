// tavelio.exe's window under Wine on a private X server: it opens with its
// title, and the key handler names keys by their virtual-key codes.
// GoogleTest before Xlib, whose None macro would break it.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "program/version.h"
#include "tests/support/mpeg_frames.h"
#include "tests/support/x_keyboard.h"
#include "tests/wine/wine.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Wine;

// Polls `done` every 50 ms until it holds or `limit` has gone.
bool poll(std::chrono::seconds limit, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// Windows come and go while the test looks: an error about one that went
// is no failure, and the call that met it returns nothing.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

bool viewable(Display* display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// The children of `window`; none when it went meanwhile.
std::vector<Window> children_of(Display* display, Window window) {
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &n) == 0) return {};
  std::vector<Window> out(children, children + n);
  if (children != nullptr) XFree(children);
  return out;
}

// The name (WM_NAME) of `window`, in what the old encodings can hold.
std::string wm_name(Display* display, Window window) {
  char* name = nullptr;
  std::string out;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    out = name;
    XFree(name);
  }
  return out;
}

// The UTF-8 title (_NET_WM_NAME) of `window`, which Wine sets for any
// title; XFetchName gives only what the old encodings can hold.
std::string utf8_title(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  std::string title;
  if (XGetWindowProperty(display, window, name, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr) {
    if (format == 8) title.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return title;
}

using TitleOf = std::string (*)(Display*, Window);

// A viewable window below `window` (or itself) whose `title_of` is
// `title`, or 0.
Window find_window(Display* display, Window window, const std::string& title, TitleOf title_of) {
  if (title_of(display, window) == title && viewable(display, window)) return window;
  for (Window child : children_of(display, window))
    if (const Window found = find_window(display, child, title, title_of)) return found;
  return 0;
}

Window window_named(Display* display, Window window, const std::string& title) {
  return find_window(display, window, title, wm_name);
}

Window window_titled(Display* display, Window window, const std::string& title) {
  return find_window(display, window, title, utf8_title);
}

// The UTF-8 titles of the viewable windows below `window`, one a line, for
// messages.
std::string titles_below(Display* display, Window window) {
  std::string out;
  if (const std::string title = utf8_title(display, window); !title.empty() && viewable(display, window)) out += title + "\n";
  for (Window child : children_of(display, window)) out += titles_below(display, child);
  return out;
}

// Where two ARGB pictures differ first, for messages; empty when they look
// the same: alpha within 2 and the colour, weighted by alpha, within 2 (a
// transparent pixel's colour does not show, and Wine rounds).
std::string first_difference(const std::vector<std::uint32_t>& shown, const std::vector<std::uint32_t>& expected) {
  if (shown.size() != expected.size()) return std::to_string(shown.size()) + " pixels, not " + std::to_string(expected.size());
  const auto near = [](int a, int b) { return a - b <= 2 && b - a <= 2; };
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const int alpha = static_cast<int>(shown[i] >> 24), expected_alpha = static_cast<int>(expected[i] >> 24);
    bool same = near(alpha, expected_alpha);
    for (int shift = 0; shift < 24 && same; shift += 8) {
      same = near(static_cast<int>((shown[i] >> shift) & 0xFF) * alpha / 255,
                  static_cast<int>((expected[i] >> shift) & 0xFF) * expected_alpha / 255);
    }
    if (same) continue;
    char text[96];
    std::snprintf(text, sizeof text, "pixel %zu is %08x, not %08x", i, shown[i], expected[i]);
    return text;
  }
  return "";
}

// The pictures of the window's _NET_WM_ICON by size: ARGB, top row first.
std::map<int, std::vector<std::uint32_t>> window_icons(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::map<int, std::vector<std::uint32_t>> icons;
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  if (XGetWindowProperty(display, window, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
          Success ||
      data == nullptr)
    return icons;
  const auto* values = reinterpret_cast<const unsigned long*>(data);  // format 32 comes as longs
  for (unsigned long i = 0; i + 2 <= count;) {
    const unsigned long width = values[i], height = values[i + 1];
    if (width != height || i + 2 + width * height > count) break;
    std::vector<std::uint32_t>& pixels = icons[static_cast<int>(width)];
    for (unsigned long p = 0; p < width * height; ++p) pixels.push_back(static_cast<std::uint32_t>(values[i + 2 + p]));
    i += 2 + width * height;
  }
  XFree(data);
  return icons;
}

// The 32-bit pictures of an .ico file by size, as ARGB, top row first.
std::map<int, std::vector<std::uint32_t>> ico_pictures(const std::string& ico) {
  const auto u16 = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(ico[at]) | static_cast<unsigned char>(ico[at + 1]) << 8); };
  const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  std::map<int, std::vector<std::uint32_t>> pictures;
  for (unsigned i = 0; i < u16(4); ++i) {
    const std::size_t entry = 6 + 16 * i, offset = u32(entry + 12);
    if (ico.compare(offset, 4, "\x89PNG") == 0 || u16(offset + 14) != 32) continue;  // BMP of 32 bits only
    const int size = static_cast<int>(u32(offset + 4));
    std::vector<std::uint32_t>& pixels = pictures[size];
    for (int row = size - 1; row >= 0; --row) {  // stored bottom row first
      for (int x = 0; x < size; ++x) {
        const std::size_t at = offset + 40 + (static_cast<std::size_t>(row) * size + x) * 4;  // B, G, R, A
        pixels.push_back(u32(at));
      }
    }
  }
  return pictures;
}

// tavelio.exe's window (with `args`, "--" and a file as "Open with" starts
// it), standard output and standard error each to a file.
class WindowProgram {
 public:
  WindowProgram(const test::WindowsDistCopy& app, const std::string& display, const std::vector<std::string>& args = {},
                const std::map<std::string, std::string>& more_env = {})
      : out_(app.dir().parent_path() / "stdout.txt"), err_(app.dir().parent_path() / "stderr.txt") {
    test::write_bytes(out_, "");
    test::write_bytes(err_, "");
    auto env = Wine::instance().env();
    env.insert(more_env.begin(), more_env.end());
    env["DISPLAY"] = display;
    std::vector<std::string> argv{Wine::instance().loader().string(), app.program().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a test that crashed
      for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
      if (std::freopen(out_.c_str(), "w", stdout) == nullptr || std::freopen(err_.c_str(), "w", stderr) == nullptr) _exit(126);
      std::vector<char*> pointers;
      for (std::string& a : argv) pointers.push_back(a.data());
      pointers.push_back(nullptr);
      execv(pointers[0], pointers.data());
      _exit(127);
    }
  }
  WindowProgram(const WindowProgram&) = delete;
  WindowProgram& operator=(const WindowProgram&) = delete;
  ~WindowProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::string printed() const { return test::lf_lines(test::read_bytes(out_)); }
  std::string errors() const { return test::lf_lines(test::read_bytes(err_)); }
  bool running() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
  }

 private:
  fs::path out_, err_;
  pid_t pid_ = -1;
};

class WineWindow : public ::testing::Test {
 protected:
  // Wine's desktop process belongs to the display it was started on, so
  // the session of the command-line tests (no display) ends first, and
  // this one ends with the test.
  WineWindow() { Wine::instance().end_session(); }
  ~WineWindow() override {
    program.reset();
    Wine::instance().end_session();
  }

  // Starts the program on the private display and waits (two minutes at
  // most) for its window titled as version_num; 0 when none came. `x` is
  // then a connection to the display.
  Window start_and_find_window(const std::vector<std::string>& args = {}, const std::map<std::string, std::string>& env = {}) {
    program = std::make_unique<WindowProgram>(app, display.name(), args, env);
    x.reset(XOpenDisplay(display.name().c_str()));
    if (x == nullptr) return 0;
    XSetErrorHandler(ignore_x_errors);
    Window window = 0;
    const std::string title(version_num);
    poll(120s, [&] { return (window = window_named(x.get(), DefaultRootWindow(x.get()), title)) != 0 || !program->running(); });
    return program->running() ? window : 0;
  }

  // No window manager runs to give the window the keyboard: the test does,
  // then presses 0 (no shortcut) until Wine hands a press to the window.
  // False when none reached it.
  bool give_keyboard_to(Window window, test::XKeyboard& keyboard) {
    XWarpPointer(x.get(), 0, window, 0, 0, 0, 0, 20, 20);
    XSetInputFocus(x.get(), window, RevertToParent, CurrentTime);
    XSync(x.get(), False);
    for (int attempt = 0; attempt < 15; ++attempt) {
      keyboard.tap("0");
      if (poll(2s, [&] { return program->printed().ends_with("押したキー：0\n"); })) return true;
    }
    return false;
  }

  test::PrivateDisplay display;
  test::WindowsDistCopy app;
  std::unique_ptr<WindowProgram> program;
  std::unique_ptr<Display, int (*)(Display*)> x{nullptr, XCloseDisplay};
};

TEST_F(WineWindow, OpensWithItsTitleAndNamesKeysByVirtualKeyCode) {
  const Window window = start_and_find_window();
  ASSERT_TRUE(window != 0 && program->running()) << "no window titled \"" << version_num << "\"; standard output:\n" << program->printed();
  ASSERT_TRUE(poll(30s, [&] { return program->printed() == "initial file: \n"; })) << program->printed();

  test::XKeyboard keyboard(display.name());
  ASSERT_TRUE(give_keyboard_to(window, keyboard)) << "the window never got a key press:\n" << program->printed();

  // Keys without a shortcut, so that nothing but the diagnostic line comes.
  const struct {
    std::initializer_list<const char*> chord;
    std::string lines;
  } keys[] = {
      {{"b"}, "押したキー：B\n"},
      {{"9"}, "押したキー：9\n"},
      {{"F1"}, "押したキー：p\n"},  // VK_F1 is 0x70
      // Shift alone has a line too: VK_SHIFT is 0x10, a control character.
      {{"Shift_L", "z"}, "押したキー：\x10\n押したキー：Z\n"},
      {{"KP_Add"}, "押したキー：k\n"},  // VK_ADD is 0x6B
  };
  std::string expected = program->printed();
  for (const auto& k : keys) {
    keyboard.chord(k.chord);
    expected += k.lines;
    EXPECT_TRUE(poll(30s, [&] { return program->printed() == expected; })) << *k.chord.begin() << ":\n" << program->printed();
  }
}

}  // namespace
}  // namespace tavelio

namespace tavelio {
namespace {

TEST_F(WineWindow, HasItsIconAtEverySizeAndOpensTheFileDialog) {
  const Window window = start_and_find_window();
  ASSERT_TRUE(window != 0 && program->running()) << "no window; standard output:\n" << program->printed();

  // The title bar's and the task switcher's pictures, as Wine hands them to
  // X: icon.ico's own 16- and 32-pixel pictures, pixel for pixel.
  const auto expected = ico_pictures(test::read_bytes(app.dir() / "icon.ico"));
  ASSERT_TRUE(expected.contains(16) && expected.contains(32));
  std::map<int, std::vector<std::uint32_t>> icons;
  // Tk's own icon comes first, the program's once it has set it.
  const auto icons_right = [&] {
    icons = window_icons(x.get(), window);
    return icons.contains(16) && icons.contains(32) && first_difference(icons[16], expected.at(16)).empty() &&
           first_difference(icons[32], expected.at(32)).empty();
  };
  poll(30s, icons_right);
  for (const int size : {16, 32}) {
    ASSERT_TRUE(icons.contains(size)) << "no " << size << "-pixel icon on the window";
    EXPECT_EQ(first_difference(icons[size], expected.at(size)), "") << "the " << size << "-pixel icon against icon.ico's";
  }

  // The file-choice button (placed at 325, 10) opens the system's dialog.
  // As with the keys, the window gets the pointer and the keyboard from the
  // test, and clicks come until Wine hands one to it.
  int root_x = 0, root_y = 0;
  Window child = 0;
  XTranslateCoordinates(x.get(), window, DefaultRootWindow(x.get()), 360, 35, &root_x, &root_y, &child);
  XSetInputFocus(x.get(), window, RevertToParent, CurrentTime);
  const auto dialog_shown = [&] { return window_titled(x.get(), DefaultRootWindow(x.get()), "ファイルを開く") != 0; };
  bool shown = false;
  for (int attempt = 0; attempt < 15 && !shown; ++attempt) {
    XTestFakeMotionEvent(x.get(), -1, root_x, root_y, CurrentTime);
    XTestFakeButtonEvent(x.get(), 1, True, CurrentTime);
    XTestFakeButtonEvent(x.get(), 1, False, CurrentTime);
    XSync(x.get(), False);
    shown = poll(4s, dialog_shown);
  }
  EXPECT_TRUE(shown) << "no file dialog; the windows:\n" << titles_below(x.get(), DefaultRootWindow(x.get())) << "standard output:\n" << program->printed();
  EXPECT_TRUE(program->running());
}

}  // namespace
}  // namespace tavelio

namespace tavelio {
namespace {

// Windows' display scale, as Wine keeps it: the LogPixels setting of the
// user's desktop, read when Wine's session starts.
class ScaledWineWindow : public WineWindow, public ::testing::WithParamInterface<int> {
 protected:
  ScaledWineWindow() { log_pixels(std::to_string(GetParam())); }
  ~ScaledWineWindow() override {
    program.reset();
    Wine::instance().end_session();
    log_pixels("");  // back to Wine's 96 for the other tests
  }
  // Sets LogPixels ("" removes it), for the next session.
  static void log_pixels(const std::string& dpi) {
    std::vector<std::string> args = {"HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/f"};
    if (dpi.empty()) {
      args.insert(args.begin(), "delete");
    } else {
      args.insert(args.begin(), "add");
      args.insert(args.end(), {"/t", "REG_DWORD", "/d", dpi});
    }
    Wine::instance().run("reg", args);
    Wine::instance().end_session();
  }
};

INSTANTIATE_TEST_SUITE_P(Dpi, ScaledWineWindow, ::testing::Values(96, 120, 144, 192));

TEST_P(ScaledWineWindow, IsTheSameWindowLarger) {
  const std::map<int, std::pair<int, int>> sizes = {
      {96, {600, 500}}, {120, {750, 625}}, {144, {900, 750}}, {192, {1200, 1000}}};
  const Window window = start_and_find_window();
  ASSERT_TRUE(window != 0 && program->running()) << "no window titled \"" << version_num << "\"";
  XWindowAttributes attributes{};
  ASSERT_TRUE(poll(30s, [&] {
    return XGetWindowAttributes(x.get(), window, &attributes) != 0 && attributes.width == sizes.at(GetParam()).first;
  })) << attributes.width << " x " << attributes.height;
  EXPECT_EQ(attributes.height, sizes.at(GetParam()).second);
}

// The layout's rules, checked inside the Windows test program: for the
// window made at this resolution, and when it is moved to monitors of
// 96, 120, 144 and 192 dpi and back. Both with the UI font of a Latin
// Windows and with a Japanese Windows' (Wine takes the locale from the
// Unix one, even one this machine has not generated), whose CJK face has
// taller lines.
TEST_P(ScaledWineWindow, KeepsItsLayoutAtThisScaleAndWhenMovedToAnother) {
  for (const char* locale : {"C.UTF-8", "ja_JP.UTF-8"}) {
    const auto r = test::run_windows_tests("WindowsWindowLayout.*", display.name(), locale);
    EXPECT_EQ(r.exit_code, 0) << locale << ":\n" << r.out << r.err;
  }
}

}  // namespace
}  // namespace tavelio

namespace tavelio {
namespace {

// "端末" chosen in the window, opened with a file as "Open with" opens it,
// and no speech server anywhere (the online voices point where nothing
// listens): the job that the window's key C starts ends with
// save\sound.mp3, spoken on the device. A click that Wine has not yet
// handed to the window leaves an online voice chosen, and the job ends
// saying on standard error that no sound was made: the click and the key
// then come again.
TEST_F(WineWindow, ChoosingTheDeviceVoiceGivesTheSoundWithNoServerAtAll) {
  const fs::path input = app.dir().parent_path() / "入力 テキスト.txt";
  test::write_bytes(input, "私は学校へ行く。\n");
  const Window window = start_and_find_window({"--", test::windows_path(input)},
                                              {{"TAVELIO_NAVER_HOST", "127.0.0.1:1"},
                                               {"TAVELIO_GOOGLE_TTS_URL", "https://127.0.0.1:1/translate_tts"}});
  ASSERT_TRUE(window != 0 && program->running()) << "no window; standard output:\n" << program->printed();

  test::XKeyboard keyboard(display.name());
  ASSERT_TRUE(give_keyboard_to(window, keyboard)) << "the window never got a key press:\n" << program->printed();

  // The "端末" button is placed at 525, 32; its indicator is at its left.
  int root_x = 0, root_y = 0;
  Window child = 0;
  XTranslateCoordinates(x.get(), window, DefaultRootWindow(x.get()), 532, 42, &root_x, &root_y, &child);
  const fs::path sound = app.dir() / "save" / "sound.mp3";
  const auto failures = [&] {
    const std::string errors = program->errors();
    std::size_t n = 0;
    for (std::size_t at = 0; (at = errors.find("no sound was made", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  bool spoken = false;
  for (int attempt = 0; attempt < 5 && !spoken && program->running(); ++attempt) {
    const std::size_t failed = failures();
    XTestFakeMotionEvent(x.get(), -1, root_x, root_y, CurrentTime);
    XTestFakeButtonEvent(x.get(), 1, True, CurrentTime);
    XTestFakeButtonEvent(x.get(), 1, False, CurrentTime);
    XSync(x.get(), False);
    keyboard.tap("c");
    poll(120s, [&] { return (spoken = fs::exists(sound)) || failures() > failed || !program->running(); });
  }
  ASSERT_TRUE(spoken) << "no sound; standard output:\n" << program->printed() << "standard error:\n" << program->errors();
  const test::MpegStream mp3 = test::read_mpeg_frames(test::read_bytes(sound));
  EXPECT_EQ(mp3.error, "") << mp3;
  EXPECT_GT(mp3.seconds(), 1.0) << mp3;
}

}  // namespace
}  // namespace tavelio
