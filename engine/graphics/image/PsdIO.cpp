/*
 * Reads the merged picture of a PSD file and turns it into R8G8B8A8 pixels. ReadPSD drives the
 * work: ReadPSDDocument parses the header, skips three sections, reads the channel planes one
 * after another and passes them to ComposePSD, whose result moves into the image. The planes
 * follow each other in the stream, so they must be read in order, and ZIP planes also share one
 * CZipPlanes that carries the inflate state from plane to plane. Sizes claimed by the file are
 * compared with the bytes left before plane memory is allocated.
 */
#include "engine/graphics/image/BitmapIO.h"
#include "engine/core/ByteOrder.h"

#include "engine/graphics/PixelMemory.h"
#include "engine/graphics/image/PsdDocument.h"

#include <zlib.h>

#include <cstring>
#include <utility>
#include <vector>

namespace Engine::Graphics {

namespace {

constexpr size_t kPsdHeaderSize = 26;
constexpr int kPsdMaxChannels = 24;
constexpr int kColorModeRGB = 3;
constexpr int kColorModeCMYK = 4;
constexpr int kCompressionRaw = 0;
constexpr int kCompressionRle = 1;
constexpr int kCompressionZip = 2;
constexpr int kCompressionZipPredicted = 3;
// Deflate cannot expand one input byte into more than about 1032 output bytes.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kMaxUnpackRatio = 64;

bool ReadBE16(CImageStream& stream, uint16_t& value)
{
    uint8_t b[2];
    if (!stream.ReadAll(b, 2))
        return false;
    value = GetBE16(b);
    return true;
}

bool ReadBE32(CImageStream& stream, uint32_t& value)
{
    uint8_t b[4];
    if (!stream.ReadAll(b, 4))
        return false;
    value = GetBE32(b);
    return true;
}

// The merged picture's ZIP data: the rest of the file, inflated plane after plane. A plane that ends its deflate
// stream lets the next plane start a new one; a stream that runs on past a plane continues into the next.
class CZipPlanes {
public:
    CZipPlanes() = default;
    // A copy would share zlib's internal state and release it twice.
    CZipPlanes(const CZipPlanes&) = delete;
    CZipPlanes& operator=(const CZipPlanes&) = delete;
    ~CZipPlanes()
    {
        if (m_bInitialised)
            inflateEnd(&m_Zip);
    }

    bool Load(CImageStream& stream)
    {
        // avail_in is a 32-bit count in zlib, hence the upper limit. Load takes everything that is
        // left, so nothing more can be read from the stream afterwards.
        const uint64_t left = stream.BytesLeft();
        if (left == 0 || left > UINT32_MAX)
            return false;
        m_Input.resize(static_cast<size_t>(left));
        return stream.ReadAll(m_Input.data(), m_Input.size());
    }

    // Input bytes not yet consumed: the most output the rest of the data can give is this times the ratio.
    uint64_t InputLeft() const { return m_bInitialised ? m_Zip.avail_in : m_Input.size(); }

