// The D3DX 9 utility functions the system calls: matrix construction with the published formulas (row-vector
// convention, left-handed, depth 0..1) and texture creation from image files.
#pragma once

#include "platform/D3D9.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct D3DXVECTOR3 : D3DVECTOR {
    D3DXVECTOR3() : D3DVECTOR{0.0f, 0.0f, 0.0f} {}
    D3DXVECTOR3(float x_, float y_, float z_) : D3DVECTOR{x_, y_, z_} {}
};

struct D3DXVECTOR4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

struct D3DXMATRIX : D3DMATRIX {
    D3DXMATRIX() : D3DMATRIX{} {}
    D3DXMATRIX(const D3DMATRIX& other) : D3DMATRIX(other) {}
    D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
               float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44);

    float& operator()(UINT row, UINT column) { return m[row][column]; }
    float operator()(UINT row, UINT column) const { return m[row][column]; }
    // this x other: other's transform applies after this one.
    D3DXMATRIX operator*(const D3DXMATRIX& other) const;
    D3DXMATRIX& operator*=(const D3DXMATRIX& other);
    bool operator==(const D3DXMATRIX& other) const;
};

// Each returns out, so calls nest as they do in the original.
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// out = m1 x m2 (m1 applied first); out may be m1 or m2.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2);
// The inverse of m; null (out untouched) when m is singular. determinant, when given, receives det(m).
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar);
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
// Rotations by angle radians, clockwise looking along the axis toward the origin (left-handed).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);

// (v, 1) x m, divided by the resulting w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);

// Loads a BMP (also 8-bit paletted), TGA (also run-length coded, with alpha), JPEG or PNG file into a new
// managed texture: sides rounded up to powers of two, a full mip chain, D3DFMT_A8R8G8B8 when the image has
// alpha and D3DFMT_X8R8G8B8 otherwise. Paths may use "\" and any letter case. Returns D3D_OK and a texture
// the caller releases; a missing file gives 0x80070002 (file not found), an undecodable one
// D3DXERR_INVALIDDATA, and *texture stays null on every failure.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* path, IDirect3DTexture9** texture);
// The same from an image already in memory.
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture);

// The layer's own split of D3DXCreateTextureFromFileA, so that many files load at once: decoding (on any
// thread) and creating the texture (on the device's thread).
struct D3DXDecodedTexture {
    HRESULT result = D3DERR_INVALIDCALL; // what D3DXCreateTextureFromFileA answers for the file
    UINT width = 0;
    UINT height = 0;
    bool hasAlpha = false;
    std::vector<std::vector<DWORD>> levels; // the mip chain from width x height down to 1 x 1
};
// Decodes the files on worker threads (two, or one where the process may run on one processor only) for a
// device whose textures are at most maxWidth x maxHeight, and hands each result to `take` on the calling
// thread in the order of `paths`; files that D3DXPrefetchTextureFiles decoded already are taken from it. Only
// a few files are decoded ahead of the one `take` waits for, so memory holds a few decoded images at a time.
void D3DXDecodeTextureFiles(const std::vector<std::string>& paths, UINT maxWidth, UINT maxHeight,
                            const std::function<void(std::size_t, D3DXDecodedTexture&)>& take);
// Starts decoding image files on worker threads (one fewer than the processors the process may use, at most
// six) before any device exists, so that they are decoded while the window maps and the device is made. The
// next D3DXDecodeTextureFiles takes the result of a file it is given (the same file however its path is
// spelt), waiting for it if it is being decoded, instead of decoding the file again; as it starts it drops
// the results of the files it is not given, and when it returns every result it did not take. A later call
// drops the earlier one's first. Workers pause while 64 MB of decoded images wait to be taken.
void D3DXPrefetchTextureFiles(const std::vector<std::string>& paths);
// How many prefetched files are decoded and wait to be taken.
std::size_t D3DXPrefetchedTextureCount();
// Stops the decoding ahead (the files being decoded are finished) and forgets its results. Call before the
// program ends: the workers read files through the file layer, whose state must outlive them.
void D3DXDropPrefetchedTextures();
// Creates the managed texture of a decoded file on the device; decoded.result when decoding failed.
HRESULT D3DXCreateTextureFromDecoded(IDirect3DDevice9* device, const D3DXDecodedTexture& decoded,
                                     IDirect3DTexture9** texture);
