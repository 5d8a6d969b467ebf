/*
 * Holds picture pixels in memory, fills them from a decoded image or a zeroed allocation, and
 * changes, copies or writes them out. Pixel pointer, size, ownership flag and format belong
 * together: the methods that replace the memory free the old block first unless it is flagged as
 * not owned. Loading decodes into a separate image buffer and then moves its memory in. Rectangle
 * copies and the BMP writer address the bytes directly, while blending and resizing go through
 * converter views that borrow the same memory.
 */
#include "engine/graphics/Bitmap.h"
#include "engine/core/ByteOrder.h"

#include "engine/core/Logger.h"
#include "engine/core/OpenFileUtf8.h"
#include "engine/graphics/PixelConverter.h"
#include "engine/graphics/PixelMemory.h"
#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/ImageStreamAdapter.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Engine::Graphics {

namespace {

constexpr uint32_t kBmpHeaderSize = 54;
constexpr uint32_t kBmpInfoSize = 40;
constexpr uint32_t kBmpPixelsPerMetre = 2834;  // 72 dots per inch

// Little-endian fields written one after another.
void PutU16(uint8_t*& p, uint32_t v)
{
    PutLE16(p, static_cast<uint16_t>(v));
    p += 2;
}

// The cursor is passed by reference, so each call leaves it on the next free byte; the order of
// the calls in SaveBMP is therefore the layout of the header.
void PutU32(uint8_t*& p, uint32_t v)
{
    PutLE32(p, v);
    p += 4;
}

}  // namespace

// The node is built on the first call and linked to the parent's node, which that same call brings
// into being if needed. Its address stays the same for the whole run, so it can serve as the
// identity of the class.
ClassTypeNode* CBitmap::GetStaticType()
{
    static ClassTypeNode s_node{CReferenced::GetStaticType(), nullptr, 0, nullptr};
    return &s_node;
}

ClassTypeNode* CBitmap::GetType() const
{
    return GetStaticType();
}

CBitmap::~CBitmap()
{
    if (!m_bPixelsNotOwned)
        FreePixels(m_pPixels);
    m_pPixels = nullptr;
    m_Width = 0;
    m_Height = 0;
}

// Decoding goes into a local image, and this bitmap is touched only after it succeeded; that is
// what keeps the old picture intact when the stream cannot be read.
bool CBitmap::Load(CStream& stream)
{
    CImageStreamAdapter adapter(stream);
    CImageLoadOptions options;
    options.m_DefaultAlpha = 255;
    CImageBuffer image;
    if (!CBitmapIO::Load(adapter, image, options))
        return false;
    TakePixels(image);
    return true;
}

void CBitmap::TakePixels(CImageBuffer& image)
{
    // The image may already point at this bitmap's own memory. Freeing it here would leave both
    // with a dangling pointer, so just the image's claim is dropped, and size, format and
    // ownership flag stay as they are.
    if (image.m_pPixels == m_pPixels && m_pPixels != nullptr) {
        image.m_pPixels = nullptr;
        return;
    }
    if (!m_bPixelsNotOwned)
        FreePixels(m_pPixels);
    m_Width = image.m_Width;
    m_Height = image.m_Height;
    m_pPixels = image.m_pPixels;
    m_bPixelsNotOwned = image.m_bPixelsNotOwned;
    m_Format = image.m_Format;
    // Clearing the pointer completes the move: from here on the block has one holder, and the
    // ownership flag copied above decides whether this bitmap frees it.
    image.m_pPixels = nullptr;
}

bool CBitmap::Create(int32_t width, int32_t height)
{
    // Callers create into empty bitmaps, but pixels left from before must not leak.
    if (!m_bPixelsNotOwned)
        FreePixels(m_pPixels);
    m_pPixels = nullptr;
    m_bPixelsNotOwned = false;

    // Widened before multiplying, since two 32-bit sides can overflow 32 bits: 65536 x 65536 would
    // wrap to 0 and pass for an empty bitmap.
    const int64_t count = static_cast<int64_t>(width) * static_cast<int64_t>(height);
    const int64_t bytes = count * 4;
    uint8_t* pPixels = nullptr;
    if (width >= 0 && height >= 0 && count < (int64_t{1} << 30) && count > 0)
        pPixels = AllocatePixels(static_cast<uint64_t>(bytes));
    // A null pointer alone is no failure. For 4 x 0 the count is 0, nothing is allocated and the
    // size is still recorded. The signs are tested separately because -2 x 0 also gives 0, and -2
    // x -3 gives a positive 6.
    if (pPixels == nullptr && (width < 0 || height < 0 || count > 0)) {
        CLogger::GetInstance().Printf("Engine::Graphics::CBitmap::Create() : Can't allocate %" PRId64 " bytes!", bytes);
        return false;
    }
    if (pPixels != nullptr)
        std::memset(pPixels, 0, static_cast<size_t>(bytes));
    m_pPixels = pPixels;
    m_Width = width;
    m_Height = height;
    return true;
}

