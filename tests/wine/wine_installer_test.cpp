// The Windows installer, tavelio-setup-x64.exe, run under Wine as a user runs
// it, and the read-me the package carries. The installer changes the prefix
// (a folder under %LOCALAPPDATA%, a Start-menu entry, a registry key), so
// its tests have a Wine prefix of their own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "program/version.h"
#include "platform/utf8.h"
#include "platform/zip_archive.h"
#include "tests/support/docx_fixtures.h"
#include "tests/support/golden_case.h"
#include "tests/support/mpeg_frames.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tests/support/xvfb_server.h"
#include "tests/wine/wine.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::PrivateWinePrefix;
using test::windows_path;

constexpr const char* kUninstallKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavelio";
constexpr const char* kReadMe = "はじめにお読みください.txt";
const ZipLimits kPackageLimits{1000, 64 << 20, 256 << 20};

fs::path package_zip() { return test::windows_build_dir() / "tavelio-windows-x64.zip"; }

// The files of the zip's top folder tavelio/, by path inside it.
std::map<std::string, std::string> package_files() {
  std::map<std::string, std::string> files;
  for (ZipEntry& entry : read_zip(package_zip(), kPackageLimits)) {
    if (entry.name.starts_with("tavelio/")) files.emplace(entry.name.substr(8), std::move(entry.bytes));
  }
  return files;
}

// The regular files under `dir`, by path inside it (with /).
std::map<std::string, std::string> files_in(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) files.emplace(fs::relative(entry.path(), dir).string(), test::read_bytes(entry.path()));
  }
  return files;
}

std::vector<std::string> names(const std::map<std::string, std::string>& files) {
  std::vector<std::string> out;
  for (const auto& [name, bytes] : files) out.push_back(name);
  return out;
}

// The values of a registry key as reg.exe lists them ("    NAME    TYPE
// DATA"), by name: type and data. Nothing when the key does not exist.
struct RegistryValue {
  std::string type, data;
  bool operator==(const RegistryValue&) const = default;
};
std::optional<std::map<std::string, RegistryValue>> registry_key(const test::Wine& wine, const std::string& key) {
  const auto r = wine.run("reg", {"query", key});
  if (r.exit_code != 0) return std::nullopt;
  std::map<std::string, RegistryValue> values;
  const std::string text = test::lf_lines(r.out);
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    const std::size_t type_at = line.find("    REG_", 4);
    if (!line.starts_with("    ") || type_at == std::string::npos) continue;
    const std::size_t data_at = line.find("    ", type_at + 4);
    values[line.substr(4, type_at - 4)] = {line.substr(type_at + 4, data_at - type_at - 4),
                                           data_at == std::string::npos ? "" : line.substr(data_at + 4)};
  }
  return values;
}

// What a shell link (.lnk) says besides its target: the folder the program
// starts in and the icon the Start menu shows. Read from the link's
// StringData, the counted UTF-16 strings after its header, target ID list
// and link information, as the shell link format lays them out.
struct ShellLink {
  std::string working_dir, icon;
  std::int32_t icon_index = -1;
};
ShellLink read_shell_link(const fs::path& path) {
  const std::string bytes = test::read_bytes(path);
  std::size_t at = 0;
  const auto take = [&](std::size_t size) {
    if (at + size > bytes.size()) throw std::runtime_error(path.string() + ": a shell link cut short");
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    at += size;
    return value;
  };
  const std::uint32_t header_size = take(4);
  at = 0x14;
  const std::uint32_t flags = take(4);
  at = 0x38;
  ShellLink link;
  link.icon_index = static_cast<std::int32_t>(take(4));
  at = header_size;
  if (flags & 0x01) at += take(2);      // HasLinkTargetIDList: its size, then the list
  if (flags & 0x02) at += take(4) - 4;  // HasLinkInfo: its size counts itself
  if (!(flags & 0x80)) throw std::runtime_error(path.string() + ": a shell link without Unicode strings");
  const auto string = [&] {
    const std::size_t count = take(2);
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char16_t>(take(2)));
    while (!text.empty() && text.back() == u'\0') text.pop_back();  // Wine counts a terminating NUL
    return utf8_from_utf16(text);
  };
  // Name, relative path, working folder, arguments, icon, each when its flag is set.
  if (flags & 0x04) string();
  if (flags & 0x08) string();
  if (flags & 0x10) link.working_dir = string();
  if (flags & 0x20) string();
  if (flags & 0x40) link.icon = string();
  return link;
}

