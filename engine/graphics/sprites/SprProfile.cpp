/*
 * Reads and writes one encoding profile as a chunk. Writing uses the current form alone, while
 * reading picks the legacy or current form by chunk id and then uses the version to tell which
 * fields are present. The order of the calls is the file format, so both directions must change
 * together. Most fields an older record lacks keep the value the object already had, so a profile
 * should be freshly made before it is read.
 */
#include "engine/graphics/sprites/SprProfile.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"

namespace SprSDK {

namespace {

// Option bits of the current record.
constexpr uint32_t kOptionPartBorder = 1u << 0;
// This bit and the one for option 3 are stored negated: a clear bit means that the setting is on.
constexpr uint32_t kOptionNoCrop = 1u << 1;
constexpr uint32_t kOptionOptimizeParts = 1u << 2;
constexpr uint32_t kOptionNoOption3 = 1u << 3;

}  // namespace

void CSprProfile::Serialize(CArchive& archive)
{
    if (archive.IsWriting()) {
        archive.BeginChunk(kChunkId, kVersion);
        archive.WriteString(m_Name);
        // Height comes before width here, the reverse of the legacy record.
        archive.WriteUInt32(m_PageHeight);
        archive.WriteUInt32(m_PageWidth);
        archive.WriteUInt32(m_ImageFormat);
        archive.WriteUInt32(m_AlphaFormat);
        archive.WriteUInt32(m_ImageQuality);
        archive.WriteUInt32(m_AlphaQuality);
        archive.WriteUInt32(m_DxtVariant);
        archive.WriteUInt32(m_PvrtcVariant);
        archive.WriteUInt32(m_AtcVariant);
        archive.WriteInt16(static_cast<int16_t>(m_BitDepth));
        // Stored plus one, so that 0 can stand for the default of old files.
        archive.WriteInt16(static_cast<int16_t>(m_AlphaThreshold + 1));
        archive.WriteBoolAsInt(m_bAlignTo8);
        archive.WriteUInt32(m_ColorDither);
        archive.WriteUInt32(m_AlphaDither);
        archive.WriteUInt32(m_RawPixelFormat);
        // A profile with default settings writes 1: only the part border sets its bit, as cropping
        // and option 3 are on and parts are not optimised.
        uint32_t options = 0;
        if (m_bPartBorder)
            options |= kOptionPartBorder;
        if (!m_bAllowCrop)
            options |= kOptionNoCrop;
        if (m_bOptimizeParts)
            options |= kOptionOptimizeParts;
        if (!m_bOption3)
            options |= kOptionNoOption3;
        archive.WriteUInt32(options);
        archive.EndChunk();
        return;
    }

    const CArchive::SChunkHeader header = archive.ReadChunkHeader();
    // The legacy record is the only one that carries the id. It ends after six numbers, and the
    // qualities, variants, dithers and options stay untouched.
    if (header.id == kLegacyChunkId) {
        m_Id = archive.ReadUInt32();
        m_PageWidth = archive.ReadUInt32();
        m_PageHeight = archive.ReadUInt32();
        m_BitDepth = archive.ReadUInt32();
        m_ImageFormat = archive.ReadUInt32();
        m_AlphaFormat = archive.ReadUInt32();
        return;
    }
    if (header.id != kChunkId)
        throw Engine::CException("File Format not Supported");

    const uint32_t version = header.version;
    // The fields arrived in different versions: a 0x1018 record has the name, the dithers and the
    // options, but neither the PVRTC nor the ATC variant.
    if (version >= 0x1017)
        archive.ReadString(m_Name);
    m_PageHeight = archive.ReadUInt32();
    m_PageWidth = archive.ReadUInt32();
    m_ImageFormat = archive.ReadUInt32();
    // 11 to 14 were DXT variants of their own before the variant moved into m_DxtVariant.
    if (m_ImageFormat >= 10 && m_ImageFormat <= 14)
        m_ImageFormat = 10;
    m_AlphaFormat = archive.ReadUInt32();
    m_ImageQuality = archive.ReadUInt32();
    m_AlphaQuality = archive.ReadUInt32();
    m_DxtVariant = archive.ReadUInt32();
    if (version >= 0x1019)
        m_PvrtcVariant = archive.ReadUInt32();
    if (version >= 0x101A)
        m_AtcVariant = archive.ReadUInt32();
    // Going through an unsigned 16-bit value keeps the sign from being extended into the 32-bit
    // field.
    m_BitDepth = static_cast<uint16_t>(archive.ReadInt16());
    const uint16_t threshold = static_cast<uint16_t>(archive.ReadInt16());
    // Undoes the stored plus one: 129 gives 128 and 1 gives 0, while 0 gives the default 128.
    m_AlphaThreshold = threshold == 0 ? 128u : threshold - 1u;
    m_bAlignTo8 = archive.ReadBoolAsInt();
    if (version >= 0x1018) {
        m_ColorDither = archive.ReadUInt32();
        m_AlphaDither = archive.ReadUInt32();
        m_RawPixelFormat = archive.ReadUInt32();
    }
    // Records older than 0x1016 have no option word and get these values. The border is then off,
    // although a new profile has it on; m_bOption3 is not reset and keeps its value.
    m_bPartBorder = false;
    m_bAllowCrop = true;
    m_bOptimizeParts = false;
    if (version >= 0x1016) {
        const uint32_t options = archive.ReadUInt32();
        m_bPartBorder = (options & kOptionPartBorder) != 0;
        m_bAllowCrop = (options & kOptionNoCrop) == 0;
        m_bOptimizeParts = (options & kOptionOptimizeParts) != 0;
        m_bOption3 = (options & kOptionNoOption3) == 0;
    }
}

}  // namespace SprSDK
