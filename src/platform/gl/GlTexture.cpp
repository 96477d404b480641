// Texture levels in memory and their GL mirror.
#include "platform/gl/GlTexture.h"

#include "platform/gl/GlDevice.h"

#include <algorithm>

namespace {

// Keeps the levels of a 2-D texture in a GL texture object and lends them to callers through
// memory buffers. The constructor only records level sizes; CreateGlObject then makes the GL
// object, and WriteLevel or a lock and unlock pair changes its content. LockRect reads a level
// back from GL unless its bytes are already in memory, and UnlockRect uploads and frees them. When
// no GL object can be reached, the bytes in memory are the only copy and stay there. Each method
// that binds or deletes a texture with the device still attached reports it through
// TextureBindingChanged.
struct GlFormat {
    GLint internalFormat;
    GLenum format;
    GLenum type;
    bool opaque; // the format's alpha bits (if any) are ignored: sample alpha as 1
};

// The packed _REV types with GL_BGRA read a texel as one integer with alpha in the top bits, which
// is the Direct3D layout, so no texel is converted on the way. X formats share the row of their A
// twin and differ only in the opaque flag. An internal format of 0 marks an unsupported format.
GlFormat GlFormatOf(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false};
    case D3DFMT_X8R8G8B8:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true};
    case D3DFMT_A4R4G4B4:
        return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false};
    case D3DFMT_R5G6B5:
        return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true};
    case D3DFMT_A1R5G5B5:
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false};
    case D3DFMT_X1R5G5B5:
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true};
    default:
        return {0, 0, 0, true};
    }
}

} // namespace

UINT FullChainLevels(UINT width, UINT height)
{
    // The larger side decides: 8 x 2 goes to 4 x 1, 2 x 1 and 1 x 1, which makes 4 levels. The
    // side that reaches 1 first stays there.
    UINT levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++levels;
    }
    return levels;
}

bool GlTexture::SupportedFormat(D3DFORMAT format)
{
    return GlFormatOf(format).internalFormat != 0;
}

// Each format other than the two 32-bit ones gives 2, including unsupported ones, so the answer
// only means something once SupportedFormat is true.
UINT GlTexture::BytesPerPixel(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 4 : 2;
}

GlTexture::GlTexture(GlDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                     D3DPOOL pool)
    : GlResource(device, pool), usage_(usage), format_(format)
{
    for (UINT i = 0; i < levels; ++i) {
        Level level;
        // The shift halves per level and would reach 0 on the shorter side: for 256 x 64, level 7
        // is 2 wide and 64 >> 7 is 0, which is raised to 1.
        level.width = std::max(1u, width >> i);
        level.height = std::max(1u, height >> i);
        levels_.push_back(std::move(level));
    }
}

GlTexture::~GlTexture()
{
    // An orphaned texture has a null device and no name, so it makes no GL call here. Otherwise
    // the context must be current first, because GL deletes names in whichever context is current.
    if (device_ != nullptr && name_ != 0 && device_->MakeCurrent()) {
        glDeleteTextures(1, &name_);
        device_->TextureBindingChanged();
    }
}

bool GlTexture::HasAlpha() const
{
    return !GlFormatOf(format_).opaque;
}

bool GlTexture::CreateGlObject(const std::vector<const void*>* texels)
{
    const GlFormat gl = GlFormatOf(format_);
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default maximum level is 1000, so a chain that stops before 1 x 1 would count as
    // incomplete when sampled with mipmaps. The limit makes the levels present the whole chain.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels_.size()) - 1);
    if (gl.opaque) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
    // Without texels, levels start zeroed from one buffer of the largest level's size that is freed again.
    std::vector<std::uint8_t> zeros;
    // A list with fewer pointers than levels is ignored as a whole and the texture starts zeroed.
    // From here on, an empty zero buffer is the sign that the caller's texels are used.
    if (texels == nullptr || texels->size() < levels_.size()) {
        zeros.assign(LevelBytes(0), 0);
    }
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        const Level& level = levels_[i];
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), gl.internalFormat,
                     static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height), 0, gl.format,
                     gl.type, zeros.empty() ? (*texels)[i] : zeros.data());
    }
    // One check covers all the calls above, since GL holds an error until it is read. After a
    // failure the name is kept, and the destructor deletes it.
    const bool ok = glGetError() == GL_NO_ERROR;
    device_->TextureBindingChanged();
    return ok;
}

// The width is widened to size_t before multiplying, so the product isn't computed in 32 bits on a
// 64-bit build. A 64 x 64 level in R5G6B5 takes 8192 bytes. The index must be valid unless there
// are no levels.
std::size_t GlTexture::LevelBytes(UINT index) const
{
    return levels_.empty() ? 0
                           : static_cast<std::size_t>(levels_[index].width) * levels_[index].height *
                                 BytesPerPixel(format_);
}

