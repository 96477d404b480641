// Fuzz target: any bytes opened as a checked text ("ORVT") file and read with a sequence of typed reads
// chosen by the input's last byte; what ReadAny returns is written back to a sink.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../FuzzScratch.h"
#include "datafile/TypedTextFile.h"

// Writes the input to a scratch file, opens it through TypedTextFile and calls its readers in an
// order that a small generator derives from the input, so the same bytes replay the same calls.
// Values that ReadAny hands over go to a second TypedTextFile opened on /dev/null, which runs the
// typed writer on parsed data.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz_scratch::ScratchFolder("orvt") + "/input";
    if (!fuzz_scratch::WriteInput(path, data, size)) {
        return 0;
    }

    TypedTextFile in;
    if (in.Open(path.c_str(), 1) != 0) {
        return 0;
    }
    TypedTextFile sink;
    sink.Open("/dev/null", 2);

    unsigned selector = size > 0 ? data[size - 1] : 0;
    // Only end of file ends the loop early, so reading goes on after other errors; the cap of 4096
    // steps bounds inputs that never reach the end.
    for (int step = 0; step < 4096 && in.LastError() != DataFileBase::kEndOfFile; ++step) {
        // Unsigned arithmetic wraps by definition. With a last byte of 1 the selector becomes
        // 1103527590, its bits from 16 up are 16838, and 16838 % 16 picks case 6, ReadByte.
        selector = selector * 1103515245u + 12345u;
        float floats[4] = {};
        int ints[4] = {};
        DWORD dwords[2] = {};
        short shorts[2] = {};
        WORD words[2] = {};
        signed char chars[2] = {};
        BYTE bytes[2] = {};
        bool flags[2] = {};
        char text[256];
        int typeCode = 0;
        int n = 0;
        int m = 0;
        switch ((selector >> 16) % 16) {
        case 0:
            in.ReadFloat(floats, 4);
            break;
        case 1:
            in.ReadInt(ints, 4);
            break;
        case 2:
            in.ReadDword(dwords, 2);
            break;
        case 3:
            in.ReadShort(shorts, 2);
            break;
        case 4:
            in.ReadWord(words, 2);
            break;
        case 5:
            in.ReadChar(chars, 2);
            break;
        case 6:
            in.ReadByte(bytes, 2);
            break;
        case 7:
            in.ReadBool(flags, 2);
            break;
        case 8:
            in.ReadString(text);
            break;
        case 9:
            in.ReadIdentifier(text);
            break;
        case 10:
            in.ReadBegin();
            break;
        case 11:
            in.ReadEnd();
            break;
        case 12:
            in.ReadArray1D(n);
            break;
        case 13:
            in.ReadArray2D(n, m);
            break;
        // Selections 14 and 15 both land here, so ReadAny gets two of the sixteen slots.
        default: {
            DataValuePtr value = in.ReadAny(typeCode, n, m);
            if (value) {
                sink.WriteTyped(typeCode, value.get(), n, m, "fuzz");
            } else if (typeCode >= 26 && typeCode <= 27) {
                sink.WriteTyped(typeCode, nullptr, 1, 1, nullptr);
            }
            break;
        }
        }
    }
    return 0;
}
