// What the system backends supply to the portable ShellExecute (core/Shell.cpp).
#pragma once

// The first argument ShellExecute hands the launcher, before the file: the desktop's "open" handler on
// Linux ("xdg-open"), the "open" verb on Windows, whose launcher passes the file to the system's shell. A
// static string, never null.
const char* ShellOpenProgram();
