// tavelio.exe and tavelio.com as built (dist/ beside this test program's
// build): a windowed program and a console one, without debug
// information, each carrying every picture of icon.ico, its version
// information and its manifest.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "program/version.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;

// build/windows/dist, from build/windows/tests/windows/windows_tests.exe,
// unless TAVELIO_WINDOWS_DIST names it.
fs::path dist_dir() {
  if (const wchar_t* dir = _wgetenv(L"TAVELIO_WINDOWS_DIST"); dir != nullptr && *dir != L'\0') return dir;
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(std::wstring(self, n)).parent_path().parent_path().parent_path() / L"dist";
}

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename T>
T read_at(const std::string& bytes, std::size_t at) {
  T value{};
  if (at + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// What differs between the two programs.
struct Program {
  const wchar_t* name;
  WORD subsystem;
  const wchar_t* description;
  // The window's settings: DPI awareness, common controls 6 and the UTF-8
  // code page, which tavelio.com, running no window and no KAKASI, lacks.
  bool windowed;
};

const Program kPrograms[] = {
    {L"tavelio.exe", IMAGE_SUBSYSTEM_WINDOWS_GUI, L"Tavelio: Japanese read as Hangul, and spoken", true},
    {L"tavelio.com", IMAGE_SUBSYSTEM_WINDOWS_CUI, L"Tavelio in a console: Japanese read as Hangul, and spoken", false},
};

class TavelioProgram : public ::testing::TestWithParam<Program> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(exe)) << exe << " is missing: build the Windows package first";
    module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << "cannot load " << exe << " as data: " << GetLastError();
  }
  void TearDown() override {
    if (module != nullptr) FreeLibrary(module);
  }

  // Resource `id` of type `type` (RT_ICON is 3, RT_GROUP_ICON 14,
  // RT_MANIFEST 24), or nothing.
  std::string resource(WORD type, WORD id) const {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
    if (found == nullptr) return {};
    const void* data = LockResource(LoadResource(module, found));
    return std::string(static_cast<const char*>(data), SizeofResource(module, found));
  }

  fs::path exe = dist_dir() / GetParam().name;
  HMODULE module = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Package, TavelioProgram, ::testing::ValuesIn(kPrograms), [](const auto& info) {
  return std::string(info.param.subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI ? "Windowed" : "Console");
});

TEST_P(TavelioProgram, HasItsSubsystemAndNoDebugInformation) {
  const std::string image = file_bytes(exe);
  const auto pe = read_at<std::uint32_t>(image, 0x3C);
  ASSERT_EQ(image.compare(pe, 4, std::string("PE\0\0", 4)), 0);
  const auto sections = read_at<std::uint16_t>(image, pe + 6);
  const auto optional_size = read_at<std::uint16_t>(image, pe + 20);
  const std::size_t optional = pe + 24;
  EXPECT_EQ(read_at<std::uint16_t>(image, optional + 68), GetParam().subsystem);
  // No symbols and no .debug_* sections. Names longer than eight
  // characters are "/N", N the offset in the string table after the
  // symbols (.gnu_debuglink, the link to the debug information, is one).
  EXPECT_EQ(read_at<std::uint32_t>(image, pe + 16), 0u) << "symbols";
  const std::size_t strings = read_at<std::uint32_t>(image, pe + 12);
  for (std::size_t i = 0; i < sections; ++i) {
    const char* raw_name = image.data() + optional + optional_size + 40 * i;
    std::string name(raw_name, strnlen(raw_name, 8));
    if (name[0] == '/' && strings != 0) name = image.c_str() + strings + std::stoul(name.substr(1));
    EXPECT_FALSE(name.starts_with(".debug")) << "debug information in " << name;
  }
}

TEST_P(TavelioProgram, CarriesEveryPictureOfTheIcon) {
  const std::string ico = file_bytes(dist_dir() / L"icon.ico");
  const std::string group = resource(14, 1);
  ASSERT_GE(group.size(), 6u) << "no icon group 1";
  const auto count = read_at<std::uint16_t>(ico, 4);
  ASSERT_GT(count, 0);
  ASSERT_EQ(read_at<std::uint16_t>(group, 4), count) << "pictures in the program and in icon.ico";
  for (std::size_t i = 0; i < count; ++i) {
    // icon.ico's entries are 16 bytes (ending in the picture's offset), the
    // group's 14 (ending in the RT_ICON resource's number); the first 12
    // (size, colours, planes, bit count, byte count) are the same.
    const std::size_t in_file = 6 + 16 * i, in_group = 6 + 14 * i;
    EXPECT_EQ(ico.compare(in_file, 12, group, in_group, 12), 0) << "picture " << i;
    const auto bytes = read_at<std::uint32_t>(ico, in_file + 8);
    const auto offset = read_at<std::uint32_t>(ico, in_file + 12);
    const auto id = read_at<std::uint16_t>(group, in_group + 12);
    EXPECT_EQ(resource(3, id), ico.substr(offset, bytes)) << "picture " << i;
  }
}

std::wstring version_string(const std::vector<char>& info, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
  if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return L"(none)";
  return std::wstring(static_cast<const wchar_t*>(value));
}

TEST_P(TavelioProgram, HasVersionInformation) {
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(version_minor, version_major));
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(version_minor, version_major));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(version_string(info, L"CompanyName"), L"The Tavelio developers");
  EXPECT_EQ(version_string(info, L"ProductName"), L"Tavelio");
  const std::wstring number(version_number.begin(), version_number.end());
  EXPECT_EQ(version_string(info, L"ProductVersion"), number);
  EXPECT_EQ(version_string(info, L"FileVersion"), number);
  EXPECT_EQ(version_string(info, L"OriginalFilename"), GetParam().name);
  EXPECT_EQ(version_string(info, L"FileDescription"), GetParam().description);
  EXPECT_TRUE(version_string(info, L"LegalCopyright").starts_with(L"Copyright (C) 2026 The Tavelio developers."));
  EXPECT_NE(version_string(info, L"LegalCopyright").find(L"GNU General Public License, version 3 or later"), std::wstring::npos);
}

TEST_P(TavelioProgram, HasItsManifest) {
  const std::string manifest = resource(24, 1);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(manifest.data(), manifest.size())) << "not XML:\n" << manifest;
  // By local name: the settings come in several namespaces.
  const auto text_of = [&](const char* name) {
    const std::string query = std::string("//*[local-name()='") + name + "']";
    return std::string(doc.select_node(query.c_str()).node().child_value());
  };
  EXPECT_STREQ(doc.select_node("//*[local-name()='requestedExecutionLevel']").node().attribute("level").value(), "asInvoker");
  // Windows 10 and 11 among the systems it was made for: without it,
  // Windows runs the program as one made for Vista.
  EXPECT_TRUE(doc.select_node("//*[local-name()='supportedOS'][@Id='{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}']"));
  if (!GetParam().windowed) return;
  const pugi::xpath_node controls =
      doc.select_node("//*[local-name()='dependentAssembly']/*[local-name()='assemblyIdentity']");
  EXPECT_STREQ(controls.node().attribute("name").value(), "Microsoft.Windows.Common-Controls");
  EXPECT_STREQ(controls.node().attribute("version").value(), "6.0.0.0");
  EXPECT_EQ(text_of("dpiAwareness"), "PerMonitorV2, PerMonitor");
  EXPECT_EQ(text_of("dpiAware"), "true/pm");
  EXPECT_EQ(text_of("activeCodePage"), "UTF-8");
}

}  // namespace
}  // namespace tavelio
