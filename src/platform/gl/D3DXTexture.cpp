// D3DXCreateTextureFromFileA: an image file into a managed, mipmapped texture.
#include "platform/D3DX.h"
#include "platform/Files.h"
#include "platform/gl/GlTexture.h"
#include "platform/gl/ImageDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002u);
// The largest image file read: an uncompressed 4096 x 2048 BMP or TGA of 32-bit pixels and its headers, the
// largest image the decoding budget lets through.
constexpr std::size_t kMaxImageFileBytes = (std::size_t{4096} * 2048 * 4) + (1u << 20);

UINT NextPowerOfTwo(UINT value)
{
    UINT result = 1;
    while (result < value) {
        result <<= 1;
    }
    return result;
}

// Averages 2 x 2 blocks (1 x 2 or 2 x 1 at the narrow end of the chain) of the level above.
std::vector<DWORD> HalveLevel(const std::vector<DWORD>& source, UINT width, UINT height, UINT newWidth,
                              UINT newHeight)
{
    std::vector<DWORD> result(static_cast<std::size_t>(newWidth) * newHeight);
    for (UINT y = 0; y < newHeight; ++y) {
        for (UINT x = 0; x < newWidth; ++x) {
            DWORD sum[4] = {};
            UINT count = 0;
            for (UINT dy = 0; dy < 2; ++dy) {
                for (UINT dx = 0; dx < 2; ++dx) {
                    const UINT sx = std::min(width - 1, x * 2 + dx);
                    const UINT sy = std::min(height - 1, y * 2 + dy);
                    const DWORD p = source[static_cast<std::size_t>(sy) * width + sx];
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += (p >> (8 * c)) & 0xFF;
                    }
                    ++count;
                }
            }
            DWORD pixel = 0;
            for (int c = 0; c < 4; ++c) {
                pixel |= ((sum[c] + count / 2) / count) << (8 * c);
            }
            result[static_cast<std::size_t>(y) * newWidth + x] = pixel;
        }
    }
    return result;
}

} // namespace

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture)
{
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    if (device == nullptr || data == nullptr || size == 0) {
        return D3DERR_INVALIDCALL;
    }
    D3DCAPS9 caps{};
    if (FAILED(device->GetDeviceCaps(&caps))) {
        return D3DERR_INVALIDCALL;
    }
    // An image may be no larger than the device's largest texture, and its texture (sides rounded up to
    // powers of two) no larger than the decoding budget: the file is outside input, and a few kilobytes of
    // it can describe gigabytes of pixels.
    ImageLimits limits;
    limits.maxWidth = caps.MaxTextureWidth;
    limits.maxHeight = caps.MaxTextureHeight;
    UINT declaredWidth = 0;
    UINT declaredHeight = 0;
    if (!ReadImageSize(data, size, declaredWidth, declaredHeight) ||
        static_cast<std::size_t>(std::min<UINT>(NextPowerOfTwo(declaredWidth), caps.MaxTextureWidth)) *
                std::min<UINT>(NextPowerOfTwo(declaredHeight), caps.MaxTextureHeight) >
            limits.maxPixels) {
        return D3DXERR_INVALIDDATA;
    }
    DecodedImage image;
    if (!DecodeImage(data, size, image, limits)) {
        return D3DXERR_INVALIDDATA;
    }
    // Sides become powers of two, no larger than the device allows.
    UINT width = std::min<UINT>(NextPowerOfTwo(image.width), caps.MaxTextureWidth);
    UINT height = std::min<UINT>(NextPowerOfTwo(image.height), caps.MaxTextureHeight);
    if (width != image.width || height != image.height) {
        image = ResizeImage(image, width, height);
    }
    const D3DFORMAT format = image.hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    IDirect3DTexture9* created = nullptr;
    HRESULT hr = device->CreateTexture(width, height, 0, 0, format, D3DPOOL_MANAGED, &created, nullptr);
    if (FAILED(hr)) {
        return hr;
    }
    std::vector<DWORD> level = std::move(image.pixels);
    const DWORD levels = created->GetLevelCount();
    // This layer's textures take whole levels straight to GL, without a lock's read-back.
    auto* gl = dynamic_cast<GlTexture*>(created);
    for (DWORD i = 0; i < levels; ++i) {
        if (gl != nullptr) {
            hr = gl->WriteLevel(i, level.data());
            if (FAILED(hr)) {
                created->Release();
                return hr;
            }
        } else {
            D3DLOCKED_RECT locked{};
            hr = created->LockRect(i, &locked, nullptr, 0);
            if (FAILED(hr)) {
                created->Release();
                return hr;
            }
            for (UINT y = 0; y < height; ++y) {
                std::memcpy(static_cast<std::uint8_t*>(locked.pBits) +
                                static_cast<std::size_t>(y) * locked.Pitch,
                            level.data() + static_cast<std::size_t>(y) * width, width * sizeof(DWORD));
            }
            created->UnlockRect(i);
        }
        if (i + 1 < levels) {
            const UINT newWidth = std::max(1u, width / 2);
            const UINT newHeight = std::max(1u, height / 2);
            level = HalveLevel(level, width, height, newWidth, newHeight);
            width = newWidth;
            height = newHeight;
        }
    }
    *texture = created;
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* path, IDirect3DTexture9** texture)
{
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    if (device == nullptr || path == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Content paths use "\" and any letter case, and the user's folder overlays the program folder. Only a
    // regular file within the image size limit is read (a folder, a FIFO or a device named by a content
    // file is not an image).
    std::vector<char> bytes;
    int systemError = 0;
    const FileReadError read =
        ReadRegularFile(ResolvePath(path, PathAccess::Read), kMaxImageFileBytes, bytes, systemError);
    if (read == FileReadError::CannotOpen) {
        return kFileNotFound;
    }
    if (read != FileReadError::None || bytes.empty()) {
        return D3DXERR_INVALIDDATA;
    }
    return D3DXCreateTextureFromFileInMemory(device, bytes.data(), static_cast<UINT>(bytes.size()), texture);
}
