/*
 * Reads and writes JPEG images through libjpeg, with source and destination managers that move the
 * data between the library and an image stream in fixed-size blocks. The public methods allocate a
 * context, install the error manager and call the function that holds the jump point; then they
 * destroy the library's structure and free the row and the context, whichever way that function
 * ended. Pixels pass through a one-row buffer that converts between the library's one or three
 * components and the image's four bytes.
 */
#include "engine/graphics/image/BitmapIO.h"

#include "engine/graphics/PixelMemory.h"
#include "engine/graphics/image/GrowingRows.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports errors by longjmp. Every frame that holds a setjmp keeps only trivially destructible locals, and
// what it allocates lives in a context struct that the caller frees after the jump, so nothing leaks and no C++
// object is skipped. The stream callbacks catch everything, so no exception crosses the library.

namespace Engine::Graphics {

namespace {

// The block size for both directions; the destination's byte counts depend on its buffer having
// exactly this size.
constexpr size_t kJpegBufferSize = 16384;

struct CJpegError {
    // Must stay the first member: libjpeg hands back a pointer to the manager, which JpegErrorExit
    // casts to the whole struct.
    jpeg_error_mgr m_Manager;
    jmp_buf m_Jump;
};

// libjpeg requires that this handler does not return. The jump makes setjmp return 1 in DecodeJpeg
// or EncodeJpeg, which then report failure.
void JpegErrorExit(j_common_ptr pInfo)
{
    auto* pError = reinterpret_cast<CJpegError*>(pInfo->err);
    longjmp(pError->m_Jump, 1);
}

// Replaces the default handler, which prints to stderr.
void JpegSilentMessage(j_common_ptr)
{
}

// Must run before the library's create call, since creation itself can raise an error. The
// standard handlers are filled in first, then two of them are replaced.
void SetErrorManager(CJpegError& error)
{
    jpeg_std_error(&error.m_Manager);
    error.m_Manager.error_exit = JpegErrorExit;
    error.m_Manager.output_message = JpegSilentMessage;
}

// Source ---------------------------------------------------------------------------------------------------------

struct CJpegSource {
    // First for the same reason as in CJpegError: the callbacks cast the library's src pointer to
    // the whole struct.
    jpeg_source_mgr m_Manager;
    CImageStream* m_pStream;
    // Tells an empty stream, which is an error, from one that ends early, which is not.
    bool m_bStarted;
    JOCTET m_Buffer[kJpegBufferSize];
};

const JOCTET kJpegEndOfImage[2] = {0xFF, JPEG_EOI};

void JpegInitSource(j_decompress_ptr)
{
}

// Gives the library its next block. It returns TRUE even at the end of the data, because FALSE
// would ask libjpeg to suspend, which the reading loop does not handle.
boolean JpegFillInput(j_decompress_ptr pInfo)
{
    auto* pSource = reinterpret_cast<CJpegSource*>(pInfo->src);
    size_t got = 0;
    try {
        got = pSource->m_pStream->Read(pSource->m_Buffer, kJpegBufferSize);
    } catch (...) {
        // An exception counts as the end of the data. The error is raised below, outside the try
        // block, so that the jump does not leave a handler.
        got = 0;
    }
    if (got == 0) {
        if (!pSource->m_bStarted)
            ERREXIT(pInfo, JERR_INPUT_EMPTY);
        // A file cut short still loads: an end-of-image marker stands in for the rest, and libjpeg fills the rows
        // the data no longer holds.
        WARNMS(pInfo, JWRN_JPEG_EOF);
        // The position in the stream does not matter here: if the library asks again, it gets the
        // same two bytes again.
        pSource->m_Manager.next_input_byte = kJpegEndOfImage;
        pSource->m_Manager.bytes_in_buffer = sizeof kJpegEndOfImage;
        return TRUE;
    }
    pSource->m_bStarted = true;
    pSource->m_Manager.next_input_byte = pSource->m_Buffer;
    pSource->m_Manager.bytes_in_buffer = got;
    return TRUE;
}

// Skips across blocks by dropping what is buffered and refilling. With 1000 bytes buffered and
// 20000 to skip, 19000 remain after the first block, 2616 after a full one of 16384, and the
// pointer then moves 2616 into the third.
void JpegSkipInput(j_decompress_ptr pInfo, long count)
{
    jpeg_source_mgr* pManager = pInfo->src;
    if (count <= 0)
        return;
    while (count > static_cast<long>(pManager->bytes_in_buffer)) {
        count -= static_cast<long>(pManager->bytes_in_buffer);
        pManager->fill_input_buffer(pInfo);
    }
    pManager->next_input_byte += count;
    pManager->bytes_in_buffer -= static_cast<size_t>(count);
}

void JpegTermSource(j_decompress_ptr)
{
}

// Must follow jpeg_create_decompress, which clears the structure and would drop the src pointer.
void SetJpegSource(j_decompress_ptr pInfo, CJpegSource& source, CImageStream& stream)
{
    source.m_pStream = &stream;
    source.m_bStarted = false;
    source.m_Manager.init_source = JpegInitSource;
    source.m_Manager.fill_input_buffer = JpegFillInput;
    source.m_Manager.skip_input_data = JpegSkipInput;
    source.m_Manager.resync_to_restart = jpeg_resync_to_restart;
    source.m_Manager.term_source = JpegTermSource;
    // An empty buffer makes the library call JpegFillInput for the first byte.
    source.m_Manager.next_input_byte = nullptr;
    source.m_Manager.bytes_in_buffer = 0;
    pInfo->src = &source.m_Manager;
}

// Destination ----------------------------------------------------------------------------------------------------

struct CJpegDestination {
    // First, so that the library's dest pointer can be cast back to this struct.
    jpeg_destination_mgr m_Manager;
    CImageStream* m_pStream;
    JOCTET* m_pBuffer;
};

// Called by jpeg_start_compress. The buffer comes from the library's image pool, so finishing or
// destroying the compressor releases it, and nothing here frees it.
void JpegInitDestination(j_compress_ptr pInfo)
{
    auto* pDestination = reinterpret_cast<CJpegDestination*>(pInfo->dest);
    pDestination->m_pBuffer = static_cast<JOCTET*>(
        (*pInfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(pInfo), JPOOL_IMAGE, kJpegBufferSize));
    pDestination->m_Manager.next_output_byte = pDestination->m_pBuffer;
    pDestination->m_Manager.free_in_buffer = kJpegBufferSize;
}

// Turns an exception into false, so that the callers raise the libjpeg error with no C++ handler
// active.
bool WriteOut(CImageStream* pStream, const void* pData, size_t count)
{
    try {
        return pStream->WriteAll(pData, count);
    } catch (...) {
        return false;
    }
}

boolean JpegEmptyOutput(j_compress_ptr pInfo)
{
    auto* pDestination = reinterpret_cast<CJpegDestination*>(pInfo->dest);
    // Writes the whole block without looking at free_in_buffer: libjpeg calls this when the buffer
    // is full and does not keep that count up to date for the call.
    if (!WriteOut(pDestination->m_pStream, pDestination->m_pBuffer, kJpegBufferSize))
        ERREXIT(pInfo, JERR_FILE_WRITE);
    pDestination->m_Manager.next_output_byte = pDestination->m_pBuffer;
    pDestination->m_Manager.free_in_buffer = kJpegBufferSize;
    return TRUE;
}

// Writes the last, partly filled block: with 16000 bytes free, 16384 - 16000 = 384 are left to
// write. Only jpeg_finish_compress calls it, so an encode that fails earlier leaves these bytes
// out.
void JpegTermDestination(j_compress_ptr pInfo)
{
    auto* pDestination = reinterpret_cast<CJpegDestination*>(pInfo->dest);
    const size_t filled = kJpegBufferSize - pDestination->m_Manager.free_in_buffer;
    if (filled > 0 && !WriteOut(pDestination->m_pStream, pDestination->m_pBuffer, filled))
        ERREXIT(pInfo, JERR_FILE_WRITE);
}

void SetJpegDestination(j_compress_ptr pInfo, CJpegDestination& destination, CImageStream& stream)
{
    destination.m_pStream = &stream;
    destination.m_pBuffer = nullptr;
    destination.m_Manager.init_destination = JpegInitDestination;
    destination.m_Manager.empty_output_buffer = JpegEmptyOutput;
    destination.m_Manager.term_destination = JpegTermDestination;
    pInfo->dest = &destination.m_Manager;
}

// Reading --------------------------------------------------------------------------------------------------------

struct CJpegReadContext {
    jpeg_decompress_struct m_Info;
    CJpegError m_Error;
    CJpegSource m_Source;
    // Kept here rather than in a local, whose value would be indeterminate after a jump if it
    // changed since setjmp.
    uint8_t* m_pRow = nullptr;
    CGrowingRows m_NewPixels;
};

// The frame that holds the jump point; false on any failure. The image is written only once decoding is sure to
// start: its new pixels wait in the context until then.
bool DecodeJpeg(CJpegReadContext& c, CImageBuffer& image, CImageStream& stream, uint8_t defaultAlpha,
                bool alphaOnly, int32_t alphaComponent)
{
    // Set before the first library call, so that an error in any of the calls below has a live
    // frame to return to.
    if (setjmp(c.m_Error.m_Jump) != 0)
        return false;
    jpeg_create_decompress(&c.m_Info);
    SetJpegSource(&c.m_Info, c.m_Source, stream);
    if (jpeg_read_header(&c.m_Info, TRUE) != JPEG_HEADER_OK)
        return false;
    jpeg_start_decompress(&c.m_Info);
    // Known only after the start call. Grey gives 1 and colour 3; a CMYK file gives 4 and is
    // refused.
    const int components = c.m_Info.output_components;
    const int64_t width = c.m_Info.output_width;
    const int64_t height = c.m_Info.output_height;
    // A cut file decodes to the whole size its header states, so that size is capped.
    if ((components != 1 && components != 3) || !CBitmapIO::IsSizeAllowed(width, height) ||
        width > CBitmapIO::kMaxJpegSide || height > CBitmapIO::kMaxJpegSide)
        return false;
    // In this mode the image must already hold pixels of the same size, and only their alpha bytes
    // are replaced.
    if (alphaOnly) {
        // A component outside the pixel would be read from past the row.
        if (image.m_Width != width || image.m_Height != height || image.m_pPixels == nullptr ||
            image.m_Format.m_BitsPerPixel != 32 || (components == 3 && (alphaComponent < 0 || alphaComponent > 2)))
            return false;
    } else {
        c.m_NewPixels.Start(static_cast<uint64_t>(width) * 4, static_cast<uint64_t>(height));
    }
    c.m_pRow = AllocatePixels(static_cast<uint64_t>(width * components));
    if (c.m_pRow == nullptr)
        return false;
    while (c.m_Info.output_scanline < c.m_Info.output_height) {
        // Taken before the read, which moves output_scanline on to the next row.
        const size_t y = c.m_Info.output_scanline;
        JSAMPROW row = c.m_pRow;
        if (jpeg_read_scanlines(&c.m_Info, &row, 1) != 1)
            return false;
        // The row is stored only once it was decoded: the pixels grow with the data actually there.
        if (!alphaOnly && !c.m_NewPixels.Reserve(y + 1))
            return false;
        uint8_t* pOut = alphaOnly ? image.m_pPixels + y * static_cast<size_t>(width) * 4 : c.m_NewPixels.Row(y);
        for (int64_t x = 0; x < width; ++x, pOut += 4) {
            const uint8_t* pIn = c.m_pRow + x * components;
            if (alphaOnly) {
                // A grey file has one sample per pixel, so alphaComponent matters only for colour.
                pOut[3] = components == 1 ? pIn[0] : pIn[alphaComponent];
            } else if (components == 1) {
                pOut[0] = pOut[1] = pOut[2] = pIn[0];
                pOut[3] = defaultAlpha;
            } else {
                pOut[0] = pIn[0];
                pOut[1] = pIn[1];
                pOut[2] = pIn[2];
                pOut[3] = defaultAlpha;
            }
        }
    }
    // This can still raise an error, so the new pixels are handed to the image only after it.
    jpeg_finish_decompress(&c.m_Info);
    if (!alphaOnly) {
        image.Adopt(c.m_NewPixels.Take(), static_cast<int32_t>(width), static_cast<int32_t>(height),
                    CPixelFormat::R8G8B8A8);
    }
    return true;
}

// Writing --------------------------------------------------------------------------------------------------------

struct CJpegWriteContext {
    jpeg_compress_struct m_Info;
    CJpegError m_Error;
    CJpegDestination m_Destination;
    uint8_t* m_pRow = nullptr;
};

// The steps follow the library's order: creation clears the structure, the defaults depend on the
// input colour space, and the quality must come after the defaults, which would reset it.
bool EncodeJpeg(CJpegWriteContext& c, const CImageBuffer& image, CImageStream& stream, int32_t quality,
                int32_t channel)
{
    if (setjmp(c.m_Error.m_Jump) != 0)
        return false;
    jpeg_create_compress(&c.m_Info);
    SetJpegDestination(&c.m_Info, c.m_Destination, stream);
    const int components = channel < 0 ? 3 : 1;
    c.m_Info.image_width = static_cast<JDIMENSION>(image.m_Width);
    c.m_Info.image_height = static_cast<JDIMENSION>(image.m_Height);
    c.m_Info.input_components = components;
    c.m_Info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&c.m_Info);
    c.m_Info.write_JFIF_header = TRUE;
    // TRUE keeps the quantization values within the 8 bits that baseline JPEG allows, even at low
    // quality.
    jpeg_set_quality(&c.m_Info, quality, TRUE);
    c.m_pRow = AllocatePixels(static_cast<uint64_t>(image.m_Width) * components);
    if (c.m_pRow == nullptr)
        return false;
    jpeg_start_compress(&c.m_Info, TRUE);
    const size_t width = static_cast<size_t>(image.m_Width);
    while (c.m_Info.next_scanline < c.m_Info.image_height) {
        // The library counts next_scanline up with each row written, so it serves as both the loop
        // counter and the source row.
        const uint8_t* pIn = image.m_pPixels + c.m_Info.next_scanline * width * 4;
        for (size_t x = 0; x < width; ++x, pIn += 4) {
            if (components == 3) {
                c.m_pRow[x * 3] = pIn[0];
                c.m_pRow[x * 3 + 1] = pIn[1];
                c.m_pRow[x * 3 + 2] = pIn[2];
            } else {
                // A single channel becomes a grey sample; channel 3, for example, writes the alpha
                // as an image.
                c.m_pRow[x] = pIn[channel];
            }
        }
        JSAMPROW row = c.m_pRow;
        jpeg_write_scanlines(&c.m_Info, &row, 1);
    }
    jpeg_finish_compress(&c.m_Info);
    return true;
}

}  // namespace

