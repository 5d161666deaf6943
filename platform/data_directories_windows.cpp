#include "platform/data_directories.h"

#include "platform/application_directory.h"

namespace tavelio {

// The Windows program is a folder of its own, unpacked where its user
// chose: its files stay beside it.
DataDirectories choose_data_directories(const ProgramDirectory& program, const EnvironmentLookup&) {
  return {program.dir, program.dir / L"cache", program.dir / L"icon.ico", true};
}

DataDirectories data_directories() { return choose_data_directories({application_directory()}, {}); }

}  // namespace tavelio
