#pragma once
// A counted block of pixels with its size and pixel format: the form in which every picture is held in memory.

#include "engine/core/Point.h"
#include "engine/core/Referenced.h"
#include "engine/graphics/PixelFormat.h"

#include <cstdint>

class CStream;

namespace Engine::Graphics {

class CImageBuffer;
class CPixelConverter;

class CBitmap : public CReferenced {
public:
    CBitmap() = default;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    ClassTypeNode* GetType() const override;
    // Frees the pixels unless they are not owned.
    ~CBitmap() override;

    static ClassTypeNode* GetStaticType();

    // Allocates zeroed pixel memory of width * height * 4 bytes (four bytes a pixel whatever the format) and records
    // the size; the format is left as it is. A side of 0 gives a bitmap without pixel memory. A negative side or
    // 1 << 30 pixels or more fail, as does the allocation: the failure is logged and the bitmap holds no pixels.
    bool Create(int32_t width, int32_t height);

    // Reads an image file of any recognised kind from the stream's position, with alpha 255 where the file has
    // none and compressed textures kept compressed. On success the bitmap takes the image's size, pixels and
    // format; on failure it is unchanged.
    bool Load(CStream& stream);

    // Frees this bitmap's pixels (unless not owned) and takes the size, pixel memory, ownership flag and format of a
    // decoded image, such as a sprite file's page; the image's pixel pointer is cleared, so the pixels move.
    void TakePixels(CImageBuffer& image);

    // Writes the bitmap, which must hold R8G8B8A8 pixels, sides below 65536, as an uncompressed 24-bit BMP file at
    // the UTF-8 path. False when there is nothing to write, or the file cannot be opened, written or closed.
    bool SaveBMP(const char* path) const;

    // Turns the picture upside down.
    void FlipVertical();

    // Copies a size.x x size.y rectangle of 32-bit pixels from the source at sourcePos to the destination at
    // destinationPos, clipped to both bitmaps. The source reference handed over is released at the end.
    static void CopyRect(const Geometry::CPoint& sourcePos, const Geometry::CPoint& destinationPos,
                         CBitmap& destination, CRefPtr<CBitmap> source, const Geometry::CPoint& size);

    // Copies a rectangle transposed into this bitmap: for rows i < size.y and columns j < size.x the pixel
    // (destinationPos.x + j, destinationPos.y + i) becomes the source pixel (sourcePos.x + i, sourcePos.y + j),
    // clipped to both bitmaps. The source reference handed over is released at the end.
    void CopyRectTransposed(const Geometry::CPoint& destinationPos, CRefPtr<CBitmap> source,
                            const Geometry::CPoint& sourcePos, const Geometry::CPoint& size);

    // Blends the source into this bitmap by a CPixelConverter blend mode; crossFadeWeight (0..255) is the source's
    // share in the cross-fade mode. Both must be R8G8B8A8 bitmaps of the same size, else nothing changes. The
    // source reference handed over is released at the end.
    void Blend(CRefPtr<CBitmap> source, int32_t mode, uint8_t crossFadeWeight = 0);
    // Points the converter at this bitmap's pixels, size and format; the memory stays the bitmap's.
    void ViewIn(CPixelConverter& view) const;
    // A new R8G8B8A8 bitmap of the size, box-filtered from this one; null when this one holds no pixels or the copy
    // cannot be made.
    CRefPtr<CBitmap> CreateResized(int32_t nWidth, int32_t nHeight) const;

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    // Rows from the top, width * m_BitsPerPixel / 8 bytes each, no padding; null while the bitmap is empty.
    uint8_t* m_pPixels = nullptr;
    // Set when the memory belongs to someone else: the bitmap then never frees it.
    bool m_bPixelsNotOwned = false;
    CPixelFormat m_Format = CPixelFormat::R8G8B8A8;

private:
    // Pixels present and four bytes each, so rectangles can be copied as 32-bit units.
    bool HasPixels32() const;
};

}  // namespace Engine::Graphics
