#pragma once
// What a save or write-back killed mid-way leaves: the hidden temporary beside the file it was
// to replace (".walk.a3d.Xy12Ab", ".a3dsave.tmp.Xy12Ab"). The folders written to are noted in
// the state folder first, so the next start can find and remove them.

#include <string>

namespace leftovers {

// The state folder's folder of paths kept from an earlier session.
inline constexpr const char* RECOVERED_FOLDER = "recovered";

// Notes the folder of `file` before a path is written there.
void NoteWriteFolder(const std::string& stateDir, const std::string& file);

// Removes this program's leftovers from the state folder, its recovered/ folder and the folders
// noted: hidden temporaries of a path file that no live writer holds.
void Remove(const std::string& stateDir);

} // namespace leftovers