    // Fills exactly one plane or fails. The position in the input carries over between calls, so
    // planes must be requested in file order.
    bool Inflate(uint8_t* pPlane, size_t planeBytes)
    {
        if (!m_bInitialised) {
            std::memset(&m_Zip, 0, sizeof m_Zip);
            // A window size of 15 without an added offset makes zlib expect its own header, not
            // raw deflate data.
            if (inflateInit2(&m_Zip, 15) != Z_OK)
                return false;
            m_bInitialised = true;
            m_Zip.next_in = m_Input.data();
            m_Zip.avail_in = static_cast<uInt>(m_Input.size());
        } else if (m_bEnded) {
            // inflateReset leaves next_in and avail_in alone, so the new stream is read from right
            // behind the old one.
            if (inflateReset(&m_Zip) != Z_OK)
                return false;
            m_bEnded = false;
        }
        m_Zip.next_out = pPlane;
        m_Zip.avail_out = static_cast<uInt>(planeBytes);
        while (m_Zip.avail_out > 0) {
            const int result = inflate(&m_Zip, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                m_bEnded = true;
                break;
            }
            // When the input runs out, inflate reports Z_BUF_ERROR, so truncated data leaves the
            // loop here instead of spinning.
            if (result != Z_OK)
                return false;
        }
        return m_Zip.avail_out == 0;
    }

private:
    // next_in points into this buffer, so it must not be resized once Inflate has run.
    std::vector<uint8_t> m_Input;
    z_stream m_Zip{};
    bool m_bInitialised = false;
    bool m_bEnded = false;
};

// Undoes the row prediction of ZIP-with-prediction planes (sample values stay big-endian).
void UndoPrediction(uint8_t* pPlane, size_t rowBytes, uint32_t width, uint32_t height, int depth)
{
    // Only 32-bit rows are rearranged and need a second buffer.
    std::vector<uint8_t> scratch(depth == 32 ? rowBytes : 0);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* pRow = pPlane + static_cast<size_t>(y) * rowBytes;
        if (depth == 16) {
            for (uint32_t x = 1; x < width; ++x) {
                // Each sample is stored as the difference from its left neighbour, modulo 65536: a
                // stored 0xFFFF after 0x0005 gives 0x0004. Going left to right matters, as the
                // neighbour must already be restored.
                const uint16_t v = static_cast<uint16_t>(GetBE16(pRow + 2 * x) + GetBE16(pRow + 2 * (x - 1)));
                pRow[2 * x] = static_cast<uint8_t>(v >> 8);
                pRow[2 * x + 1] = static_cast<uint8_t>(v);
            }
            continue;
        }
        // For 32-bit samples the differences run over single bytes through the whole row, so they
        // are summed before the bytes are regrouped. With width 2, byte 2 of sample 1 is then
        // found at 2 * 2 + 1 = 5 and moves to 4 * 1 + 2 = 6.
        for (size_t i = 1; i < rowBytes; ++i)
            pRow[i] = static_cast<uint8_t>(pRow[i] + pRow[i - 1]);
        if (depth == 32) {
            // The row holds every value's first byte, then every second byte, and so on.
            for (uint32_t x = 0; x < width; ++x)
                for (uint32_t b = 0; b < 4; ++b)
                    scratch[4 * static_cast<size_t>(x) + b] = pRow[b * static_cast<size_t>(width) + x];
            std::memcpy(pRow, scratch.data(), rowBytes);
        }
    }
}

// Big-endian samples to little-endian.
void SwapSamples(std::vector<uint8_t>& plane, int depth)
{
    if (depth == 16) {
        for (size_t i = 0; i + 1 < plane.size(); i += 2)
            std::swap(plane[i], plane[i + 1]);
    } else if (depth == 32) {
        for (size_t i = 0; i + 3 < plane.size(); i += 4) {
            std::swap(plane[i], plane[i + 3]);
            std::swap(plane[i + 1], plane[i + 2]);
        }
    }
}

// Shared by all planes of one file, as the merged picture has a single size and depth. Rows are
// packed without padding.
struct CPlaneLayout {
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    int m_Depth = 8;
    size_t m_RowBytes = 0;
    uint64_t m_PlaneBytes = 0;
};

// Reads one channel's plane. pRowCounts is the channel's part of the RLE table.
bool ReadPSDChannel(CImageStream& stream, const CPlaneLayout& layout, int compression, const uint16_t* pRowCounts,
                    CZipPlanes* pZip, std::vector<uint8_t>& plane)
{
    if (compression == kCompressionRaw) {
        // Checked before the resize, so that a header claiming a huge picture fails without the
        // memory being taken.
        if (layout.m_PlaneBytes > stream.BytesLeft())
            return false;
        plane.resize(static_cast<size_t>(layout.m_PlaneBytes));
        if (!stream.ReadAll(plane.data(), plane.size()))
            return false;
    } else if (compression == kCompressionRle) {
        // The counts give the packed size of each row. A sum of 0 also fails the test below, since
        // a plane is never empty here.
        uint64_t packed = 0;
        for (uint32_t y = 0; y < layout.m_Height; ++y)
            packed += pRowCounts[y];
        // PackBits turns two bytes into at most 128, so less data than that cannot fill the plane.
        if (packed > stream.BytesLeft() || layout.m_PlaneBytes > packed * kMaxUnpackRatio)
            return false;
        // Filled with zeros because a row whose packed data ends early leaves the rest of its
        // bytes unwritten.
        plane.assign(static_cast<size_t>(layout.m_PlaneBytes), 0);
        std::vector<uint8_t> packedRow;
        for (uint32_t y = 0; y < layout.m_Height; ++y) {
            packedRow.resize(pRowCounts[y]);
            if (!stream.ReadAll(packedRow.data(), packedRow.size()))
                return false;
            CBitmapIO::UnpackBits(packedRow.data(), packedRow.size(), plane.data() + y * layout.m_RowBytes,
                                  layout.m_RowBytes);
        }
    } else if (compression == kCompressionZip || compression == kCompressionZipPredicted) {
        // The same guard as for the other forms, with the largest possible deflate expansion as
        // the limit.
        if (pZip == nullptr || layout.m_PlaneBytes > pZip->InputLeft() * kMaxInflateRatio)
            return false;
        plane.resize(static_cast<size_t>(layout.m_PlaneBytes));
        if (!pZip->Inflate(plane.data(), plane.size()))
            return false;
        if (compression == kCompressionZipPredicted)
            UndoPrediction(plane.data(), layout.m_RowBytes, layout.m_Width, layout.m_Height, layout.m_Depth);
    } else {
        return false;
    }
    // Must come after UndoPrediction, which adds up big-endian values. From here on the plane is
    // little-endian, as Sample expects.
    SwapSamples(plane, layout.m_Depth);
    return true;
}

// One sample of a little-endian plane as 0..255.
uint8_t Sample(const uint8_t* pPlane, size_t index, int depth)
{
    if (depth == 8)
        return pPlane[index];
    // The second byte is the high one, so 0x1234 gives 0x12.
    if (depth == 16)
        return pPlane[index * 2 + 1];
    float f = 0.0f;
    std::memcpy(&f, pPlane + index * 4, 4);
    // Out-of-range floats are clamped first so that the conversion stays defined.
    const double scaled = static_cast<double>(f) * 255.5;
    // The range test is negated so that NaN, which fails both comparisons, also ends up as 0.
    // Within range, 1.0 gives 255.5 and so 255, and 0.5 gives 127.
    if (!(scaled > -2147483648.0 && scaled < 2147483647.0))
        return 0;
    return static_cast<uint8_t>(static_cast<int32_t>(scaled) & 0xFF);
}

}  // namespace

