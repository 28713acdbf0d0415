#pragma once
#include "app/CommandLine.h"
#include "app/FrameDriver.h"

namespace tt::app {

/// Exit codes of the executable.
enum ExitCode : int { EXIT_DONE = 0, EXIT_RUNTIME_FAILURE = 1, EXIT_USAGE = 2 };

/// Sets up the data folder, log, random seed, project settings and assets, then loads the start
/// scene (which loads the main scene) and runs the frame loop as the options ask. `driver`,
/// when given, is called around every frame and may end the run. Returns the exit code: 1 when
/// a scene fails to load.
int Run(const Options& options, FrameDriver* driver = nullptr);

}  // namespace tt::app
