// One image reader per build, chosen by QV_FUZZ_READER: the file readers (each also through the recognising loader)
// and the block decoders of the compressed texture formats.
//
// A decoder input is a small header, then the blocks: byte 0 the variant, bytes 1 and 2 the width and height less
// one (1..256 pixels). Decoders are given only as many bytes as the blocks of that size need, as their callers do.

#include "engine/graphics/PixelMemory.h"
#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/ImageMemoryStream.h"
#include "engine/graphics/image/PsdDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

using namespace Engine::Graphics;

namespace {

constexpr std::string_view kReader = QV_FUZZ_READER;

// Takes one unknown chunk kind, as a caller reading its own data from PNG files does.
class CChunkSink : public CPngChunkHandler {
public:
    bool Wants(uint32_t name) override { return name == PngChunkName("teSt") || name == PngChunkName("zzZz"); }
    void Handle(uint32_t, const uint8_t* data, size_t size) override
    {
        for (size_t i = 0; i < size; ++i)
            m_sum += data[i];
    }

private:
    uint32_t m_sum = 0;
};

// A successful read must leave a consistent image: every pixel byte it claims is there to be read.
void CheckImage(const CImageBuffer& image)
{
    if (image.m_pPixels == nullptr)
        return;
    if (image.m_Width <= 0 || image.m_Height <= 0)
        __builtin_trap();
    const uint64_t bytes = image.GetPixelBytes();
    volatile uint8_t sink = 0;
    sink = sink ^ image.m_pPixels[0] ^ image.m_pPixels[bytes - 1];
}

bool Fresh(CImageBuffer& image)
{
    image.Clear();
    return true;
}

void ReadFile(const uint8_t* data, size_t size)
{
    CImageBuffer image;
    CImageMemoryStream stream(data, size);
    bool ok = false;
    if (kReader == "png") {
        CChunkSink sink;
        ok = CBitmapIO::ReadPNG(image, stream, 255, false, &sink);
        CheckImage(image);
        if (ok) {
            // The same file once more into the alpha of the image it just made.
            CImageMemoryStream again(data, size);
            CBitmapIO::ReadPNG(image, again, 255, true, nullptr);
        }
    } else if (kReader == "jpeg") {
        ok = CBitmapIO::ReadJPEG(image, stream, 255, false, 0);
        CheckImage(image);
        if (ok) {
            CImageMemoryStream again(data, size);
            CBitmapIO::ReadJPEG(image, again, 255, true, 2);
        }
    } else if (kReader == "jpeg2000") {
        ok = CBitmapIO::ReadJPEG2000(image, stream, 255);
    } else if (kReader == "tga") {
        CTgaHeader header;
        if (CBitmapIO::IsTGA(stream, header))
            ok = CBitmapIO::ReadTGA(image, stream, header, 255);
    } else if (kReader == "psd") {
        ok = CBitmapIO::ReadPSD(image, stream);
        CheckImage(image);
        CImageMemoryStream again(data, size);
        CPSDDocument document;
        CBitmapIO::ReadPSDDocument(again, document);
    } else if (kReader == "dds" || kReader == "pvr" || kReader == "fimg") {
        // Kept compressed, kept compressed and left unread, then decoded.
        for (int pass = 0; pass < 3 && Fresh(image); ++pass) {
            CImageMemoryStream s(data, size);
            int32_t position = -1;
            int32_t* where = pass == 1 ? &position : nullptr;
            if (kReader == "dds") {
                ok = CBitmapIO::ReadDDS(image, s, pass == 2, where);
                CheckImage(image);
                Fresh(image);
                CImageMemoryStream atc(data, size);
                CBitmapIO::ReadATC(image, atc, pass == 2, where);
                CheckImage(image);
                Fresh(image);
                CImageMemoryStream etc(data, size);
                CBitmapIO::ReadETC(image, etc, pass == 2, where);
            } else if (kReader == "pvr") {
                ok = CBitmapIO::ReadPVR(image, s, pass == 2, where);
            } else {
                ok = CBitmapIO::ReadFIMG(image, s, pass == 2, where);
            }
            CheckImage(image);
            if (where != nullptr && ok && (position < 0 || position > static_cast<int64_t>(size)))
                __builtin_trap();  // the data position must lie in the file
        }
    }
    CheckImage(image);

    // The same bytes through recognition and dispatch, with every decoding asked for.
    CImageBuffer loaded;
    CImageMemoryStream all(data, size);
    CImageLoadOptions options;
    options.m_DefaultAlpha = 255;
    options.m_bDecodeDDS = 1;
    options.m_bDecodePVR = 1;
    options.m_bLoadFIMG = 1;
    options.m_bDecodeATC = 1;
    options.m_bDecodeETC = 1;
    CBitmapIO::Load(all, loaded, options);
    CheckImage(loaded);
}

// Bytes of the blocks of a w x h image, 4 x 4 pixels a block.
size_t BlockBytes(int32_t w, int32_t h, size_t bytesPerBlock)
{
    return static_cast<size_t>((w + 3) / 4) * static_cast<size_t>((h + 3) / 4) * bytesPerBlock;
}

void Decode(const uint8_t* data, size_t size)
{
    if (size < 3)
        return;
    const uint8_t variant = data[0];
    CImageBuffer image;
    image.m_Width = data[1] + 1;
    image.m_Height = data[2] + 1;
    const uint8_t* blocks = data + 3;
    const size_t have = size - 3;
    // Exactly the bytes needed, in a buffer of their own, so a read past them is caught.
    std::vector<uint8_t> copy;
    auto exact = [&](size_t need) -> const uint8_t* {
        if (have < need)
            return nullptr;
        copy.assign(blocks, blocks + need);
        return copy.data();
    };
    image.m_pPixels = AllocatePixels(static_cast<uint64_t>(image.m_Width) * static_cast<uint64_t>(image.m_Height) * 4);
    if (image.m_pPixels == nullptr)
        return;
    if (kReader == "dxt") {
        const int32_t v = variant % 5;
        if (const uint8_t* p = exact(BlockBytes(image.m_Width, image.m_Height, v == 0 ? 8 : 16)))
            CBitmapIO::DecodeDXT(image, p, v);
    } else if (kReader == "etc") {
        if (const uint8_t* p = exact(BlockBytes(image.m_Width, image.m_Height, 8)))
            CBitmapIO::DecodeETC(image, p);
    } else if (kReader == "atc") {
        const int32_t v = variant % 3;
        if (const uint8_t* p = exact(BlockBytes(image.m_Width, image.m_Height, v == 0 ? 8 : 16)))
            CBitmapIO::DecodeATC(image, p, v);
    } else if (kReader == "pvrtc") {
        // The sized form checks the data itself: hand it everything.
        copy.assign(blocks, blocks + have);
        CBitmapIO::DecodePVRTC(image, copy.data(), copy.size(), (variant & 1) != 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    if (kReader == "dxt" || kReader == "etc" || kReader == "atc" || kReader == "pvrtc")
        Decode(data, size);
    else
        ReadFile(data, size);
    return 0;
}
