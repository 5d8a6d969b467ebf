#pragma once
// The image codec layer: recognises image files, reads them into image buffers and writes images as files or into
// memory. Every failure is a false result (or a null buffer); nothing throws.

#include "engine/graphics/image/ImageBuffer.h"
#include "engine/graphics/image/ImageLoadOptions.h"
#include "engine/graphics/image/ImageStream.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Engine::Graphics {

class CPSDDocument;

enum ImageFileType : int32_t {
    ImageFileUnknown = 0,
    ImageFileJPEG = 1,
    ImageFileJPEG2000 = 2,
    ImageFileTGA = 3,
    ImageFileDDS = 4,
    ImageFilePSD = 5,
    ImageFilePNG = 6,
    ImageFileFIMG = 7,
    ImageFilePVR = 8,
    ImageFileATC = 9,
    ImageFileETC = 10,
};

// The 18-byte TGA file header, as read field by field.
struct CTgaHeader {
    uint8_t m_IdLength = 0;
    uint8_t m_ColorMapType = 0;
    uint8_t m_ImageType = 0;
    uint16_t m_ColorMapFirst = 0;
    uint16_t m_ColorMapLength = 0;
    uint8_t m_ColorMapEntryBits = 0;
    uint16_t m_XOrigin = 0;
    uint16_t m_YOrigin = 0;
    uint16_t m_Width = 0;
    uint16_t m_Height = 0;
    uint8_t m_PixelDepth = 0;
    // Bit 4: pixels run right to left; bit 5: rows run top to bottom.
    uint8_t m_Descriptor = 0;
};

class CBitmapIO {
public:
    // Images of this many pixels or more are refused, as bitmaps refuse them.
    static constexpr int64_t kMaxPixels = int64_t{1} << 30;
    // JPEG files whose width or height is larger are refused. A JPEG whose data ends early decodes to its stated
    // size all the same, so a few hundred bytes may ask for this much: 16384 x 16384 pixels are 1 GiB.
    static constexpr int64_t kMaxJpegSide = 16384;

    // Recognition and dispatch ------------------------------------------------------------------------------------

    // The kind of image at the stream's position. The stream is back at that position afterwards, except for a TGA
    // file, where it stays behind the 18-byte header the TGA reader goes on from.
    static ImageFileType DetectType(CImageStream& stream);
    // The same, handing the header of a recognised TGA file to the caller.
    static ImageFileType DetectType(CImageStream& stream, CTgaHeader* pTgaHeader);
    // Recognises the file and reads it with the reader of its kind into an empty R8G8B8A8 image (or, in alpha-only
    // mode, into the alpha of the image given).
    static bool Load(CImageStream& stream, CImageBuffer& image, const CImageLoadOptions& options);

    // JPEG --------------------------------------------------------------------------------------------------------

    // Reads a grey or RGB JPEG; a truncated file loads with what it holds. In alpha-only mode the image must already
    // have the file's size: grey, or colour component alphaComponent (0..2), becomes its alpha.
    static bool ReadJPEG(CImageBuffer& image, CImageStream& stream, uint8_t defaultAlpha, bool alphaOnly,
                         int32_t alphaComponent);
    // Writes an R8G8B8A8 image at quality 0..100: RGB for a channel below 0, else that byte (0..3) as grey.
    static bool WriteJPEG(const CImageBuffer& image, CImageStream& stream, int32_t quality, int32_t channel);

    // PNG ---------------------------------------------------------------------------------------------------------

    // Reads any PNG: palettes and low-depth grey are expanded, 16-bit samples keep their high byte. In alpha-only
    // mode the image must already have the file's size; only grey pictures then go into the alpha.
    static bool ReadPNG(CImageBuffer& image, CImageStream& stream, uint8_t defaultAlpha, bool alphaOnly,
                        CPngChunkHandler* pChunkHandler);
    // Writes an R8G8B8A8 image as 8-bit RGBA (with alpha), RGB (channel below 0) or grey of the channel's byte.
    static bool WritePNG(const CImageBuffer& image, CImageStream& stream, bool withAlpha, int32_t channel);

    // JPEG 2000 ---------------------------------------------------------------------------------------------------

    // Reads a JP2 file from the stream's position to its end: three or more components give colour, fewer grey.
    static bool ReadJPEG2000(CImageBuffer& image, CImageStream& stream, uint8_t defaultAlpha);
    // Writes a JP2 file of one quality layer at the given rate (0: lossless), RGB or grey of one channel.
    static bool WriteJPEG2000(const CImageBuffer& image, CImageStream& stream, float rate, int32_t channel);

    // TGA ---------------------------------------------------------------------------------------------------------

    // Reads an 18-byte TGA header and accepts depths 8, 16, 24 and 32 with both sides above 0. The stream stays
    // behind an accepted header and goes back otherwise.
    static bool IsTGA(CImageStream& stream, CTgaHeader& header);
    // Reads the rest of a TGA file whose header IsTGA accepted. The image is cleared on failure.
    static bool ReadTGA(CImageBuffer& image, CImageStream& stream, const CTgaHeader& header, uint8_t defaultAlpha);
    // Writes an R8G8B8A8 image as an uncompressed 32-bit TGA file, bottom row first.
    static bool WriteTGA(const CImageBuffer& image, CImageStream& stream);

    // PSD ---------------------------------------------------------------------------------------------------------

