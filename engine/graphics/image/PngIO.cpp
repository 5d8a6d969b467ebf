#include "engine/graphics/image/BitmapIO.h"

#include "engine/graphics/PixelMemory.h"
#include "engine/graphics/image/GrowingRows.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <utility>

// libpng reports errors by longjmp to png_jmpbuf. Every read and write sets that recovery point, so a damaged or
// truncated file ends in a false result, never in an abort. The frames holding it keep only trivially
// destructible locals; what they allocate lives in a context that the caller frees after the jump.

namespace Engine::Graphics {

namespace {

void PngError(png_structp pPng, png_const_charp)
{
    png_longjmp(pPng, 1);
}

void PngWarning(png_structp, png_const_charp)
{
}

void PngRead(png_structp pPng, png_bytep pData, png_size_t count)
{
    auto* pStream = static_cast<CImageStream*>(png_get_io_ptr(pPng));
    bool whole = false;
    try {
        whole = pStream->ReadAll(pData, count);
    } catch (...) {
        whole = false;
    }
    if (!whole)
        png_error(pPng, "read Error");
}

void PngWrite(png_structp pPng, png_bytep pData, png_size_t count)
{
    auto* pStream = static_cast<CImageStream*>(png_get_io_ptr(pPng));
    bool whole = false;
    try {
        whole = pStream->WriteAll(pData, count);
    } catch (...) {
        whole = false;
    }
    if (!whole)
        png_error(pPng, "read Error");
}

void PngFlush(png_structp)
{
}

int PngChunk(png_structp pPng, png_unknown_chunkp pChunk)
{
    auto* pHandler = static_cast<CPngChunkHandler*>(png_get_user_chunk_ptr(pPng));
    const uint32_t name = static_cast<uint32_t>(pChunk->name[0]) | static_cast<uint32_t>(pChunk->name[1]) << 8 |
                          static_cast<uint32_t>(pChunk->name[2]) << 16 |
                          static_cast<uint32_t>(pChunk->name[3]) << 24;
    try {
        if (!pHandler->Wants(name))
            return 0;
        pHandler->Handle(name, pChunk->data, pChunk->size);
        return 1;
    } catch (...) {
        return -1;
    }
}

// Reading --------------------------------------------------------------------------------------------------------

struct CPngReadContext {
    png_structp m_pPng = nullptr;
    png_infop m_pInfo = nullptr;
    uint8_t* m_pRow = nullptr;
    // Interlaced files: one decoded row per image row, each allocated when the first pass reaches it.
    png_bytep* m_pRowPointers = nullptr;
    png_uint_32 m_RowCount = 0;
    CGrowingRows m_NewPixels;
};

// Stores one decoded row (after the expansions) into a row of R8G8B8A8 pixels. The colour type and depth are chosen
// once per row, so that the loop over the pixels has no decisions in it.
template <size_t kStep>
void StoreRowOf(const uint8_t* pIn, uint8_t* pOut, size_t width, int colorType, uint8_t defaultAlpha, bool alphaOnly)
{
    constexpr size_t kHigh = kStep - 1;  // the most significant byte of a little-endian sample
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
        if (alphaOnly) {
            for (size_t x = 0; x < width; ++x, pOut += 4)
                pOut[3] = pIn[x * kStep + kHigh];
        } else {
            for (size_t x = 0; x < width; ++x, pOut += 4) {
                pOut[0] = pOut[1] = pOut[2] = pIn[x * kStep + kHigh];
                pOut[3] = defaultAlpha;
            }
        }
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        for (size_t x = 0; x < width; ++x, pOut += 4) {
            pOut[0] = pOut[1] = pOut[2] = pIn[x * 2 * kStep + kHigh];
            pOut[3] = pIn[(x * 2 + 1) * kStep + kHigh];
        }
        break;
    case PNG_COLOR_TYPE_RGB:
        for (size_t x = 0; x < width; ++x, pOut += 4) {
            pOut[0] = pIn[x * 3 * kStep + kHigh];
            pOut[1] = pIn[(x * 3 + 1) * kStep + kHigh];
            pOut[2] = pIn[(x * 3 + 2) * kStep + kHigh];
            pOut[3] = defaultAlpha;
        }
        break;
    default:  // RGBA
        if constexpr (kStep == 1) {
            std::memcpy(pOut, pIn, width * 4);
        } else {
            for (size_t x = 0; x < width * 4; ++x)
                pOut[x] = pIn[x * kStep + kHigh];
        }
        break;
    }
}

void StoreRow(const uint8_t* pIn, uint8_t* pOut, size_t width, int colorType, int bitDepth, uint8_t defaultAlpha,
              bool alphaOnly)
{
    if (bitDepth == 16)
        StoreRowOf<2>(pIn, pOut, width, colorType, defaultAlpha, alphaOnly);
    else
        StoreRowOf<1>(pIn, pOut, width, colorType, defaultAlpha, alphaOnly);
}

bool DecodePng(CPngReadContext& c, CImageBuffer& image, CImageStream& stream, uint8_t defaultAlpha, bool alphaOnly,
               CPngChunkHandler* pChunkHandler)
{
    if (setjmp(png_jmpbuf(c.m_pPng)) != 0)
        return false;
    png_set_read_fn(c.m_pPng, &stream, PngRead);
#ifdef PNG_IGNORE_ADLER32
    // Every byte of the compressed data is already checked by its chunk's CRC-32 (a damaged chunk fails); zlib's own
    // Adler-32 over the inflated rows would check them a second time, a tenth of the decoding time.
    png_set_option(c.m_pPng, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    if (pChunkHandler != nullptr) {
        png_set_keep_unknown_chunks(c.m_pPng, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
        png_set_read_user_chunk_fn(c.m_pPng, pChunkHandler, PngChunk);
    }
    png_read_info(c.m_pPng, c.m_pInfo);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(c.m_pPng, c.m_pInfo, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (!CBitmapIO::IsSizeAllowed(width, height))
        return false;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(c.m_pPng);
        if (png_get_valid(c.m_pPng, c.m_pInfo, PNG_INFO_tRNS) != 0)
            png_set_tRNS_to_alpha(c.m_pPng);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(c.m_pPng);
    if (bitDepth == 16)
        png_set_swap(c.m_pPng);
    int passes = 1;
    if (interlace != PNG_INTERLACE_NONE)
        passes = png_set_interlace_handling(c.m_pPng);
    png_read_update_info(c.m_pPng, c.m_pInfo);
    colorType = png_get_color_type(c.m_pPng, c.m_pInfo);
    bitDepth = png_get_bit_depth(c.m_pPng, c.m_pInfo);
    const size_t rowBytes = png_get_rowbytes(c.m_pPng, c.m_pInfo);
    const int channels = png_get_channels(c.m_pPng, c.m_pInfo);
    if ((bitDepth != 8 && bitDepth != 16) || rowBytes < static_cast<size_t>(width) * channels * (bitDepth / 8))
        return false;

    // Loading alpha into an image of another size cannot succeed.
    if (alphaOnly && (image.m_Width != static_cast<int64_t>(width) || image.m_Height != static_cast<int64_t>(height) ||
                      image.m_pPixels == nullptr || image.m_Format.m_BitsPerPixel != 32))
        return false;
    // New pixels are allocated only as rows are decoded: a file's header may claim far more than its data holds,
    // and libpng stops with an error where the data runs out.
    if (!alphaOnly)
        c.m_NewPixels.Start(uint64_t{width} * 4, height);
    const auto target = [&](png_uint_32 y) -> uint8_t* {
        if (alphaOnly)
            return image.m_pPixels + static_cast<size_t>(y) * width * 4;
        return c.m_NewPixels.Reserve(uint64_t{y} + 1) ? c.m_NewPixels.Row(y) : nullptr;
    };
    const bool greyAlphaOnly = alphaOnly && colorType == PNG_COLOR_TYPE_GRAY;
    if (interlace != PNG_INTERLACE_NONE) {
        // Every pass runs over the whole image, so the decoded rows are kept until the last pass is done.
        c.m_pRowPointers = reinterpret_cast<png_bytep*>(AllocatePixels(uint64_t{height} * sizeof(png_bytep)));
        if (c.m_pRowPointers == nullptr)
            return false;
        std::memset(c.m_pRowPointers, 0, static_cast<size_t>(height) * sizeof(png_bytep));
        c.m_RowCount = height;
        for (int pass = 0; pass < passes; ++pass) {
            for (png_uint_32 y = 0; y < height; ++y) {
                // libpng writes only into the rows of the current pass, and leaves the others untouched.
                if (c.m_pRowPointers[y] == nullptr &&
                    PNG_ROW_IN_INTERLACE_PASS(y, png_get_current_pass_number(c.m_pPng))) {
                    c.m_pRowPointers[y] = AllocatePixels(rowBytes);
                    if (c.m_pRowPointers[y] == nullptr)
                        return false;
                }
                png_read_row(c.m_pPng, c.m_pRowPointers[y], nullptr);
            }
        }
        for (png_uint_32 y = 0; y < height; ++y) {
            uint8_t* pOut = target(y);
            if (pOut == nullptr || c.m_pRowPointers[y] == nullptr)
                return false;
            StoreRow(c.m_pRowPointers[y], pOut, width, colorType, bitDepth, defaultAlpha, greyAlphaOnly);
            FreePixels(std::exchange(c.m_pRowPointers[y], nullptr));
        }
    } else {
        // Rows that already are R8G8B8A8 are decoded straight into the image.
        const bool bDirect = !alphaOnly && colorType == PNG_COLOR_TYPE_RGBA && bitDepth == 8 &&
                             rowBytes == static_cast<size_t>(width) * 4;
        if (!bDirect) {
            c.m_pRow = AllocatePixels(rowBytes);
            if (c.m_pRow == nullptr)
                return false;
        }
        for (png_uint_32 y = 0; y < height; ++y) {
            uint8_t* pOut = target(y);
            if (pOut == nullptr)
                return false;
            if (bDirect) {
                png_read_row(c.m_pPng, pOut, nullptr);
                continue;
            }
            png_read_row(c.m_pPng, c.m_pRow, nullptr);
            StoreRow(c.m_pRow, pOut, width, colorType, bitDepth, defaultAlpha, greyAlphaOnly);
        }
    }
    png_read_end(c.m_pPng, c.m_pInfo);
    if (!alphaOnly) {
        image.Adopt(c.m_NewPixels.Take(), static_cast<int32_t>(width), static_cast<int32_t>(height),
                    CPixelFormat::R8G8B8A8);
    }
    return true;
}

// Writing --------------------------------------------------------------------------------------------------------

struct CPngWriteContext {
    png_structp m_pPng = nullptr;
    png_infop m_pInfo = nullptr;
    uint8_t* m_pRow = nullptr;
};

bool EncodePng(CPngWriteContext& c, const CImageBuffer& image, CImageStream& stream, bool withAlpha,
               int32_t channel)
{
    if (setjmp(png_jmpbuf(c.m_pPng)) != 0)
        return false;
    png_set_write_fn(c.m_pPng, &stream, PngWrite, PngFlush);
    const int colorType = withAlpha ? PNG_COLOR_TYPE_RGBA : channel < 0 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
    const size_t width = static_cast<size_t>(image.m_Width);
    png_set_IHDR(c.m_pPng, c.m_pInfo, static_cast<png_uint_32>(image.m_Width),
                 static_cast<png_uint_32>(image.m_Height), 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(c.m_pPng, c.m_pInfo);
    c.m_pRow = AllocatePixels(width * 4);
    if (c.m_pRow == nullptr)
        return false;
    for (int32_t y = 0; y < image.m_Height; ++y) {
        const uint8_t* pIn = image.m_pPixels + static_cast<size_t>(y) * width * 4;
        if (colorType == PNG_COLOR_TYPE_RGBA) {
            std::memcpy(c.m_pRow, pIn, width * 4);
        } else {
            for (size_t x = 0; x < width; ++x) {
                if (colorType == PNG_COLOR_TYPE_RGB) {
                    c.m_pRow[x * 3] = pIn[x * 4];
                    c.m_pRow[x * 3 + 1] = pIn[x * 4 + 1];
                    c.m_pRow[x * 3 + 2] = pIn[x * 4 + 2];
                } else {
                    c.m_pRow[x] = pIn[x * 4 + channel];
                }
            }
        }
        png_write_row(c.m_pPng, c.m_pRow);
    }
    png_write_end(c.m_pPng, c.m_pInfo);
    return true;
}

}  // namespace

bool CBitmapIO::ReadPNG(CImageBuffer& image, CImageStream& stream, uint8_t defaultAlpha, bool alphaOnly,
                        CPngChunkHandler* pChunkHandler)
{
    CPngReadContext c;
    c.m_pPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (c.m_pPng != nullptr)
        c.m_pInfo = png_create_info_struct(c.m_pPng);
    const bool ok = c.m_pInfo != nullptr && DecodePng(c, image, stream, defaultAlpha, alphaOnly, pChunkHandler);
    png_destroy_read_struct(&c.m_pPng, c.m_pInfo != nullptr ? &c.m_pInfo : nullptr, nullptr);
    FreePixels(c.m_pRow);
    if (c.m_pRowPointers != nullptr) {
        for (png_uint_32 y = 0; y < c.m_RowCount; ++y)
            FreePixels(c.m_pRowPointers[y]);
    }
    FreePixels(reinterpret_cast<uint8_t*>(c.m_pRowPointers));
    if (!ok)
        image.Clear();
    return ok;
}

bool CBitmapIO::WritePNG(const CImageBuffer& image, CImageStream& stream, bool withAlpha, int32_t channel)
{
    if (!IsWritable(image, withAlpha ? -1 : channel))
        return false;
    CPngWriteContext c;
    c.m_pPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (c.m_pPng != nullptr)
        c.m_pInfo = png_create_info_struct(c.m_pPng);
    const bool ok = c.m_pInfo != nullptr && EncodePng(c, image, stream, withAlpha, channel);
    png_destroy_write_struct(&c.m_pPng, c.m_pInfo != nullptr ? &c.m_pInfo : nullptr);
    FreePixels(c.m_pRow);
    return ok;
}

}  // namespace Engine::Graphics
