// SaveReplacing: how the settings files are rewritten without ever losing the previous one. The new
// content goes to a temporary file beside the target (in the user folder where the program folder is
// read-only); only when it is complete and on disk does it replace the target in one step. A failed write,
// or a process that dies midway, leaves the previous file as it was.
#pragma once

#include <functional>
#include <string>

// Writes the file that `path` names for writing (see ResolvePath). `write` receives the real path of the
// temporary file, writes it and returns whether the written file is complete (it reads it back to know).
// Returns true when the target was replaced; false leaves the target untouched and removes the temporary
// file.
bool SaveReplacing(const char* path, const std::function<bool(const std::string& temporaryPath)>& write);
