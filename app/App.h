#pragma once
#include "app/CommandLine.h"

namespace tt::app {

/// Exit codes of the executable.
enum ExitCode : int { EXIT_DONE = 0, EXIT_RUNTIME_FAILURE = 1, EXIT_USAGE = 2 };

/// Sets up the data folder, log, random seed, project settings and assets, then runs the
/// frame loop as the options ask. Returns the exit code.
int Run(const Options& options);

}  // namespace tt::app
