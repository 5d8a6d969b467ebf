#pragma once
// DXT block encoding for the DDS writer (decoding is CBitmapIO::DecodeDXT).

#include "engine/graphics/image/ImageBuffer.h"

#include <cstdint>

namespace Engine::Graphics {

// Copies the 4 x 4 block whose top-left pixel is (x, y) from an R8G8B8A8 image as 16 pixels of red, green, blue,
// alpha, repeating the image's last column and row for pixels outside it. For DXT2 and DXT4 (variants 1 and 3) each
// colour channel is premultiplied, c * a / 256.
void GatherBlock(const CImageBuffer& image, int32_t x, int32_t y, int32_t variant, uint8_t block[64]);

// Encodes every block of an R8G8B8A8 image, row by row, into pBlocks, which holds PixelDataSize bytes of the DXT
// format of the variant (0..4 for DXT1..DXT5). False for another variant or an image without pixels.
bool EncodeDXT(const CImageBuffer& image, int32_t variant, uint8_t* pBlocks);

}  // namespace Engine::Graphics
