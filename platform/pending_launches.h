// The launches of open_file.h that have not finished yet, counted on every
// platform, so that a command can wait for them; and the report of those
// that failed, for a window to show.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

namespace tavelio {

// A launch begins; it must be followed by exactly one launch_finished().
void launch_started();
void launch_finished();

// Waits until every launcher started so far has ended, or until `limit`
// has passed; returns whether they all ended. For a command-line run that
// should not end before the player it asked for has been launched, but
// need not wait for the player itself: a launcher still running at the
// limit is left to run (xdg-open without a desktop stays until the player
// it started is closed), and its failure, should it come, is no longer
// told of by this run.
bool wait_for_launchers(std::chrono::milliseconds limit);

// Hears of a launch that failed, by the path the launcher was given. Runs
// on the thread that found the failure: the one that reaps the launcher,
// or the caller's when no launcher could be started. Must return at once.
using LaunchFailureReport = std::function<void(const std::filesystem::path& path)>;

// Installs `report` for the failures from now on (empty: none; they then
// go to standard error only). One report per process, the window's.
// Returns once a call of the report it replaces has returned, so that what
// that report refers to may go.
void report_launch_failures(LaunchFailureReport report);

// The launch of `path` failed: the installed report, if any, hears of it.
// Called before that launch's launch_finished(), so that whoever waits for
// the launchers finds the failure reported.
void launch_failed(const std::filesystem::path& path);

}  // namespace tavelio
