// The scene loader fuzz targets' set-up on top of the shared scratch folder: quiet message boxes, and content
// paths joined with "\" turned into "/" as the program's file layer would.
#pragma once

#include <algorithm>
#include <string>

#include "FuzzScratch.h"
#include "datafile/DataFilePath.h"
#include "scene/LoaderMessages.h"

namespace scene_fuzz {

using fuzz_scratch::WriteInput;

inline void Quiet(const char*, const char*) {}

inline std::string Slashes(const char* path, bool)
{
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// The scratch folder, made on the first call with the loaders' hooks installed; `target` names it.
inline const std::string& ScratchFolder(const char* target)
{
    static const bool hooked = [] {
        SetLoaderMessageHandler(&Quiet);
        SetDataFilePathResolver(&Slashes);
        return true;
    }();
    (void)hooked;
    return fuzz_scratch::ScratchFolder(target);
}

} // namespace scene_fuzz
