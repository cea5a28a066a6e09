#pragma once
// `quorvel --render`: the bounce run from the command line, reporting on stderr.

#include "CommandLine.h"

// Bounces as the options say; returns the exit status (0 written, 1 failed with a one-line reason).
int RunRender(const CommandLineOptions& options);
