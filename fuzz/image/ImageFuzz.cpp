// Fuzz target for the image decoding behind D3DXCreateTextureFromFileA: any bytes, decoded and resampled as
// a texture would be; nothing may crash or read out of bounds.
#include "platform/gl/ImageDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DecodedImage image;
    if (DecodeImage(data, size, image) && image.width <= 256 && image.height <= 256) {
        ResizeImage(image, image.width + 1, image.height > 1 ? image.height / 2 : 2);
    }
    return 0;
}