bool CBitmap::SaveBMP(const char* path) const
{
    // Refused before the file is touched, so a bitmap that cannot be written never truncates an existing file.
    if (m_pPixels == nullptr || m_Width <= 0 || m_Height <= 0 || m_Width > 0xFFFF || m_Height > 0xFFFF ||
        m_Format != CPixelFormat::R8G8B8A8 || path == nullptr)
        return false;

    // BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes: 15 + 3 = 18,
    // and clearing the two low bits gives 16, one byte of padding.
    const uint32_t rowSize = (static_cast<uint32_t>(m_Width) * 3 + 3) & ~3u;
    const uint32_t imageSize = rowSize * static_cast<uint32_t>(m_Height);

    uint8_t header[kBmpHeaderSize];
    uint8_t* p = header;
    *p++ = 'B';
    *p++ = 'M';
    // The 54 header bytes are a 14-byte file header, ending with the offset of the pixels,
    // followed by the 40-byte info header that starts with its own size.
    PutU32(p, kBmpHeaderSize + imageSize);
    PutU32(p, 0);
    PutU32(p, kBmpHeaderSize);
    PutU32(p, kBmpInfoSize);
    PutU32(p, static_cast<uint32_t>(m_Width));
    PutU32(p, static_cast<uint32_t>(m_Height));
    PutU16(p, 1);
    PutU16(p, 24);
    PutU32(p, 0);
    PutU32(p, imageSize);
    PutU32(p, kBmpPixelsPerMetre);
    PutU32(p, kBmpPixelsPerMetre);
    PutU32(p, 0);
    PutU32(p, 0);

    FILE* pFile = OpenFileUtf8(path, "wb");
    if (pFile == nullptr)
        return false;

    bool ok = std::fwrite(header, 1, sizeof(header), pFile) == sizeof(header);
    // One row buffer serves the whole picture. The pixel loop writes just the first width * 3
    // bytes, so the padding at the end keeps the zeros set here.
    std::vector<uint8_t> row(rowSize, 0);
    const size_t stride = static_cast<size_t>(m_Width) * 4;
    // A positive height in the header means the rows are stored bottom first, so the last row in
    // memory is written first. A short write clears ok and ends the loop, but the file is still
    // closed below.
    for (int32_t y = m_Height - 1; ok && y >= 0; --y) {
        const uint8_t* src = m_pPixels + stride * static_cast<size_t>(y);
        for (int32_t x = 0; x < m_Width; ++x, src += 4) {
            // BMP stores blue, green, red, while the source bytes run red, green, blue, alpha; the
            // outer two swap places and alpha is dropped.
            row[static_cast<size_t>(x) * 3 + 0] = src[2];
            row[static_cast<size_t>(x) * 3 + 1] = src[1];
            row[static_cast<size_t>(x) * 3 + 2] = src[0];
        }
        ok = std::fwrite(row.data(), 1, rowSize, pFile) == rowSize;
    }
    // Buffered bytes may reach the disk only on closing, so a full disk can first show up here;
    // the result counts as part of the write.
    if (std::fclose(pFile) != 0)
        ok = false;
    return ok;
}

void CBitmap::FlipVertical()
{
    if (m_pPixels == nullptr || m_Width <= 0 || m_Height < 2 || m_Format.m_BitsPerPixel <= 0)
        return;
    const size_t rowBytes =
        static_cast<size_t>(static_cast<uint64_t>(m_Width) * static_cast<uint64_t>(m_Format.m_BitsPerPixel) / 8);
    // Rows are swapped in pairs from the outside in. With 5 rows, 0 swaps with 4 and 1 with 3, and
    // row 2 stays; running over the full height would swap each pair back.
    for (int32_t i = 0; i < m_Height / 2; ++i) {
        uint8_t* top = m_pPixels + rowBytes * static_cast<size_t>(i);
        uint8_t* bottom = m_pPixels + rowBytes * static_cast<size_t>(m_Height - 1 - i);
        std::swap_ranges(top, top + rowBytes, bottom);
    }
}

bool CBitmap::HasPixels32() const
{
    return m_pPixels != nullptr && m_Width > 0 && m_Height > 0 && m_Format.m_BitsPerPixel == 32;
}