CPSDDocument::~CPSDDocument()
{
    FreePixels(m_pComposite);
}

// Clearing the pointer keeps the destructor from freeing memory that now belongs to the caller.
uint8_t* CPSDDocument::TakeComposite()
{
    uint8_t* pComposite = m_pComposite;
    m_pComposite = nullptr;
    return pComposite;
}

// Expands PackBits data and returns the number of bytes written, which is below dstSize if the
// input ends early. The bytes 254, 7, 1, 5, 9 give 7, 7, 7, 5, 9: a run of 257 - 254 = 3, then 1 +
// 1 = 2 literals. A control byte of 128 does nothing.
size_t CBitmapIO::UnpackBits(const uint8_t* pSrc, size_t srcSize, uint8_t* pDst, size_t dstSize)
{
    size_t in = 0;
    size_t out = 0;
    while (in < srcSize && out < dstSize) {
        const uint8_t n = pSrc[in++];
        if (n < 128) {
            size_t count = static_cast<size_t>(n) + 1;
            // The copy is cut to what both buffers hold. The input position still moves by the
            // full run, which ends the loop if the run was longer than the input.
            if (count > srcSize - in)
                count = srcSize - in;
            if (count > dstSize - out)
                count = dstSize - out;
            std::memcpy(pDst + out, pSrc + in, count);
            in += static_cast<size_t>(n) + 1;
            out += count;
        } else if (n > 128) {
            if (in >= srcSize)
                break;
            size_t count = 257 - static_cast<size_t>(n);
            if (count > dstSize - out)
                count = dstSize - out;
            std::memset(pDst + out, pSrc[in++], count);
            out += count;
        }
    }
    return out;
}

