// What the program says about itself: `aquarium --help` (its modes, switches, the environment it reads and
// where its files go) and `aquarium --version`.
#pragma once

#include <cstdio>

enum class InfoRequest { None, Help, Version };

// --help or --version (also with one dash) anywhere on the command line; the first of them counts.
InfoRequest FindInfoRequest(int argc, char** argv);

// Writes the help text, or the program's name and version, to `out`.
void PrintHelp(std::FILE* out);
void PrintVersion(std::FILE* out);