// Whether a process of `prefix` runs the program at the Windows path
// `program`. Wine gives a Windows process its Windows command line as its
// Linux one.
bool runs(const PrivateWinePrefix& prefix, const std::string& program) {
  const std::string own_prefix = "WINEPREFIX=" + prefix.wine().prefix().string();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    std::string command_line, environment;
    try {
      command_line = test::read_bytes(entry.path() / "cmdline");
      environment = test::read_bytes(entry.path() / "environ");
    } catch (const std::exception&) {
      continue;  // no process, or one that has ended
    }
    if (command_line.find(program) == std::string::npos) continue;
    for (std::size_t start = 0, end; (end = environment.find('\0', start)) != std::string::npos; start = end + 1) {
      if (environment.compare(start, end - start, own_prefix) == 0) return true;
    }
  }
  return false;
}

// A variable of the Windows environment of the prefix, as cmd expands it.
std::string windows_variable(const test::Wine& wine, const std::string& name) {
  const auto r = wine.run("cmd", {"/c", "echo %" + name + "%"});
  std::string value = test::lf_lines(r.out);
  while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
  if (r.exit_code != 0 || value.empty() || value.starts_with("%"))
    throw std::runtime_error("cmd does not know %" + name + "%: " + r.err);
  return value;
}

// The version as tavelio.exe's version information and the apps list give
// it: the project's "MAJOR.MINOR".
std::string program_version() { return std::string(version_number); }