bool GlTexture::Upload(UINT index, const void* texels)
{
    if (device_ == nullptr || name_ == 0 || !device_->MakeCurrent()) {
        return false;
    }
    const GlFormat gl = GlFormatOf(format_);
    const Level& level = levels_[index];
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(index), 0, 0, static_cast<GLsizei>(level.width),
                    static_cast<GLsizei>(level.height), gl.format, gl.type, texels);
    device_->TextureBindingChanged();
    return true;
}

HRESULT GlTexture::WriteLevel(UINT index, const void* texels)
{
    if (index >= levels_.size() || texels == nullptr || levels_[index].locked) {
        return D3DERR_INVALIDCALL;
    }
    // When GL can't take the texels they are copied into the level's buffer, where the next
    // LockRect finds them. The caller gets D3D_OK either way.
    if (!Upload(index, texels)) {
        const auto* bytes = static_cast<const std::uint8_t*>(texels);
        levels_[index].texels.assign(bytes, bytes + LevelBytes(index));
    }
    return D3D_OK;
}

HRESULT GlTexture::GetLevelDesc(UINT index, D3DSURFACE_DESC* desc)
{
    if (index >= levels_.size() || desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = D3DSURFACE_DESC{format_,
                            D3DRTYPE_SURFACE,
                            usage_,
                            Pool(),
                            D3DMULTISAMPLE_NONE,
                            0,
                            levels_[index].width,
                            levels_[index].height};
    return D3D_OK;
}

HRESULT GlTexture::LockRect(UINT index, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    // A level can be locked only once at a time. WriteLevel refuses a locked level too, so the
    // buffer isn't reallocated while the caller holds its pointer.
    if (index >= levels_.size() || locked == nullptr || levels_[index].locked) {
        return D3DERR_INVALIDCALL;
    }
    Level& level = levels_[index];
    const UINT bpp = BytesPerPixel(format_);
    std::size_t offset = 0;
    if (rect != nullptr) {
        // Right and bottom are exclusive, so they may equal the level's size; empty and inverted
        // rectangles are refused. The signs are tested before the casts to unsigned.
        if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top ||
            static_cast<UINT>(rect->right) > level.width || static_cast<UINT>(rect->bottom) > level.height) {
            return D3DERR_INVALIDCALL;
        }
        // For a 64-wide level with 4 bytes per pixel, left 2 and top 1 give (1 x 64 + 2) x 4 =
        // 264.
        offset =
            (static_cast<std::size_t>(rect->top) * level.width + static_cast<std::size_t>(rect->left)) * bpp;
    }
    // A buffer that already holds bytes is the newest copy, left by an upload that wasn't
    // possible, so it must not be overwritten from GL.
    if (level.texels.empty()) {
        // The level as GL holds it (zeros for a texture without a GL object).
        level.texels.assign(LevelBytes(index), 0);
        if (device_ != nullptr && name_ != 0 && device_->MakeCurrent()) {
            const GlFormat gl = GlFormatOf(format_);
            glBindTexture(GL_TEXTURE_2D, name_);
            glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(index), gl.format, gl.type, level.texels.data());
            device_->TextureBindingChanged();
        }
    }
    level.locked = true;
    level.readOnly = (flags & D3DLOCK_READONLY) != 0;
    // The pitch is that of the whole level even for a partial rectangle, because the pointer leads
    // into the full-level buffer.
    locked->Pitch = static_cast<int>(level.width * bpp);
    locked->pBits = level.texels.data() + offset;
    return D3D_OK;
}

HRESULT GlTexture::UnlockRect(UINT index)
{
    if (index >= levels_.size() || !levels_[index].locked) {
        return D3DERR_INVALIDCALL;
    }
    Level& level = levels_[index];
    level.locked = false;
    // Without a GL object the texels stay here, the only copy.
    if ((level.readOnly || Upload(index, level.texels.data())) && name_ != 0) {
        // Swapping with an empty vector gives the memory back, which clear() need not do. A
        // read-only lock gets here without an upload, as GL still holds the level; a failed upload
        // skips this and keeps the bytes.
        std::vector<std::uint8_t>().swap(level.texels);
    }
    return D3D_OK;
}

// Clearing the name and the device makes Upload and the destructor skip GL from now on. A later
// lock still works, but on memory only.
void GlTexture::Orphan()
{
    if (name_ != 0) {
        glDeleteTextures(1, &name_);
        name_ = 0;
    }
    device_ = nullptr;
}