void CBitmap::CopyRect(const Geometry::CPoint& sourcePos, const Geometry::CPoint& destinationPos,
                       CBitmap& destination, CRefPtr<CBitmap> source, const Geometry::CPoint& size)
{
    if (!source || !source->HasPixels32() || !destination.HasPixels32())
        return;
    const CBitmap& src = *source;

    // 64-bit, so that far-away positions cannot overflow while they are clipped.
    int64_t sx = sourcePos.x, sy = sourcePos.y, dx = destinationPos.x, dy = destinationPos.y;
    int64_t w = size.x, h = size.y;
    // Cutting the start on one side must move the other side equally, or the pixels would shift.
    // With sx = -3, dx = 2 and w = 10, the copy becomes sx = 0, dx = 5, w = 7. The later
    // destination steps can only raise sx and sy, so these stay non-negative.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    w = std::min({w, int64_t{src.m_Width} - sx, int64_t{destination.m_Width} - dx});
    h = std::min({h, int64_t{src.m_Height} - sy, int64_t{destination.m_Height} - dy});
    if (w <= 0 || h <= 0)
        return;

    const size_t srcStride = static_cast<size_t>(src.m_Width) * 4;
    const size_t dstStride = static_cast<size_t>(destination.m_Width) * 4;
    for (int64_t row = 0; row < h; ++row) {
        const uint8_t* from = src.m_pPixels + srcStride * static_cast<size_t>(sy + row) + static_cast<size_t>(sx) * 4;
        uint8_t* to = destination.m_pPixels + dstStride * static_cast<size_t>(dy + row) + static_cast<size_t>(dx) * 4;
        std::memmove(to, from, static_cast<size_t>(w) * 4);
    }
}

void CBitmap::CopyRectTransposed(const Geometry::CPoint& destinationPos, CRefPtr<CBitmap> source,
                                 const Geometry::CPoint& sourcePos, const Geometry::CPoint& size)
{
    if (!source || !source->HasPixels32() || !HasPixels32())
        return;
    const CBitmap& src = *source;
    const int64_t dx = destinationPos.x, dy = destinationPos.y, sx = sourcePos.x, sy = sourcePos.y;

    // Row i lands on destination row dy + i and reads source column sx + i; column j lands on destination column
    // dx + j and reads source row sy + j.
    const int64_t iBegin = std::max({int64_t{0}, -dy, -sx});
    const int64_t iEnd = std::min({int64_t{size.y}, int64_t{m_Height} - dy, int64_t{src.m_Width} - sx});
    const int64_t jBegin = std::max({int64_t{0}, -dx, -sy});
    const int64_t jEnd = std::min({int64_t{size.x}, int64_t{m_Width} - dx, int64_t{src.m_Height} - sy});
    if (iBegin >= iEnd || jBegin >= jEnd)
        return;

    const size_t srcStride = static_cast<size_t>(src.m_Width) * 4;
    const size_t dstStride = static_cast<size_t>(m_Width) * 4;
    for (int64_t i = iBegin; i < iEnd; ++i) {
        uint8_t* to = m_pPixels + dstStride * static_cast<size_t>(dy + i);
        for (int64_t j = jBegin; j < jEnd; ++j) {
            const uint8_t* from =
                src.m_pPixels + srcStride * static_cast<size_t>(sy + j) + static_cast<size_t>(sx + i) * 4;
            std::memmove(to + static_cast<size_t>(dx + j) * 4, from, 4);
        }
    }
}

void CBitmap::Blend(CRefPtr<CBitmap> source, int32_t mode, uint8_t crossFadeWeight)
{
    if (!source)
        return;
    CPixelConverter from;
    source->ViewIn(from);
    // The weight travels in the source's view; the blend result lands directly in this bitmap,
    // because the second view points at its pixels.
    from.m_BlendWeight = crossFadeWeight;
    CPixelConverter to;
    ViewIn(to);
    CPixelConverter::Blend(from, mode, to);
}

// The view borrows the memory and is marked as not owning it. It must not be used after Create,
// TakePixels or the destructor has released the block. Though the method is const, the view's
// pointer can be written through, which Blend relies on.
void CBitmap::ViewIn(CPixelConverter& view) const
{
    view.m_Width = m_Width;
    view.m_Height = m_Height;
    view.m_pPixels = m_pPixels;
    view.m_bPixelsNotOwned = true;
    view.m_Format = m_Format;
}

CRefPtr<CBitmap> CBitmap::CreateResized(int32_t nWidth, int32_t nHeight) const
{
    if (m_pPixels == nullptr)
        return nullptr;
    CPixelConverter source;
    ViewIn(source);
    CPixelConverter resized;
    if (!CPixelConverter::Resize(source, nWidth, nHeight, resized))
        return nullptr;
    CRefPtr<CBitmap> pCopy(new CBitmap());
    const bool bMade = pCopy->Create(nWidth, nHeight);
    // The copy assumes four bytes a pixel, matching both what Create allocates and the R8G8B8A8
    // format a new bitmap starts with.
    if (bMade)
        std::memcpy(pCopy->m_pPixels, resized.m_pPixels, static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight) * 4);
    // The resized block is separate from the copy's memory, so it is released whether or not the
    // copy could be made.
    resized.ReleasePixels();
    return bMade ? pCopy : nullptr;
}

}  // namespace Engine::Graphics
