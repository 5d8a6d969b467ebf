/*
 * Reads and writes JP2 images through OpenJPEG, which works on memory rather than on the caller's
 * stream. Reading loads the remaining bytes into a vector, lets the library pull them through the
 * source callbacks, and converts the decoded planes to interleaved pixels. Writing goes the other
 * way: pixels are split into planes, encoded into a memory sink, and the finished file is copied
 * to the caller's stream. Library objects are created together, tested together and destroyed on
 * one path, whether or not the work succeeded.
 */
#include "engine/graphics/image/BitmapIO.h"

#include "engine/graphics/PixelMemory.h"
#include "engine/graphics/image/ImageMemoryStream.h"

#include <openjpeg.h>

#include <cstring>
#include <vector>

// Every parameter block, codec and stream is the call's own, so JPEG 2000 images may be read and written on several
// threads at once.

namespace Engine::Graphics {

namespace {

// Swallows the library's messages; a failure shows only in the return values of the calls.
void OpjQuiet(const char*, void*)
{
}

void SetQuietHandlers(opj_codec_t* pCodec)
{
    opj_set_info_handler(pCodec, OpjQuiet, nullptr);
    opj_set_warning_handler(pCodec, OpjQuiet, nullptr);
    opj_set_error_handler(pCodec, OpjQuiet, nullptr);
}

// The file's bytes, read by the decoder.
struct CMemorySource {
    // The bytes are borrowed from the vector in ReadJPEG2000, which must outlive the OpenJPEG
    // stream.
    const uint8_t* m_pData = nullptr;
    size_t m_Size = 0;
    // Stays within 0 to m_Size: each callback checks before it moves, so m_Size - m_Position
    // cannot wrap.
    size_t m_Position = 0;
};

OPJ_SIZE_T SourceRead(void* pBuffer, OPJ_SIZE_T count, void* pUser)
{
    auto* pSource = static_cast<CMemorySource*>(pUser);
    // OpenJPEG takes -1 as the end of the data; a count of 0 would not say so.
    if (pSource->m_Position >= pSource->m_Size)
        return static_cast<OPJ_SIZE_T>(-1);
    // The last read may be short: with 100 bytes, position 90 and a request for 64, it hands out
    // 10, and the next call reports the end.
    const size_t n = count < pSource->m_Size - pSource->m_Position ? count : pSource->m_Size - pSource->m_Position;
    std::memcpy(pBuffer, pSource->m_pData + pSource->m_Position, n);
    pSource->m_Position += n;
    return n;
}

OPJ_OFF_T SourceSkip(OPJ_OFF_T count, void* pUser)
{
    auto* pSource = static_cast<CMemorySource*>(pUser);
    // A skip is done whole or refused, leaving the position as it was.
    if (count < 0 || static_cast<uint64_t>(count) > pSource->m_Size - pSource->m_Position)
        return -1;
    pSource->m_Position += static_cast<size_t>(count);
    return count;
}

OPJ_BOOL SourceSeek(OPJ_OFF_T position, void* pUser)
{
    auto* pSource = static_cast<CMemorySource*>(pUser);
    // A position equal to the size is accepted; the next read then reports the end.
    if (position < 0 || static_cast<uint64_t>(position) > pSource->m_Size)
        return OPJ_FALSE;
    pSource->m_Position = static_cast<size_t>(position);
    return OPJ_TRUE;
}

// The encoder's output, gathered in memory and written to the caller's stream in one piece.
OPJ_SIZE_T SinkWrite(void* pBuffer, OPJ_SIZE_T count, void* pUser)
{
    // A short write becomes -1, the library's sign of failure, so encoding stops instead of going
    // on with a hole in the file.
    auto* pSink = static_cast<CImageMemoryStream*>(pUser);
    return pSink->Write(pBuffer, count) == count ? count : static_cast<OPJ_SIZE_T>(-1);
}

OPJ_OFF_T SinkSkip(OPJ_OFF_T count, void* pUser)
{
    // Skipping may pass the end of what is written so far. The encoder uses this to leave room for
    // a box header it fills in later.
    auto* pSink = static_cast<CImageMemoryStream*>(pUser);
    return pSink->Seek(count, CImageStream::SeekCurrent) < 0 ? -1 : count;
}

OPJ_BOOL SinkSeek(OPJ_OFF_T position, void* pUser)
{
    // Lets the encoder go back and fill in lengths it knows only after the compressed data is
    // written.
    auto* pSink = static_cast<CImageMemoryStream*>(pUser);
    return pSink->Seek(position, CImageStream::SeekBegin) < 0 ? OPJ_FALSE : OPJ_TRUE;
}

// Copies a decoded image into R8G8B8A8 pixels; false for a layout the pixels cannot come from.
bool StoreDecoded(const opj_image_t& decoded, CImageBuffer& image, uint8_t defaultAlpha)
{
    const int64_t width = decoded.x1;
    const int64_t height = decoded.y1;
    if (decoded.numcomps < 1 || !CBitmapIO::IsSizeAllowed(width, height))
        return false;
    // One or two components count as grey, taken from the first plane. With three or more the
    // first three are red, green and blue, and a fourth is not read: alpha comes from
    // defaultAlpha.
    const bool colour = decoded.numcomps >= 3;
    const int used = colour ? 3 : 1;
    // Subsampled or offset components would be read past their planes.
    for (int c = 0; c < used; ++c) {
        const opj_image_comp_t& comp = decoded.comps[c];
        if (comp.data == nullptr || comp.w < width || comp.h < height)
            return false;
    }
    uint8_t* pPixels = AllocatePixels(static_cast<uint64_t>(width * height * 4));
    if (pPixels == nullptr)
        return false;
    const opj_image_comp_t* pComps = decoded.comps;
    for (int64_t y = 0; y < height; ++y) {
        uint8_t* pOut = pPixels + y * width * 4;
        for (int64_t x = 0; x < width; ++x, pOut += 4) {
            // Planes hold one integer per sample and have their own row length. A plane 70 wide
            // for an image 64 wide starts row 2 at sample 140, not 128.
            const auto sample = [&](int c) {
                return static_cast<uint8_t>(pComps[c].data[y * pComps[c].w + x] & 0xFF);
            };
            pOut[0] = sample(0);
            pOut[1] = colour ? sample(1) : pOut[0];
            pOut[2] = colour ? sample(2) : pOut[0];
            pOut[3] = defaultAlpha;
        }
    }
    // The image takes over the pixels here, so nothing is freed afterwards. No earlier step
    // touches the image, so a refused layout leaves it as it was.
    image.Adopt(pPixels, static_cast<int32_t>(width), static_cast<int32_t>(height), CPixelFormat::R8G8B8A8);
    return true;
}

}  // namespace

bool CBitmapIO::ReadJPEG2000(CImageBuffer& image, CImageStream& stream, uint8_t defaultAlpha)
{
    // From the position the recognition left the stream at, so a file inside a larger stream reads too.
    const uint64_t left = stream.BytesLeft();
    // Zero also stands for an unknown size. The upper limit keeps the 64-bit count within size_t,
    // so the cast below loses nothing.
    if (left == 0 || left > SIZE_MAX / 2)
        return false;
    std::vector<uint8_t> file;
    try {
        file.resize(static_cast<size_t>(left));
    } catch (...) {
        return false;
    }
    if (!stream.ReadAll(file.data(), file.size()))
        return false;

    // Lives on this frame together with the file's bytes, and is used by the library until the
    // stream is destroyed below.
    CMemorySource source{file.data(), file.size(), 0};
    opj_stream_t* pStream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    opj_codec_t* pCodec = opj_create_decompress(OPJ_CODEC_JP2);
    opj_image_t* pDecoded = nullptr;
    bool ok = false;
    if (pStream != nullptr && pCodec != nullptr) {
        // The null free function leaves the source to this method when the stream is destroyed.
        opj_stream_set_user_data(pStream, &source, nullptr);
        opj_stream_set_user_data_length(pStream, file.size());
        opj_stream_set_read_function(pStream, SourceRead);
        opj_stream_set_skip_function(pStream, SourceSkip);
        opj_stream_set_seek_function(pStream, SourceSeek);
        SetQuietHandlers(pCodec);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        // The order matters: the header gives the size, and the size is checked before the decoder
        // works on the pixels. The first failing step skips the rest, and the cleanup below still
        // runs.
        ok = opj_setup_decoder(pCodec, &parameters) && opj_read_header(pStream, pCodec, &pDecoded) &&
             pDecoded != nullptr && IsSizeAllowed(pDecoded->x1, pDecoded->y1) &&
             opj_decode(pCodec, pStream, pDecoded) && opj_end_decompress(pCodec, pStream) &&
             StoreDecoded(*pDecoded, image, defaultAlpha);
    }
    if (pDecoded != nullptr)
        opj_image_destroy(pDecoded);
    if (pCodec != nullptr)
        opj_destroy_codec(pCodec);
    if (pStream != nullptr)
        opj_stream_destroy(pStream);
    return ok;
}

// A negative channel writes red, green and blue without alpha; otherwise that one byte of each
// pixel is written as a grey image.
bool CBitmapIO::WriteJPEG2000(const CImageBuffer& image, CImageStream& stream, float rate, int32_t channel)
{
    if (!IsWritable(image, channel))
        return false;
    const int components = channel < 0 ? 3 : 1;
    const auto width = static_cast<OPJ_UINT32>(image.m_Width);
    const auto height = static_cast<OPJ_UINT32>(image.m_Height);
    opj_image_cmptparm_t parts[3];
    // Clears the members the loop below does not set.
    std::memset(parts, 0, sizeof parts);
    for (int c = 0; c < components; ++c) {
        // A step of 1 both ways gives each component a sample for each pixel.
        parts[c].dx = 1;
        parts[c].dy = 1;
        parts[c].w = width;
        parts[c].h = height;
        parts[c].x0 = 0;
        parts[c].y0 = 0;
        parts[c].prec = 8;
        parts[c].sgnd = 0;
    }
    const OPJ_COLOR_SPACE space = components == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY;
    opj_image_t* pImage = opj_image_create(static_cast<OPJ_UINT32>(components), parts, space);
    if (pImage == nullptr)
        return false;
    // Creating the image sets up the components but not the image's own area, which the encoder
    // also needs.
    pImage->x0 = 0;
    pImage->y0 = 0;
    pImage->x1 = width;
    pImage->y1 = height;
    const size_t pixels = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* pIn = image.m_pPixels + i * 4;
        if (components == 3) {
            pImage->comps[0].data[i] = pIn[0];
            pImage->comps[1].data[i] = pIn[1];
            pImage->comps[2].data[i] = pIn[2];
        } else {
            pImage->comps[0].data[i] = pIn[channel];
        }
    }