class WineInstaller : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!fs::exists(installer()))
      throw std::runtime_error(installer().string() + " is missing: build the Windows build's default target");
    prefix = new PrivateWinePrefix;
    local_app_data = new fs::path(prefix->linux_path(windows_variable(wine(), "LOCALAPPDATA")));
    start_menu = new fs::path(prefix->linux_path(windows_variable(wine(), "APPDATA")) /
                              "Microsoft/Windows/Start Menu/Programs");
  }
  static void TearDownTestSuite() {
    delete start_menu;
    delete local_app_data;
    delete prefix;
  }
  static fs::path installer() { return test::windows_build_dir() / "tavelio-setup-x64.exe"; }
  static const test::Wine& wine() { return prefix->wine(); }
  static fs::path install_dir() { return *local_app_data / "Programs/Tavelio"; }
  static fs::path user_files() { return *local_app_data / "Tavelio"; }
  static fs::path shortcut() { return *start_menu / "Tavelio.lnk"; }

  // A silent install, as a deployment tool runs it.
  static void install() {
    const auto r = wine().run(installer(), {"/S"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    ASSERT_TRUE(fs::exists(install_dir() / "tavelio.exe"));
  }
  // The apps list's quiet uninstall, "uninstall.exe /S": the uninstaller
  // copies itself to the temporary folder, starts the copy and returns at
  // once, so its work is waited for by what it removes last.
  static void uninstall() {
    const auto r = wine().run(install_dir() / "uninstall.exe", {"/S"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    ASSERT_TRUE(test::wait_until([] { return !registry_key(wine(), kUninstallKey).has_value(); }, 2min))
        << "the uninstaller did not finish";
  }

  static inline PrivateWinePrefix* prefix = nullptr;
  static inline fs::path* local_app_data = nullptr;
  static inline fs::path* start_menu = nullptr;
};

TEST_F(WineInstaller, InstallsForTheUserAloneAndUninstallsLeavingTheUsersFiles) {
  ASSERT_NO_FATAL_FAILURE(install());

  // The Start-menu entry shows the program's icon and starts it in its folder.
  const std::string dir = windows_variable(wine(), "LOCALAPPDATA") + "\\Programs\\Tavelio";
  ASSERT_TRUE(fs::exists(shortcut()));
  const ShellLink link = read_shell_link(shortcut());
  EXPECT_EQ(link.icon, dir + "\\tavelio.exe");
  EXPECT_EQ(link.icon_index, 0);
  EXPECT_EQ(link.working_dir, dir);

  // Started from it, as a user starts it: the installed program, which keeps
  // its files in the user's folder, not its own. The shell starts a link's
  // program and returns, even for start /wait: its end is waited for here.
  test::TempDir inputs;
  test::write_bytes(inputs / "ショートカット から.txt", "かな");
  const auto started = wine().run("start", {"/unix", shortcut().string(), "convert", "--voice", "none",
                                            windows_path(inputs / "ショートカット から.txt")});
  EXPECT_EQ(started.exit_code, 0) << started.err;
  const fs::path hangul = user_files() / "save" / "hangul.docx";
  EXPECT_TRUE(test::wait_until([&] { return fs::exists(hangul) && !runs(*prefix, dir + "\\tavelio.exe"); }, 1min))
      << "the shortcut's program wrote no documents";
  EXPECT_EQ(test::independent_read_docx(hangul), std::vector<std::string>{"카나"});

  // Its command line converts a Japanese text into the same folder.
  const test::GoldenCase golden = test::golden_case("kanji-sentence");
  const fs::path input = golden.write_input(inputs.path());
  const auto converted = wine().run(install_dir() / "tavelio.exe", {"convert", "--voice", "none", windows_path(input)});
  EXPECT_EQ(converted.exit_code, 0) << converted.err;
  EXPECT_EQ(converted.out, golden.blocks);
  EXPECT_EQ(test::independent_read_docx({user_files() / "save" / "hiragana.docx", user_files() / "save" / "hangul.docx"}),
            (std::vector<std::vector<std::string>>{{*golden.hiragana}, {*golden.hangul}}));

  // The voice on the device speaks with the installed DLL and voice data.
  test::ProcessOptions hangul_input;
  hangul_input.input = *golden.hangul;
  const fs::path spoken = inputs / "端末 の 声.mp3";
  const auto speak = wine().run(install_dir() / "tavelio.exe", {"speak", "--voice", "device", "--out", windows_path(spoken)}, hangul_input);
  EXPECT_EQ(speak.exit_code, 0) << speak.err;
  const test::MpegStream mp3 = test::read_mpeg_frames(test::read_bytes(spoken));
  EXPECT_EQ(mp3.error, "") << mp3;
  EXPECT_GT(mp3.seconds(), 2.0) << mp3;

  // The install folder holds the zip's files and the uninstaller, as they
  // are and nothing else: no working file, lock or save folder of the runs.
  std::map<std::string, std::string> installed = files_in(install_dir());
  ASSERT_TRUE(installed.contains("uninstall.exe"));
  installed.erase("uninstall.exe");
  const std::map<std::string, std::string> packed = package_files();
  EXPECT_EQ(names(installed), names(packed));
  EXPECT_TRUE(installed == packed) << "an installed file differs from the zip's";

  // Listed among the user's apps.
  const auto key = registry_key(wine(), kUninstallKey);
  ASSERT_TRUE(key.has_value());
  const std::map<std::string, RegistryValue> expected{
      {"DisplayName", {"REG_SZ", "Tavelio"}},
      {"DisplayIcon", {"REG_SZ", dir + "\\tavelio.exe,0"}},
      {"DisplayVersion", {"REG_SZ", program_version()}},
      {"Publisher", {"REG_SZ", "Tavelio"}},
      {"UninstallString", {"REG_SZ", "\"" + dir + "\\uninstall.exe\""}},
      {"QuietUninstallString", {"REG_SZ", "\"" + dir + "\\uninstall.exe\" /S"}},
      {"InstallLocation", {"REG_SZ", dir}},
      {"NoModify", {"REG_DWORD", "0x1"}},
      {"NoRepair", {"REG_DWORD", "0x1"}},
  };
  for (const auto& [name, value] : expected) {
    ASSERT_TRUE(key->contains(name)) << name;
    EXPECT_EQ(key->at(name), value) << name;
  }
  // What the folder takes, uninstaller and all, in KiB.
  ASSERT_TRUE(key->contains("EstimatedSize"));
  std::size_t bytes = 0;
  for (const auto& [name, content] : files_in(install_dir())) bytes += content.size();
  EXPECT_EQ(std::stoul(key->at("EstimatedSize").data, nullptr, 16), bytes / 1024) << bytes << " bytes";

  ASSERT_NO_FATAL_FAILURE(uninstall());
  EXPECT_FALSE(fs::exists(install_dir()));
  EXPECT_FALSE(fs::exists(shortcut()));
  // The user's documents stay.
  EXPECT_EQ(test::independent_read_docx(user_files() / "save" / "hangul.docx"), std::vector<std::string>{*golden.hangul});
  fs::remove_all(user_files());
}

// The command a registry key's default value holds, as the shell splits it
// (quoted words, else words between spaces), with %1 the file's name.
std::vector<std::string> shell_command(const std::string& line, const std::string& file) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < line.size();) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    const bool quoted = line[at] == '"';
    const std::size_t end = quoted ? line.find('"', at + 1) : line.find(' ', at);
    std::string word = quoted ? line.substr(at + 1, end - at - 1) : line.substr(at, end - at);
    words.push_back(word == "%1" ? file : word);
    at = end == std::string::npos ? line.size() : end + 1;
  }
  return words;
}

