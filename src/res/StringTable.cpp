// The string table entries, in English, shown through the catalogs.
#include "res/StringTable.h"

#include "platform/Translation.h"

#include <cstring>

namespace {

// Keeps the program's texts under numeric ids and hands them out translated. FindResourceString
// searches the table and passes the English text it finds through Translate; LoadString builds on
// it and copies the result into the caller's buffer, cut to fit, in the manner of the Win32 call.
// The table itself stays in English, as N_ only marks the texts, and translation happens anew at
// each lookup.
struct Entry {
    UINT id;
    // Points to a string literal, so an entry owns nothing and the table can be constexpr.
    const char* text;
};

// English source texts; the catalogs give them in the user's language (zh_CN holds the texts this table was
// first written with).
constexpr Entry kEntries[] = {
    {1, N_("Aquarium")},
    {2100, N_("The screen saver met a problem it could not name.")},
    {2101, N_("No OpenGL 3.3 context could be made for the screen saver. Install an OpenGL 3.3 driver: the "
              "Mesa drivers (Debian package libgl1-mesa-dri) or your graphics card's own.")},
    {2102, N_("The screen saver could not be initialised.")},
    {2103, N_("The graphics device could not be created.")},
    {2104, N_("No compatible graphics device was found.")},
    {2105, N_("No hardware-accelerated graphics device was found.")},
    {2106, N_("Your hardware graphics accelerator lacks a feature the screen saver needs.")},
    {2107, N_("With the current desktop display settings, your hardware graphics accelerator lacks a feature "
              "the screen saver needs.")},
    {2108, N_("The media the screen saver needs could not be loaded.")},
    {2109, N_("The graphics device could not be reset.")},
    {2110, N_("Not enough memory.")},
    {2111, N_("Not enough video memory.")},
    {2112, N_("No preview available")},
    {2200, N_("This video adapter supports hardware 3-D rendering. The screen saver can be shown on this "
              "monitor in full.")},
    {2201,
     N_("This video adapter supports hardware 3-D rendering, but not the features the screen saver "
        "needs. Software rendering will be used instead; the screen saver can be shown on this monitor.")},
    {2202, N_("This video adapter supports hardware 3-D rendering, but the features the screen saver needs "
              "are available neither in hardware nor in software. The screen saver cannot be shown on this "
              "monitor.")},
    {2203, N_("This video adapter supports hardware 3-D rendering, but not the features the screen saver "
              "needs, and no software rendering is available. The screen saver cannot be shown on this "
              "monitor.")},
    {2204, N_("This video adapter does not support hardware 3-D rendering; software rendering can be used "
              "instead. The screen saver can be shown on this monitor.")},
    {2205, N_("This video adapter does not support hardware 3-D rendering, and software rendering lacks the "
              "features the screen saver needs. The screen saver cannot be shown on this monitor.")},
    {2206, N_("This video adapter does not support hardware 3-D rendering, and no software rendering is "
              "available. The screen saver cannot be shown on this monitor.")},
    {2207, N_("This video adapter supports hardware 3-D rendering, but it has been disabled. Software "
              "rendering can be used instead; the screen saver can be shown on this monitor.")},
    {2208, N_("This video adapter supports hardware 3-D rendering, but it has been disabled, and software "
              "rendering lacks the features the screen saver needs. The screen saver cannot be shown.")},
    {2209, N_("This video adapter supports hardware 3-D rendering, but it has been disabled, and no software "
              "rendering is available. The screen saver cannot be shown on this monitor.")},
    {2210, N_("The screen saver can use hardware 3-D rendering on this monitor.")},
    {2211, N_("The screen saver can use software 3-D rendering on this monitor.")},
    {2212, N_("The screen saver cannot be shown on this monitor.")},
};

} // namespace

const char* FindResourceString(UINT id)
{
    // The first entry with the id wins, so ids must be unique: a second entry with the same id
    // would never be reached.
    for (const Entry& e : kEntries) {
        if (e.id == id) {
            return Translate(e.text);
        }
    }
    return nullptr;
}

// Returns the number of bytes copied, without the terminator. It returns 0 and leaves the buffer
// alone for an unknown id, a null buffer or a size below 1. A size of 1 also gives 0, but writes
// an empty string.
int LoadString(HINSTANCE /*instance*/, UINT id, char* buffer, int size)
{
    const char* text = FindResourceString(id);
    // The size must be checked before the subtraction below: size - 1 would turn negative and
    // become a huge std::size_t.
    if (text == nullptr || buffer == nullptr || size <= 0) {
        return 0;
    }
    std::size_t n = std::strlen(text);
    if (n > static_cast<std::size_t>(size - 1)) {
        // One byte is kept for the terminator: the 18 bytes of "Not enough memory." in a buffer of
        // 10 are cut to 9.
        n = static_cast<std::size_t>(size - 1);
        // Step back over continuation bytes so a cut never leaves half a character.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
            // text[n] is the first byte left out. If a two-byte character sits at 8 and 9 and n is
            // 9, text[9] is a continuation byte, so n drops to 8 and the whole character goes.
            --n;
        }
    }
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
