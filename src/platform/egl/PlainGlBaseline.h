// The device benchmark's yardstick: the same batches drawn with plain GL 3.3 on an offscreen EGL context (one
// fixed shader: texture times colour blended toward a second texture, streamed vertex and index buffers),
// so the device's own overhead can be read as the ratio of the two.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>

class PlainGlBaseline {
public:
    // A width x height offscreen target with depth; null when EGL cannot give a GL 3.3 context.
    static std::unique_ptr<PlainGlBaseline> Create(UINT width, UINT height);
    virtual ~PlainGlBaseline() = default;

    // Clears depth, then draws batchCount batches of the same vertices (x, y, z, ARGB colour, two u/v pairs:
    // 32 bytes each) and 16-bit indices, switching blending, the texture and the blend factor between
    // batches as the device benchmark does, and waits for the result.
    virtual void DrawFrame(int batchCount, const void* vertices, UINT vertexCount,
                           const std::uint16_t* indices, UINT indexCount) = 0;
};
