// The seam through which both data file classes turn a path given by a caller (or read from a content file)
// into the path they open, so that the application can route them through its file layer ("\" separators,
// letter case, the per-user overlay folder).
#pragma once

#include <string>

// Called once per Open with the caller's path; returns the path to open. `forWriting` tells a read from a
// write. The resolver must not fail: it returns the path unchanged when it has nothing better.
using DataFilePathResolver = std::string (*)(const char* path, bool forWriting);

// Installs the resolver used by every later Open; nullptr restores the default, which returns the path as
// given. Log lines always name the caller's path.
void SetDataFilePathResolver(DataFilePathResolver resolver);
std::string ResolveDataFilePath(const char* path, bool forWriting);

// Installs the program's file layer as the resolver ("\" separators, letter case, the user overlay first),
// as the program does before it loads content; tools and tests that read content do the same.
void UseFileLayerForDataFiles();
