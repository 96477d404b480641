// The string table entries, exactly as the program shows them.
#include "res/StringTable.h"

#include <cstring>

namespace {

// Maps numeric resource ids to fixed UTF-8 texts. FindResourceString searches the table and
// returns a pointer to the literal itself, which stays valid for the whole run and must not be
// freed or written to. LoadString builds on it and copies the text into the caller's buffer, cut
// to fit.
struct Entry {
    UINT id;
    const char* text;
};

constexpr Entry kEntries[] = {
    {1, "Korvessa"},
    {2100, "这是一个屏保未能指明的问题。"},
    {2101, "Direct3D 8.0 不能初始化，请更新 DirectX 到最新版本。"},
    {2102, "无法初始化此屏保。"},
    {2103, "无法创建 Direct3D 设备。"},
    {2104, "未找到一个兼容的 Direct3D 设备。"},
    {2105, "没有发现硬件加速器 Direct3D 设备。"},
    {2106, "屏保需要的功能在你的 Direct3D 硬件加速器上不可用。"},
    {2107, "由于当前的桌面显示设置，屏保需要的功能在你的 Direct3D 硬件加速器上不可用。"},
    {2108, "无法载入需要的媒体。"},
    {2109, "无法重置 Direct3D 设备。"},
    {2110, "内存不足。"},
    {2111, "显存不足。"},
    {2112, "无可用预览"},
    {2200, "此视频适配器支持硬件 3D 渲染功能。 此屏保能够在显示器上完美显示。"},
    {2201, "此视频适配器支持硬件 3D "
           "渲染功能，但是此屏保需要的功能因为硬件不可用。将使用软件着色代替，屏保能够显示于此显示器上。"},
    {2202, "此视频适配器支持硬件 3D "
           "渲染功能，但是此屏保需要的功能因为硬件或者软件不可用。此屏保不能显示于此显示器上。"},
    {2203, "此视频适配器支持硬件 3D "
           "渲染功能，但是此屏保需要的功能因为硬件件不可用。没有软件着色可用，此屏保不能显示于此显示器上。"},
    {2204, "此视频适配器不支持硬件 3D 渲染功能，可以使用软件着色代替。屏保能够显示于此显示器上。"},
    {2205, "视频适配器无法支持硬件 3D "
           "渲染功能，屏保需要的功能由于软件着色不可用，因此，屏保无法显示于此显示器上。"},
    {2206, "此视频适配器不支持硬件3D 渲染功能，没有软件着色可用，因此，屏保将无法显示在此显示器上。  "},
    {2207, "视频适配器支持硬件 3D 渲染，但是已被禁用， 可以使用软件着色代替，因此，屏保可以显示在显示器上。"},
    {2208, "视频适配器支持硬件 3D渲染功能，但已被禁用。此屏保由于软件渲染不可用，因此将无法显示。"},
    {2209, "此视频适配器支持硬件 3D 渲染功能， "
           "但是它已被禁用。没有软件渲染可用，所以，此屏保不能在此显示器上显示。"},
    {2210, "此屏保在此显示器上能够使用硬件 3D 渲染功能。"},
    {2211, "此屏保在此显示器上能够使用软件 3D 渲染功能。"},
    {2212, "屏保不能显示于次显示器上。"},
};

} // namespace

const char* FindResourceString(UINT id)
{
    // The first match wins, so a second entry with an id already in use would not be found.
    for (const Entry& e : kEntries) {
        if (e.id == id) {
            return e.text;
        }
    }
    return nullptr;
}

int LoadString(HINSTANCE /*instance*/, UINT id, char* buffer, int size)
{
    const char* text = FindResourceString(id);
    // The buffer is left untouched in these cases, without even a terminator, so a caller must
    // check for 0 before reading it.
    if (text == nullptr || buffer == nullptr || size <= 0) {
        return 0;
    }
    std::size_t n = std::strlen(text);
    if (n > static_cast<std::size_t>(size - 1)) {
        // text[n] is the first byte left out. The text of 2110 has five characters of 3 bytes
        // each: with size 9, n starts at 8, inside the third character, and steps back to 6, which
        // keeps two whole characters.
        n = static_cast<std::size_t>(size - 1);
        // Step back over continuation bytes so a cut never leaves half a character.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
            --n;
        }
    }
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
