// The fish loader fuzz targets' set-up on top of the shared scratch folder: quiet loader messages, "\" turned
// into "/" as the program's file layer would, and a material library with materials of one, two and six
// texture pairs (one of them blended) for the meshes to name.
#pragma once

#include <string>

#include "SceneFuzzScratch.h"
#include "common/Globals.h"
#include "datafile/DataTextFile.h"
#include "fish/Model.h"
#include "scene/MaterialLibrary.h"

namespace fish_fuzz {

using fuzz_scratch::WriteInput;

inline void PutMap(DataTextFile& f, bool present, bool second)
{
    f.WriteBegin();
    f.WriteString("map");
    f.WriteBool(&present);
    if (present) {
        f.WriteString("a.tga");
        float matrix[16] = {};
        f.WriteFloat(matrix, 16);
        const bool no = false;
        const int state = 0;
        f.WriteBool(&no);
        f.WriteBool(&no);
        f.WriteInt(&state);
        f.WriteBool(&second);
        if (second) {
            const float value = 0.0f;
            f.WriteBegin();
            f.WriteString("b.tga");
            f.WriteInt(&state);
            f.WriteFloat(&value);
            f.WriteEnd();
        }
    }
    f.WriteEnd();
}

// The scratch folder with the materials "One", "Two" (blended) and "Six" in the process-wide library.
inline const std::string& ScratchFolder(const char* target)
{
    static const std::string folder = [target] {
        const std::string f = scene_fuzz::ScratchFolder(target);
        {
            DataTextFile out;
            out.Open((f + "/m.Material").c_str(), true, true);
            const int version = 1;
            const int count = 3;
            out.WriteInt(&version);
            out.WriteInt(&count);
            const char* names[3] = {"One", "Two", "Six"};
            for (int m = 0; m < 3; ++m) {
                const bool no = false;
                const bool blended = m == 1;
                const int zero = 0;
                const float value = 0.0f;
                float colour[4] = {1, 1, 1, 1};
                out.WriteBegin();
                out.WriteString("label");
                out.WriteString(names[m]);
                out.WriteInt(&zero);
                out.WriteBool(&no);
                out.WriteInt(&zero);
                out.WriteFloat(&value);
                out.WriteFloat(&value);
                out.WriteFloat(&value);
                out.WriteBool(&no);
                out.WriteBool(&blended);
                out.WriteFloat(&value);
                out.WriteFloat(&value);
                out.WriteBool(&no);
                out.WriteBool(&no);
                out.WriteBool(&no);
                for (int c = 0; c < 4; ++c) {
                    out.WriteFloat(colour, 4);
                }
                out.WriteInt(&zero);
                out.WriteInt(&zero);
                for (int map = 0; map < 5; ++map) {
                    PutMap(out, m == 2 ? map < 3 : map == 0, m == 1 || (m == 2 && map < 3));
                }
                out.WriteEnd();
            }
        }
        static MaterialLibrary library;
        library.Load("m", f);
        g_globals.materials = &library;
        return f;
    }();
    return folder;
}

// A three-bone skeleton: 0 the root with children 1 and 2.
inline const CSkeleton& SmallSkeleton()
{
    static const CSkeleton skeleton = [] {
        CSkeleton s;
        s.bones.resize(3);
        s.bones[0].children = {1, 2};
        s.bones[1].parent = 0;
        s.bones[1].localPosition = {0.0f, 1.0f, 0.0f};
        s.bones[2].parent = 0;
        s.bones[2].localRotation = {0.0f, 0.6f, 0.0f, 0.8f};
        return s;
    }();
    return skeleton;
}

} // namespace fish_fuzz
