// Replacing a file on disk without ever losing it: the writers of the settings files and of screenshots
// put the new content in a temporary file beside the file they replace and rename it into place. These
// are the steps around that rename: where the file really is (through symbolic links), names for the
// temporary files and the clean-up of those a killed writer left, a kept copy of a file about to be
// replaced, and a checked write of bytes to a file. Every path here is a real path on disk (see
// ResolvePath in Files.h).
#pragma once

#include <string>
#include <string_view>

// The file that replacing `realPath` has to replace: when `realPath` is a symbolic link, the end of its
// chain of links (relative links taken from their link's folder; at most 40 links), so the link stays a
// link and its target gets the new content; otherwise `realPath` itself. A dangling link gives the path it
// points to (the replacement creates it); a loop gives `realPath`.
std::string FollowLinks(const std::string& realPath);

// A new name for a temporary file beside `target`: target + ".new-" + this process's id + "-" + eight
// random hexadecimal digits, so the process that made it can be told from the name.
std::string TemporaryNameBeside(const std::string& target);

// Removes the temporary files beside `target` that a writer killed midway left behind: those named by
// TemporaryNameBeside whose process no longer runs, and those of the older form without a process id
// (target + ".new-" + eight hexadecimal digits) once they are an hour old. Files of a process that still
// runs are never touched; nor is anything else. Returns how many were removed.
int RemoveStaleTemporaries(const std::string& target);

// Keeps a copy of the file at `target` under the first free name of target.bad, target.bad.2, ... (a hard
// link where the file system has them, else a copy whose data is on disk before this returns). Returns
// the name used, or an empty string when no copy could be made.
std::string KeepAsideCopy(const std::string& target);

// Puts `bytes` into the file at `realPath` and reports whether every byte reached it. A regular file (or a
// path with nothing there yet) is replaced whole: the bytes go to a temporary file beside the end of its
// links, are flushed to disk and renamed over it, so a failure leaves the previous file untouched and no
// temporary file behind. Anything else that is there (a character device such as /dev/null or /dev/full,
// a pipe) is written in place, each write checked. On failure `error` receives the system's text of what
// went wrong.
bool WriteFileReplacing(const std::string& realPath, std::string_view bytes, std::string& error);
