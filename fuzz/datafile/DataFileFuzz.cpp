// Fuzz target: any bytes opened as a typed data file (either form, as the file's first bytes say) and read
// with a sequence of reads chosen by the input's last byte, the way a loader that expects another layout
// would meet them; every record read is written back in both forms, to a sink. The same bytes then go
// through the aqdata tool: printed, and converted to both forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "../FuzzScratch.h"
#include "DataFileTool.h"
#include "datafile/DataTextFile.h"

namespace {

// The writers choose the record's shape from (n, m): m > 1 is 2-D, else n values (a scalar for n = 1), so a
// record read back is written with (n, m) only when it has columns, and never when it holds no values.
void WriteBack(DataTextFile& sink, int type, const void* values, int n, int m)
{
    if (n * m == 0) {
        return;
    }
    if (m <= 1) {
        n *= m;
        m = 1;
    }
    const int code = type - 1;
    const int element = code - code % 3;
    if (element == 0) {
        sink.WriteBool(static_cast<const bool*>(values), n, m);
    } else if (element == 21) {
        sink.WriteFloat(static_cast<const float*>(values), n, m);
    } else {
        sink.WriteInt(static_cast<const int*>(values), n, m);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz_scratch::ScratchFolder("datafile") + "/input";
    if (!fuzz_scratch::WriteInput(path, data, size)) {
        return 0;
    }

    DataTextFile in;
    if (in.Open(path.c_str()) != 0) {
        return 0;
    }
    DataTextFile textSink;
    DataTextFile binarySink;
    textSink.Open("/dev/null", true, true);
    binarySink.Open("/dev/null", true, false);

    unsigned selector = size > 0 ? data[size - 1] : 0;
    int misses = 0;
    for (int step = 0; step < 4096 && misses < 8; ++step) {
        selector = selector * 1103515245u + 12345u;
        bool flags[4] = {};
        int ints[4] = {};
        float floats[4] = {};
        char text[256];
        int n = 0;
        int m = 0;
        switch ((selector >> 16) % 9) {
        case 0:
            in.ReadBool(flags, false, 4);
            break;
        case 1:
            in.ReadInt(ints, false, 4);
            break;
        case 2:
            in.ReadFloat(floats, false, 4);
            break;
        case 3: {
            float* all = in.ReadFloat(nullptr, true, 0);
            if (all) {
                WriteBack(textSink, 22, all, in.LastN(), in.LastM());
            }
            delete[] all;
            break;
        }
        case 4:
            in.ReadString(text);
            if (in.LastType() > 0) {
                textSink.WriteString(text);
                binarySink.WriteString(text);
            }
            break;
        case 5:
            in.SkipTag();
            break;
        case 6: {
            int typeCode = 0;
            DataValuePtr value = in.ReadRecord(typeCode, n, m);
            if (typeCode >= 0 && typeCode < 26 && !value) {
                std::abort(); // a record without its value: a writer would dereference nothing
            }
            if (typeCode >= 0) {
                textSink.WriteRecord(typeCode, value.get(), n, m);
                binarySink.WriteRecord(typeCode, value.get(), n, m);
            }
            break;
        }
        default: {
            DataValuePtr value = in.ReadValue(n, m);
            if (value && in.LastByteCount() / (n * m > 0 ? n * m : 1) == 4) {
                WriteBack(textSink, in.LastType(), value.get(), n, m);
                WriteBack(binarySink, in.LastType(), value.get(), n, m);
            }
            break;
        }
        }
        misses = in.LastType() < 0 ? misses + 1 : 0;
    }
    in.Close();

    std::ostringstream printed;
    std::ostringstream messages;
    PrintDataFile(path, printed, messages);
    ConvertDataFile(path, "/dev/null", true, messages);
    ConvertDataFile(path, "/dev/null", false, messages);
    return 0;
}
