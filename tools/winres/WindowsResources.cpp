// aq_winres: writes what the Windows program's resource script takes from src/res, for the cross build,
// where these files are compiled with windres: aquarium.ico (the saver's icon at 16, 32, 48 and 256 pixels,
// 32-bit images with alpha) and strings.rc (the string table in English, UTF-8). Runs on the build machine.
//
//   aq_winres <folder>     exit status 0 when both files were written, 1 when one could not be, 2 on misuse
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "res/SaverIcon.h"
#include "res/StringTable.h"

namespace {

void Put16(std::string& out, unsigned v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One icon image as the ICO format holds it: a BITMAPINFOHEADER of twice the height, the 32-bit pixels
// bottom row first, then the 1-bit AND mask (all zero: alpha decides).
std::string IconImageBytes(int size)
{
    const std::vector<std::uint32_t> pixels = DrawSaverIcon(size, size > 32 ? 4 : 1);
    std::string out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(size));
    Put32(out, static_cast<std::uint32_t>(size * 2));
    Put16(out, 1);
    Put16(out, 32);
    for (int i = 0; i < 6; ++i) {
        Put32(out, 0);
    }
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            Put32(out, pixels[static_cast<std::size_t>(y * size + x)]);
        }
    }
    const int maskRow = ((size + 31) / 32) * 4;
    out.append(static_cast<std::size_t>(maskRow * size), '\0');
    return out;
}

std::string IconFile()
{
    const int sizes[] = {16, 32, 48, 256};
    std::vector<std::string> images;
    for (int size : sizes) {
        images.push_back(IconImageBytes(size));
    }
    std::string out;
    Put16(out, 0);
    Put16(out, 1); // an icon
    Put16(out, static_cast<unsigned>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = sizes[i];
        out.push_back(static_cast<char>(size == 256 ? 0 : size)); // 0 stands for 256
        out.push_back(static_cast<char>(size == 256 ? 0 : size));
        out.push_back(0); // no palette
        out.push_back(0);
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, static_cast<std::uint32_t>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const std::string& image : images) {
        out += image;
    }
    return out;
}

// A resource-script string literal: quotes doubled, backslashes and line breaks escaped.
std::string Quoted(const char* text)
{
    std::string out = "\"";
    for (const char* p = text; *p != '\0'; ++p) {
        switch (*p) {
        case '"':
            out += "\"\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += *p;
        }
    }
    return out + "\"";
}

std::string StringTable()
{
    std::string out = "// The string table of src/res/StringTable.cpp, written by aq_winres.\n"
                      "#pragma code_page(65001)\nSTRINGTABLE\nBEGIN\n";
    for (UINT id = 0; id < 0x10000; ++id) {
        if (const char* text = FindResourceString(id)) {
            out += "    " + std::to_string(id) + ", " + Quoted(text) + "\n";
        }
    }
    return out + "END\n";
}

bool Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    out.close();
    if (!out) {
        std::fprintf(stderr, "aq_winres: %s: cannot be written\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: aq_winres <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Both files are attempted, so a failure of the first does not hide one of the second.
    const bool icon = Write(folder + "/aquarium.ico", IconFile());
    const bool strings = Write(folder + "/strings.rc", StringTable());
    return icon && strings ? 0 : 1;
}
