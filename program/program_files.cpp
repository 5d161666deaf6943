/*
 * Moves the directories found by data_directories() into the WorkFiles of this run.
 */
#include "program/program_files.h"

#include "platform/data_directories.h"

namespace tavelio {

WorkFiles program_work_files() {
  DataDirectories dirs = data_directories();
  return WorkFiles(std::move(dirs.data), std::move(dirs.cache), std::move(dirs.icon), dirs.beside_program);
}

}  // namespace tavelio