// Whether the file at `path` comes to hold `text` within `limit`.
bool comes_to_hold(const fs::path& path, const std::string& text, std::chrono::seconds limit) {
  return test::wait_until([&] { return test::lf_lines(test::read_bytes(path)).find(text) != std::string::npos; }, limit);
}

// "Open with Tavelio" for Word documents and text files, as Explorer runs
// it: the registered command with the file's name opens the window with
// that file chosen (the window's first diagnostic lines say so). The
// program is none of the types' default, and the uninstall takes every key
// and value with it.
TEST_F(WineInstaller, OffersOpenWithForWordDocumentsAndTextFiles) {
  ASSERT_NO_FATAL_FAILURE(install());
  const std::string program = windows_variable(wine(), "LOCALAPPDATA") + "\\Programs\\Tavelio\\tavelio.exe";
  for (const char* type : {".docx", ".txt"}) {
    const auto listed = registry_key(wine(), std::string("HKCU\\Software\\Classes\\") + type + "\\OpenWithProgids");
    ASSERT_TRUE(listed.has_value()) << type;
    EXPECT_TRUE(listed->contains("Tavelio.Document")) << type;
    const auto own = registry_key(wine(), std::string("HKCU\\Software\\Classes\\") + type);
    EXPECT_TRUE(!own.has_value() || !own->contains("(Default)")) << type << " made Tavelio's by default";
  }
  const auto command = registry_key(wine(), "HKCU\\Software\\Classes\\Tavelio.Document\\shell\\open\\command");
  ASSERT_TRUE(command.has_value() && command->contains("(Default)"));
  EXPECT_EQ(command->at("(Default)").data, "\"" + program + "\" -- \"%1\"");

  test::TempDir inputs;
  test::write_bytes(inputs / "開く ファイル.txt", "かな");
  const std::string file = windows_path(inputs / "開く ファイル.txt");
  const std::vector<std::string> words = shell_command(command->at("(Default)").data, file);
  ASSERT_EQ(words.front(), program);
  const fs::path out = inputs / "stdout.txt";
  test::write_bytes(out, "");
  auto env = wine().env();
  env["DISPLAY"] = test::xvfb_display(96);
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    if (std::freopen(out.c_str(), "w", stdout) == nullptr) _exit(126);
    std::vector<char*> argv{const_cast<char*>(wine().loader().c_str())};
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Tk's file dialog names a file with "/", and so does the window for one
  // it was opened with.
  std::string chosen = file;
  std::replace(chosen.begin(), chosen.end(), '\\', '/');
  EXPECT_TRUE(comes_to_hold(out, "initial file: \ninitial file: " + chosen + "\n", 2min)) << test::read_bytes(out);
  wine().end_session();
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);

  ASSERT_NO_FATAL_FAILURE(uninstall());
  EXPECT_FALSE(registry_key(wine(), "HKCU\\Software\\Classes\\Tavelio.Document").has_value());
  EXPECT_FALSE(registry_key(wine(), "HKCU\\Software\\Classes\\Applications\\tavelio.exe").has_value());
  for (const char* type : {".docx", ".txt"}) {
    const auto listed = registry_key(wine(), std::string("HKCU\\Software\\Classes\\") + type + "\\OpenWithProgids");
    EXPECT_TRUE(!listed.has_value() || !listed->contains("Tavelio.Document")) << type;
  }
  fs::remove_all(user_files());
}

