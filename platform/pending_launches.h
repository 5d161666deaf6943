// The launches of open_file.h that have not finished yet, counted for
// wait_for_launchers() on every platform.
#pragma once

namespace tavelio {

// A launch begins; it must be followed by exactly one launch_finished().
void launch_started();
void launch_finished();

}  // namespace tavelio