// Maps a channel's place in the file to its id, and fails for modes other than RGB and CMYK. In
// RGB, indices 0 to 2 are the colours, 3 is transparency (-1) and 4 becomes 10004.
bool CBitmapIO::PSDChannelId(int32_t colorMode, int32_t index, int32_t& id)
{
    int32_t colours = 0;
    if (colorMode == kColorModeRGB)
        colours = 3;
    else if (colorMode == kColorModeCMYK)
        colours = 4;
    else
        return false;
    if (index < colours)
        id = index;
    else if (index == colours)
        id = -1;
    else
        id = index + 10000;
    return true;
}

// Fills the document and composes it. A false return can leave it partly filled, with some of its
// channels already added.
bool CBitmapIO::ReadPSDDocument(CImageStream& stream, CPSDDocument& document)
{
    uint8_t h[kPsdHeaderSize];
    if (!stream.ReadAll(h, sizeof h))
        return false;
    const uint16_t version = GetBE16(h + 4);
    const uint16_t channels = GetBE16(h + 12);
    const uint32_t height = GetBE32(h + 14);
    const uint32_t width = GetBE32(h + 18);
    const uint16_t depth = GetBE16(h + 22);
    const uint16_t colorMode = GetBE16(h + 24);
    if (version != 1 || channels < 1 || channels > kPsdMaxChannels || height == 0 || width == 0 ||
        (depth != 8 && depth != 16 && depth != 32))
        return false;
    if (!IsSizeAllowed(width, height))
        return false;
    document.m_Top = 0;
    document.m_Left = 0;
    document.m_Bottom = static_cast<int32_t>(height);
    document.m_Right = static_cast<int32_t>(width);
    document.m_Depth = depth;
    document.m_ColorMode = colorMode;

    // Colour-mode data, image resources, layer and mask information.
    for (int section = 0; section < 3; ++section) {
        // Each section starts with its own length and is skipped unread. Testing the length
        // against the bytes left keeps the seek inside the stream.
        uint32_t length = 0;
        if (!ReadBE32(stream, length) || length > stream.BytesLeft() ||
            (length > 0 && stream.Seek(length, CImageStream::SeekCurrent) < 0))
            return false;
    }

    uint16_t compression = 0;
    if (!ReadBE16(stream, compression) || compression > kCompressionZipPredicted)
        return false;

    CPlaneLayout layout;
    layout.m_Width = width;
    layout.m_Height = height;
    layout.m_Depth = depth;
    // With width 100 and 16-bit samples a row takes 200 bytes, and 50 such rows make a plane of
    // 10000.
    layout.m_RowBytes = static_cast<size_t>(width) * (depth / 8);
    layout.m_PlaneBytes = static_cast<uint64_t>(layout.m_RowBytes) * height;

    std::vector<uint16_t> rowCounts;
    if (compression == kCompressionRle) {
        // The table lists the row sizes of all channels before any packed data: 3 channels of 100
        // rows make 300 entries in 600 bytes.
        const uint64_t entries = uint64_t{channels} * height;
        if (entries * 2 > stream.BytesLeft())
            return false;
        std::vector<uint8_t> table(static_cast<size_t>(entries * 2));
        if (!stream.ReadAll(table.data(), table.size()))
            return false;
        rowCounts.resize(static_cast<size_t>(entries));
        for (size_t i = 0; i < rowCounts.size(); ++i)
            rowCounts[i] = GetBE16(table.data() + 2 * i);
    }
    CZipPlanes zip;
    const bool zipped = compression == kCompressionZip || compression == kCompressionZipPredicted;
    // Loaded once ahead of the loop, because one inflate stream may span several planes.
    if (zipped && !zip.Load(stream))
        return false;

    for (int32_t i = 0; i < channels; ++i) {
        CPSDChannel channel;
        if (!PSDChannelId(colorMode, i, channel.m_Id))
            return false;
        // Each channel owns height entries in a row; with 100 rows, channel 2 starts at entry 200.
        const uint16_t* pCounts = rowCounts.empty() ? nullptr : rowCounts.data() + static_cast<size_t>(i) * height;
        if (!ReadPSDChannel(stream, layout, compression, pCounts, zipped ? &zip : nullptr, channel.m_Data))
            return false;
        document.m_Channels.push_back(std::move(channel));
    }
    return ComposePSD(document);
}