// Installed again over itself (an update), the earlier copy's uninstaller
// runs first; the uninstall then removes only what the installer put in
// the folder: a file the user added keeps it.
TEST_F(WineInstaller, ReinstallsOverItselfAndKeepsAFileTheUserAdded) {
  ASSERT_NO_FATAL_FAILURE(install());
  ASSERT_NO_FATAL_FAILURE(install());
  EXPECT_TRUE(registry_key(wine(), kUninstallKey).has_value());
  EXPECT_TRUE(fs::exists(shortcut()));
  test::write_bytes(install_dir() / "メモ.txt", "my notes");

  ASSERT_NO_FATAL_FAILURE(uninstall());
  EXPECT_EQ(names(files_in(install_dir())), std::vector<std::string>{"メモ.txt"});
  EXPECT_FALSE(fs::exists(shortcut()));
  fs::remove_all(install_dir());
}

// Notepad shows the read-me right only when it says it is UTF-8 and has
// Windows line ends; Explorer names it right only when the zip says its
// name is UTF-8.
TEST(WindowsPackage, TheReadMeIsUtf8WithAByteOrderMarkAndCrLf) {
  const auto text = read_zip_entry(package_zip(), std::string("tavelio/") + kReadMe, kPackageLimits);
  ASSERT_TRUE(text.has_value()) << "no " << kReadMe << " in the zip's tavelio folder";
  ASSERT_TRUE(text->starts_with("\xEF\xBB\xBF"));
  EXPECT_TRUE(is_valid_utf8(*text));
  for (std::size_t i = 0; i < text->size(); ++i) {
    if ((*text)[i] == '\n') {
      ASSERT_TRUE(i > 0 && (*text)[i - 1] == '\r') << "a line feed without CR at byte " << i;
    }
    if ((*text)[i] == '\r') {
      ASSERT_TRUE(i + 1 < text->size() && (*text)[i + 1] == '\n') << "a lone CR at byte " << i;
    }
  }
  // The source's text, nothing lost on the way.
  const std::string source = test::read_bytes(fs::path(TAVELIO_SOURCE_DIR) / "cmake/windows_readme_ja.txt");
  EXPECT_EQ(test::lf_lines(text->substr(3)), source);

  // The central directory's record of the entry: general purpose flag bit
  // 11 says that the name is UTF-8.
  const std::string zip = test::read_bytes(package_zip());
  const std::string name = std::string("tavelio/") + kReadMe;
  bool found = false;
  for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos && at + 46 <= zip.size();
       at = zip.find("PK\x01\x02", at + 4)) {
    const auto u16 = [&](std::size_t offset) {
      return static_cast<unsigned>(static_cast<unsigned char>(zip[at + offset])) |
             static_cast<unsigned>(static_cast<unsigned char>(zip[at + offset + 1])) << 8;
    };
    if (u16(28) != name.size() || zip.compare(at + 46, name.size(), name) != 0) continue;
    found = true;
    EXPECT_NE(u16(8) & 0x800u, 0u) << "the entry's name is not marked UTF-8";
  }
  EXPECT_TRUE(found) << "no central directory record names " << name;
}

}  // namespace
}  // namespace tavelio
