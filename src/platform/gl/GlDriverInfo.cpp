// Driver identification from the GL strings.
#include "platform/gl/GlDriverInfo.h"

#include "platform/gl/Gl.h"

#include <cstdint>
#include <cstring>

namespace {

// Reads the identification strings and texture limit of the current GL context, then derives an
// adapter's names, hashed identifier and device type from them. ReadGlDriverInfo needs that
// context; DescribeDriver works from the filled record alone. A null string from GL becomes empty
// here, because std::string must not be built from a null pointer.
std::string GlString(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

std::uint64_t Fnv(const std::string& text, std::uint64_t seed)
{
    std::uint64_t hash = seed;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

} // namespace

GlDriverInfo ReadGlDriverInfo()
{
    GlDriverInfo info;
    info.vendor = GlString(GL_VENDOR);
    info.renderer = GlString(GL_RENDERER);
    info.version = GlString(GL_VERSION);
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "lavapipe"}) {
        if (info.renderer.find(name) != std::string::npos) {
            info.software = true;
        }
    }
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    // A query that leaves size at 0 keeps the record's default of 2048.
    if (size > 0) {
        info.maxTextureSize = static_cast<UINT>(size);
    }
    return info;
}

void DescribeDriver(const GlDriverInfo& info, AdapterDescription& adapter)
{
    // Without a space, find gives npos and substr keeps the whole name; "llvmpipe (x)" gives
    // "llvmpipe".
    const std::size_t space = info.renderer.find(' ');
    adapter.driver = info.renderer.substr(0, space);
    adapter.description = info.renderer.empty() ? "OpenGL" : info.renderer;
    // The same GPU with the same driver build gives the same identifier.
    const std::string key = info.vendor + "\n" + info.renderer + "\n" + info.version;
    const std::uint64_t low = Fnv(key, 1469598103934665603ull);
    // Seeding the second pass from the first result makes the upper half a different hash of the
    // same key.
    const std::uint64_t high = Fnv(key, low ^ 0x9E3779B97F4A7C15ull);
    GUID id{};
    id.Data1 = static_cast<DWORD>(low);
    id.Data2 = static_cast<WORD>(low >> 32);
    // Twelve hash bits stay and the top hex digit becomes 4: 0xABCD turns into 0x4BCD.
    id.Data3 = static_cast<WORD>((low >> 48 & 0x0FFF) | 0x4000);
    for (int i = 0; i < 8; ++i) {
        id.Data4[i] = static_cast<BYTE>(high >> (8 * i));
    }
    adapter.deviceIdentifier = id;
    // This is 16 bits of the vendor string's hash, not a PCI vendor number.
    adapter.vendorId = static_cast<DWORD>(Fnv(info.vendor, 1469598103934665603ull) & 0xFFFF);
    adapter.hal = !info.software;
    adapter.sw = info.software;
    adapter.maxTextureSize = info.maxTextureSize;
}
