// Vertex buffers in memory.
#include "platform/gl/GlVertexBuffer.h"

// Keeps the buffer's bytes in a zero-filled array that Lock hands out by pointer; one flag lets a
// single lock be open, and Unlock must end it before the next.
GlVertexBuffer::GlVertexBuffer(GlDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : GlResource(device, pool), bytes_(length, 0), usage_(usage), fvf_(fvf)
{
}

HRESULT GlVertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD)
{
    // The subtraction comes after the offset test, so it cannot wrap: with 100 bytes, offset 90
    // and size 20 fail as 20 > 10.
    if (data == nullptr || locked_ || offset > bytes_.size() || size > bytes_.size() - offset) {
        return D3DERR_INVALIDCALL;
    }
    locked_ = true;
    *data = bytes_.data() + offset;
    return D3D_OK;
}

HRESULT GlVertexBuffer::Unlock()
{
    if (!locked_) {
        return D3DERR_INVALIDCALL;
    }
    locked_ = false;
    return D3D_OK;
}

HRESULT GlVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, Pool(), Length(), fvf_};
    return D3D_OK;
}