// Builds the composite from the planes held in the document. Existing pixels are replaced only
// after the new ones are complete, so a false return leaves the old composite in place.
bool CBitmapIO::ComposePSD(CPSDDocument& document)
{
    const int32_t width = document.Width();
    const int32_t height = document.Height();
    // An empty rectangle counts as success but makes no composite, so callers must also check
    // m_pComposite, as ReadPSD does.
    if (width <= 0 || height <= 0)
        return true;
    const int depth = document.m_Depth;
    const bool cmyk = document.m_ColorMode == kColorModeCMYK;
    if ((document.m_ColorMode != kColorModeRGB && !cmyk) || (depth != 8 && depth != 16 && depth != 32) ||
        (cmyk && depth == 32) || !IsSizeAllowed(width, height))
        return false;

    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t planeBytes = pixels * static_cast<size_t>(depth / 8);
    const uint8_t* planes[4] = {};
    const uint8_t* pAlpha = nullptr;
    for (const CPSDChannel& channel : document.m_Channels) {
        // Planes too short for the rectangle are passed over, so Sample cannot read past their
        // end. Of several planes with the same id, the first long enough one is used.
        if (channel.m_Data.size() < planeBytes)
            continue;
        if (channel.m_Id >= 0 && channel.m_Id < 4 && planes[channel.m_Id] == nullptr)
            planes[channel.m_Id] = channel.m_Data.data();
        else if (channel.m_Id == -1 && pAlpha == nullptr)
            pAlpha = channel.m_Data.data();
    }
    // Transparency is optional, but a missing colour plane fails the whole picture.
    const int needed = cmyk ? 4 : 3;
    for (int c = 0; c < needed; ++c)
        if (planes[c] == nullptr)
            return false;

    uint8_t* pOut = AllocatePixels(pixels * 4);
    if (pOut == nullptr)
        return false;
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* p = pOut + i * 4;
        if (cmyk) {
            // The stored values act as brightness rather than ink: 0 in the fourth plane gives
            // black, and 200 with k = 128 gives 200 * 128 / 256 = 100.
            const unsigned k = Sample(planes[3], i, depth);
            p[0] = static_cast<uint8_t>(Sample(planes[0], i, depth) * k / 256);
            p[1] = static_cast<uint8_t>(Sample(planes[1], i, depth) * k / 256);
            p[2] = static_cast<uint8_t>(Sample(planes[2], i, depth) * k / 256);
        } else {
            p[0] = Sample(planes[0], i, depth);
            p[1] = Sample(planes[1], i, depth);
            p[2] = Sample(planes[2], i, depth);
        }
        p[3] = pAlpha != nullptr ? Sample(pAlpha, i, depth) : 255;
    }
    FreePixels(document.m_pComposite);
    document.m_pComposite = pOut;
    return true;
}

// The image is touched only after everything has succeeded; on failure it keeps its former
// contents.
bool CBitmapIO::ReadPSD(CImageBuffer& image, CImageStream& stream)
{
    CPSDDocument document;
    bool read = false;
    try {
        read = ReadPSDDocument(stream, document) && document.m_pComposite != nullptr;
    } catch (...) {
        read = false;  // out of memory for a plane
    }
    if (!read)
        return false;
    // The composite's memory passes to the image, so the document's destructor has nothing left to
    // free.
    image.Adopt(document.TakeComposite(), document.Width(), document.Height(), CPixelFormat::R8G8B8A8);
    return true;
}

}  // namespace Engine::Graphics
