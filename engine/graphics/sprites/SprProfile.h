#pragma once
// One encoding set-up of a sprite file: how its texture pages are built and in which image formats they are stored.
// Images refer to their profile by its id.

#include "engine/core/String.h"

#include <cstdint>

class CArchive;

namespace SprSDK {

class CSprProfile {
public:
    // Chunk ids of the current record and of the legacy one that older files carry.
    static constexpr uint32_t kChunkId = 0x1001;
    static constexpr uint32_t kLegacyChunkId = 0xE071;
    // Version of the record this code writes.
    static constexpr uint32_t kVersion = 0x101A;
    // Ids are handed out from here up.
    static constexpr uint32_t kFirstId = 1001;

    // Reads the record (current or legacy form) into this profile, or writes the current form. The id is not part
    // of the current record.
    void Serialize(CArchive& archive);

    uint32_t m_Id = kFirstId;
    // Encoding of the image data and of the separate alpha data (codes of AnimSDK::CAnimBitmap).
    uint32_t m_ImageFormat = 5;
    uint32_t m_AlphaFormat = 8;
    // JPEG and JPEG 2000 qualities.
    uint32_t m_ImageQuality = 75;
    uint32_t m_AlphaQuality = 75;
    // DXT variant for image format 10 (0: DXT1 with 1-bit alpha).
    uint32_t m_DxtVariant = 0;
    // PVRTC variant for image format 18 (0: two bits per pixel, else four).
    uint32_t m_PvrtcVariant = 0;
    // ATC variant for image format 19 (0: without alpha, 1 and 2: with alpha).
    uint32_t m_AtcVariant = 0;
    // Pixel format number for image format 17.
    uint32_t m_RawPixelFormat = 0;
    // Bits per channel: alpha quantisation before the alpha is encoded, and the depth of the textures.
    uint32_t m_BitDepth = 8;
    // Alpha at or above which a pixel counts as opaque where alpha is cut to one bit.
    uint32_t m_AlphaThreshold = 128;
    // Part sizes are rounded up to multiples of 8 when pages are built.
    bool m_bAlignTo8 = true;
    Engine::CString m_Name = "Default Profile";
    uint32_t m_PageWidth = 512;
    uint32_t m_PageHeight = 512;
    // Tiles carry a border of repeated edge pixels.
    bool m_bPartBorder = true;
    // Sprites that ask for auto crop are cropped.
    bool m_bAllowCrop = true;
    // Frames are split into parts along transparent areas.
    bool m_bOptimizeParts = false;
    // Kept and written back; nothing reads it.
    bool m_bOption3 = true;
    // Dither modes used when the depth of colour and alpha is reduced (0 none, 1, 2).
    uint32_t m_ColorDither = 1;
    uint32_t m_AlphaDither = 0;
};

}  // namespace SprSDK
