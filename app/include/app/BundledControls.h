#pragma once

#include <string>

// The control libraries that come with the program: when the registry lacks one of their classes,
// or names a library file that is gone, the bundled library registers itself, so a program
// started from the desktop menu finds its controls.
void RegisterBundledControls(const std::string& programDir);
