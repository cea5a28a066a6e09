#pragma once
// Where the program's own data files (the marker mesh, the room picture) are found.

#include <string>

// The path of `fileName` in the program directory: the running executable's directory, or for an
// installed program ../share/quorvel beside it. When neither holds the file, the path in the
// executable's directory, so the load that follows fails and reports it.
std::string ProgramDataFile(const std::string& fileName);
