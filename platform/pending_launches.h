// The launches of open_file.h that have not finished yet, counted on every
// platform, so that a command can wait for them.
#pragma once

namespace tavelio {

// A launch begins; it must be followed by exactly one launch_finished().
void launch_started();
void launch_finished();

// Waits until every launcher started so far has ended. For a command-line
// run that should not end before the player it asked for has been launched.
void wait_for_launchers();

}  // namespace tavelio