    // Reads the merged picture of an RGB or CMYK document of 8, 16 or 32 bits per channel.
    static bool ReadPSD(CImageBuffer& image, CImageStream& stream);
    // Reads the header, the merged picture's channel planes and composes them.
    static bool ReadPSDDocument(CImageStream& stream, CPSDDocument& document);
    // The id of channel index i in a colour mode (3 RGB, 4 CMYK): the colours, then -1 for transparency, then
    // i + 10000. False for another colour mode.
    static bool PSDChannelId(int32_t colorMode, int32_t index, int32_t& id);
    // Unpacks PackBits data into a row of dstSize bytes, stopping at the row's end or the data's; returns the bytes
    // written.
    static size_t UnpackBits(const uint8_t* pSrc, size_t srcSize, uint8_t* pDst, size_t dstSize);
    // Makes the document's R8G8B8A8 composite from its channel planes; an empty rectangle succeeds without one.
    static bool ComposePSD(CPSDDocument& document);

    // Memory encoders ---------------------------------------------------------------------------------------------
    // Each runs its writer into memory and returns the file's bytes (freed by the caller with free) and their
    // count, or null and 0 on failure.

    static uint8_t* EncodeBuffer(const std::function<bool(CImageStream&)>& writer, size_t& size);
    static uint8_t* EncodeJPEG(const CImageBuffer& image, int32_t quality, int32_t channel, size_t& size);
    static uint8_t* EncodePNG(const CImageBuffer& image, bool withAlpha, int32_t channel, size_t& size);
    static uint8_t* EncodeJPEG2000(const CImageBuffer& image, float rate, int32_t channel, size_t& size);
    static uint8_t* EncodeTGA(const CImageBuffer& image, size_t& size);

    // Block decoders of the compressed texture formats ------------------------------------------------------------
    // Each writes width * height pixels in R8G8B8A8 into the image's pixel memory, which the caller provides, from
    // the packed blocks of an image of the image's size.

    // DXT1..DXT5 for variants 0..4.
    static bool DecodeDXT(CImageBuffer& image, const uint8_t* pBlocks, int32_t variant);
    // PVRTC, two or four bits per pixel.
    static bool DecodePVRTC(CImageBuffer& image, const uint8_t* pBlocks, bool bTwoBitMode);
    // ATC RGB, explicit alpha or interpolated alpha for variants 0..2.
    static bool DecodeATC(CImageBuffer& image, const uint8_t* pData, int32_t variant);
    // ETC1.
    static bool DecodeETC(CImageBuffer& image, const uint8_t* pData);

    // PVRTC from dataSize bytes: false for a side that is not a power of two or data short of the blocks.
    static bool DecodePVRTC(CImageBuffer& image, const uint8_t* pBlocks, size_t dataSize, bool bTwoBitMode);

    // Texture containers: DDS (DXT, ATC, ETC), PVR and FIMG ------------------------------------------------------
    // Without decoding a reader keeps the data in its own compressed format or, when pDataPosition is given, leaves
    // it unread and stores where it begins. Decoding gives R8G8B8A8. Writers take R8G8B8A8 images (FIMG: any plain
    // format).

    static bool ReadDDS(CImageBuffer& image, CImageStream& stream, bool decode, int32_t* pDataPosition);
    static bool ReadATC(CImageBuffer& image, CImageStream& stream, bool decode, int32_t* pDataPosition);
    static bool ReadETC(CImageBuffer& image, CImageStream& stream, bool decode, int32_t* pDataPosition);
    static bool ReadPVR(CImageBuffer& image, CImageStream& stream, bool decode, int32_t* pDataPosition);
    // loadPixels reads the pixels even when pDataPosition is given.
    static bool ReadFIMG(CImageBuffer& image, CImageStream& stream, bool loadPixels, int32_t* pDataPosition);
    // DXT1..DXT5 for variants 0..4.
    static bool WriteDDS(const CImageBuffer& image, CImageStream& stream, int32_t variant);
    // ATC RGB, explicit alpha or interpolated alpha for variants 0..2.
    static bool WriteATC(const CImageBuffer& image, CImageStream& stream, int32_t variant);
    static bool WriteETC(const CImageBuffer& image, CImageStream& stream);
    // PVRTC at four or two bits per pixel; the image must be square.
    static bool WritePVR(const CImageBuffer& image, CImageStream& stream, bool bFourBitsPerPixel);
    static bool WriteFIMG(const CImageBuffer& image, CImageStream& stream);
    static uint8_t* EncodeDDS(const CImageBuffer& image, int32_t variant, size_t& size);
    static uint8_t* EncodeATC(const CImageBuffer& image, int32_t variant, size_t& size);
    static uint8_t* EncodeETC(const CImageBuffer& image, size_t& size);
    static uint8_t* EncodePVR(const CImageBuffer& image, bool bFourBitsPerPixel, size_t& size);
    static uint8_t* EncodeFIMG(const CImageBuffer& image, size_t& size);

    // Helpers shared by the readers -------------------------------------------------------------------------------

    // True when an image of this size may be allocated: both sides above 0 and fewer than kMaxPixels pixels.
    static bool IsSizeAllowed(int64_t width, int64_t height);
    // Checks the writers' common input: R8G8B8A8 pixels present and a channel below 4.
    static bool IsWritable(const CImageBuffer& image, int32_t channel);
};

}  // namespace Engine::Graphics
