// SaveReplacing: how the settings files are rewritten without ever losing the previous one. The new
// content goes to a temporary file beside the target (in the user folder where the program folder is
// read-only; beside the file a symbolic link leads to, so the link stays); only when it is complete and on
// disk does it replace the target in one step. A failed write, or a process that dies midway, leaves the
// previous file as it was, and its temporary file is removed by the next save. A file that was not read
// whole is kept aside before it is replaced, so what the program could not understand is never lost.
#pragma once

#include <functional>
#include <string>

// What a load found of a settings file.
enum class SettingsFileRead {
    Missing,  // nothing there: the record keeps its values
    Whole,    // every record the layout names, and nothing after them
    NotWhole, // there, but unreadable, cut short, or not in the layout: only what was understood is used
};

// Writes the file that `path` names for writing (see ResolvePath). Temporary files of earlier saves whose
// process has died are removed first. `readBack` (may be empty) reads a file with the loader's own rules:
// when the file now at the target does not read whole, a copy of it is kept first as <target>.bad (.bad.2,
// ... when that exists; see KeepAsideCopy) and the user is told so once, in screenSaver.tra and on stderr;
// when no copy can be made nothing is replaced. `write` receives the real path of the temporary file,
// writes it and returns whether the written file is complete (it reads it back to know). Returns true when
// the target was replaced; false leaves the target untouched and removes the temporary file.
bool SaveReplacing(const char* path,
                   const std::function<SettingsFileRead(const std::string& realPath)>& readBack,
                   const std::function<bool(const std::string& temporaryPath)>& write);
// Removes the temporary files that killed saves of `path` left (see RemoveStaleTemporaries); every save does
// so too.
void RemoveStaleSaves(const char* path);