bool CBitmapIO::ReadJPEG(CImageBuffer& image, CImageStream& stream, uint8_t defaultAlpha, bool alphaOnly,
                         int32_t alphaComponent)
{
    // On the heap, so that what the context holds keeps its values across the jump, and the block
    // buffer does not take up stack.
    auto* pContext = new (std::nothrow) CJpegReadContext;
    if (pContext == nullptr)
        return false;
    // The struct has no initializer for this member; zeros let the destroy call below work even if
    // creation fails early.
    std::memset(&pContext->m_Info, 0, sizeof pContext->m_Info);
    SetErrorManager(pContext->m_Error);
    pContext->m_Info.err = &pContext->m_Error.m_Manager;
    const bool ok = DecodeJpeg(*pContext, image, stream, defaultAlpha, alphaOnly, alphaComponent);
    // Safe on a zeroed structure too: it frees only what creation allocated.
    jpeg_destroy_decompress(&pContext->m_Info);
    FreePixels(pContext->m_pRow);
    delete pContext;
    // A failed decode leaves no partial result. This also empties an image passed for alphaOnly,
    // as some of its rows may already have changed.
    if (!ok)
        image.Clear();
    return ok;
}

bool CBitmapIO::WriteJPEG(const CImageBuffer& image, CImageStream& stream, int32_t quality, int32_t channel)
{
    // Sides beyond the library's own limit are refused here, before anything is allocated or
    // written.
    if (!IsWritable(image, channel) || image.m_Width > JPEG_MAX_DIMENSION || image.m_Height > JPEG_MAX_DIMENSION)
        return false;
    auto* pContext = new (std::nothrow) CJpegWriteContext;
    if (pContext == nullptr)
        return false;
    std::memset(&pContext->m_Info, 0, sizeof pContext->m_Info);
    SetErrorManager(pContext->m_Error);
    pContext->m_Info.err = &pContext->m_Error.m_Manager;
    // Quality is clamped to 0 to 100, so 150 encodes as 100.
    const bool ok = EncodeJpeg(*pContext, image, stream, quality < 0 ? 0 : quality > 100 ? 100 : quality, channel);
    jpeg_destroy_compress(&pContext->m_Info);
    FreePixels(pContext->m_pRow);
    delete pContext;
    return ok;
}

}  // namespace Engine::Graphics
