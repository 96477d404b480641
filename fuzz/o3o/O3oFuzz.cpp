// Fuzz target: any bytes as an object file (.o3o), built into a static model against materials with
// no, one, two and seven texture pairs (named n0, n1, n2, n7); the animation file is the input as well.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../SceneFuzzScratch.h"
#include "common/Globals.h"
#include "datafile/DataTextFile.h"
#include "scene/MaterialLibrary.h"
#include "scene/StaticModel.h"

using scene_fuzz::WriteInput;

// Loads a static model from the input against a material library that outlives the call. The first
// call writes a material file through DataTextFile and loads it into a static; later calls reuse
// that library and replace just the two input files. The model reaches the library through
// g_globals.materials, so the pointer is set before Load and cleared before returning.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = scene_fuzz::ScratchFolder("o3o");
    // The lambda runs once per process, on the first input. Its writes must follow the order the
    // material loader reads, since the file is one sequence of values.
    static MaterialLibrary materials = [&] {
        // A material file written once: materials whose present maps give 0, 1, 2 and 7 texture pairs.
        DataTextFile f;
        const std::string path = folder + "/fuzz.Material";
        f.Open(path.c_str(), true, false);
        const int version = 1;
        const int counts[4] = {0, 1, 2, 7};
        const int count = 4;
        f.WriteInt(&version);
        f.WriteInt(&count);
        for (int pairs : counts) {
            const std::string name = "n" + std::to_string(pairs);
            const int zero = 0;
            const float value = 0.0f;
            const bool no = false;
            const float colour[4] = {1, 1, 1, 1};
            f.WriteBegin();
            f.WriteString("label");
            f.WriteString(name.c_str());
            f.WriteInt(&zero);
            f.WriteBool(&no);
            f.WriteInt(&zero);
            for (int i = 0; i < 3; ++i) {
                f.WriteFloat(&value);
            }
            for (int i = 0; i < 2; ++i) {
                f.WriteBool(&no);
            }
            for (int i = 0; i < 2; ++i) {
                f.WriteFloat(&value);
            }
            for (int i = 0; i < 3; ++i) {
                f.WriteBool(&no);
            }
            for (int i = 0; i < 4; ++i) {
                f.WriteFloat(colour, 4);
            }
            f.WriteInt(&zero);
            f.WriteInt(&zero);
            for (int map = 0; map < 5; ++map) {
                // A material has five maps, and each present map may hold a second one. For 2
                // pairs, maps 0 and 1 are present; for 7, all five are present and maps 0 and 1
                // also have a second image, giving 5 + 2.
                const bool present = map < pairs;
                const bool second = map + 5 < pairs;
                const float matrix[16] = {};
                f.WriteBegin();
                f.WriteString("map");
                f.WriteBool(&present);
                // An absent map ends after its flag, so nothing but the closing mark follows it.
                if (present) {
                    f.WriteString("image.tga");
                    f.WriteFloat(matrix, 16);
                    f.WriteBool(&no);
                    f.WriteBool(&no);
                    f.WriteInt(&zero);
                    f.WriteBool(&second);
                    if (second) {
                        f.WriteBegin();
                        f.WriteString("second.tga");
                        f.WriteInt(&zero);
                        f.WriteFloat(&value);
                        f.WriteEnd();
                    }
                }
                f.WriteEnd();
            }
            f.WriteEnd();
        }
        f.Close();
        MaterialLibrary library;
        library.Load("fuzz", folder);
        return library;
    }();
    // Both names share the stem "fuzz" that Load is given, so one input drives both files.
    WriteInput(folder + "/fuzz.o3o", data, size);
    WriteInput(folder + "/fuzz.o3o.o3a", data, size);
    g_globals.materials = &materials;
    StaticModel model;
    model.Load("fuzz", folder);
    g_globals.materials = nullptr;
    return 0;
}
