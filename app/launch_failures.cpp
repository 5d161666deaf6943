/*
 * Puts an error block in the message pane when a file could not be opened. LaunchFailures hands
 * over a callback holding references to the files and the pane, so both must outlive it; its
 * destructor passes an empty function instead.
 */
#include "app/launch_failures.h"

#include "convert/messages.h"
#include "platform/path_text.h"
#include "platform/pending_launches.h"

namespace tavelio {

std::string open_failed_error(std::string_view name) {
  const std::string first = std::string(name) + "を開けませんでした。";
  return error_block(kPlayRule, {first, "開くためのアプリが設定されているか、", "確認してください。"});
}

std::string name_in_pane(const WorkFiles& files, const std::filesystem::path& path) {
  const std::filesystem::path relative = path.lexically_relative(files.app_dir);
  // With app_dir /a, /a/save/x.docx becomes "save/x.docx", while /b/x.docx, whose relative form
  // starts with "..", keeps its full path.
  if (relative.empty() || *relative.begin() == "..") return utf8_from_path(path);
  // "/" between the parts on every system, as the other blocks name save/'s files.
  std::string name;
  for (const std::filesystem::path& part : relative) {
    if (part == ".") continue;
    if (!name.empty()) name += '/';
    name += utf8_from_path(part);
  }
  // For app_dir itself the relative form is ".", which the loop skips, so the full path is used.
  return name.empty() ? utf8_from_path(path) : name;
}

LaunchFailures::LaunchFailures(const WorkFiles& files, MessageSink& pane) {
  report_launch_failures([&files, &pane](const std::filesystem::path& path) {
    pane.insert_top(open_failed_error(name_in_pane(files, path)));
  });
}

LaunchFailures::~LaunchFailures() { report_launch_failures({}); }

}  // namespace tavelio