    // The encoder seeks back in its output; with a sink of its own the caller's stream need not
    // seek, and receives nothing if encoding fails.
    CImageMemoryStream sink;
    opj_stream_t* pStream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    opj_codec_t* pCodec = opj_create_compress(OPJ_CODEC_JP2);
    bool ok = false;
    if (pStream != nullptr && pCodec != nullptr) {
        opj_stream_set_user_data(pStream, &sink, nullptr);
        opj_stream_set_write_function(pStream, SinkWrite);
        opj_stream_set_skip_function(pStream, SinkSkip);
        opj_stream_set_seek_function(pStream, SinkSeek);
        SetQuietHandlers(pCodec);
        opj_cparameters_t parameters;
        opj_set_default_encoder_parameters(&parameters);
        parameters.tcp_numlayers = 1;
        // The rate is a compression ratio for the single layer, and it takes effect because
        // allocation by rate is turned on next.
        parameters.tcp_rates[0] = rate;
        parameters.cp_disto_alloc = 1;
        // The colour transform mixes three components, so it must stay off for grey.
        parameters.tcp_mct = components == 3 ? 1 : 0;
        // The default number of resolutions needs sides of 32 pixels; smaller images get fewer, else they fail.
        while (parameters.numresolution > 1 &&
               (width >> (parameters.numresolution - 1) == 0 || height >> (parameters.numresolution - 1) == 0))
            --parameters.numresolution;
        ok = opj_setup_encoder(pCodec, &parameters, pImage) && opj_start_compress(pCodec, pImage, pStream) &&
             opj_encode(pCodec, pStream) && opj_end_compress(pCodec, pStream);
    }
    if (pCodec != nullptr)
        opj_destroy_codec(pCodec);
    if (pStream != nullptr)
        opj_stream_destroy(pStream);
    opj_image_destroy(pImage);
    const auto size = static_cast<size_t>(sink.GetSize());
    return ok && size > 0 && stream.WriteAll(sink.GetData(), size);
}

}  // namespace Engine::Graphics
