/*
 * Reads and writes the sprite record: name, playback settings, flags, scale, then the frames with
 * their parts and meshes. Each serializer handles both directions, so the order of fields in its
 * two branches must stay in step. Writing uses one fixed layout, while reading adapts to the body
 * version and to the version in each frame's chunk header. Parts store their page as an index, so
 * the file's image list must be filled before sprites are read.
 */
#include "engine/graphics/sprites/AnimSpriteData.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/graphics/sprites/AnimBitmap.h"
#include "engine/graphics/sprites/SprFile.h"

#include <limits>

namespace SprSDK {

namespace {

constexpr uint32_t kSpriteChunkId = 0x1202;
constexpr uint32_t kSpriteVersion = 0x102;
constexpr uint32_t kFrameChunkId = 0xCCCC;
constexpr uint32_t kFrameVersion = 5;

// Part flag bits.
constexpr uint32_t kPartTransparent = 1u << 0;
constexpr uint32_t kPartRotated = 1u << 1;

// Least bytes of records, against which stored counts are checked.
constexpr int kMeshVertexSize = 16;
constexpr int kMeshIndexSize = 4;
// An image index and four rectangle sides, 4 bytes each.
constexpr int64_t kGridEntrySize = 20;

[[noreturn]] void ThrowSpriteError()
{
    throw Engine::CException("Sprite Loading ERROR!");
}

}  // namespace

void CSprAnimation::Serialize(CArchive& archive)
{
    if (archive.IsWriting()) {
        archive.WriteFloat(m_FrameRate);
        archive.WriteUInt32(m_RepeatCount);
        archive.WriteBoolAsInt(m_bReverse);
        archive.WriteBoolAsInt(m_bPingPong);
        return;
    }
    m_FrameRate = archive.ReadFloat();
    m_RepeatCount = archive.ReadUInt32();
    m_bReverse = archive.ReadBoolAsInt();
    m_bPingPong = archive.ReadBoolAsInt();
}

// Vertices and indices follow one another, each behind its own count. A part without a mesh still
// takes 12 bytes: the leading word and two zero counts.
void CSprFramePart::SerializeMesh(CArchive& archive)
{
    if (archive.IsWriting()) {
        archive.WriteUInt32(0);
        archive.WriteUInt32(static_cast<uint32_t>(m_MeshVertices.size()));
        for (const CSprMeshVertex& vertex : m_MeshVertices) {
            archive.WriteFloat(vertex.m_X);
            archive.WriteFloat(vertex.m_Y);
            archive.WriteFloat(vertex.m_U);
            archive.WriteFloat(vertex.m_V);
        }
        archive.WriteUInt32(static_cast<uint32_t>(m_MeshIndices.size()));
        for (uint32_t index : m_MeshIndices)
            archive.WriteUInt32(index);
        return;
    }
    // The leading word has no use here but must be consumed to keep the following reads in place.
    archive.ReadUInt32();
    // The count is checked against the record size before it is used to reserve memory.
    const int32_t vertexCount = archive.ReadCount(kMeshVertexSize);
    m_MeshVertices.clear();
    m_MeshVertices.reserve(vertexCount);
    for (int32_t i = 0; i < vertexCount; ++i) {
        CSprMeshVertex vertex;
        vertex.m_X = archive.ReadFloat();
        vertex.m_Y = archive.ReadFloat();
        vertex.m_U = archive.ReadFloat();
        vertex.m_V = archive.ReadFloat();
        m_MeshVertices.push_back(vertex);
    }
    const int32_t indexCount = archive.ReadCount(kMeshIndexSize);
    m_MeshIndices.clear();
    m_MeshIndices.reserve(indexCount);
    for (int32_t i = 0; i < indexCount; ++i)
        m_MeshIndices.push_back(archive.ReadUInt32());
}

void CSprFrame::Serialize(CArchive& archive, uint32_t version)
{
    if (archive.IsWriting()) {
        archive.BeginChunk(kFrameChunkId, kFrameVersion);
        archive.WriteInt32(m_Width);
        archive.WriteInt32(m_Height);
        archive.WriteUInt32(static_cast<uint32_t>(m_Parts.size()));
        for (CSprFramePart& part : m_Parts) {
            // The page is stored only as its index, so a part without one cannot be expressed in
            // the file.
            if (part.m_pImage == nullptr)
                throw Engine::CException("SprSDK::CSprFrame::Serialize(...) : FAILED : Part without image");
            archive.WriteInt32(part.m_pImage->m_Index);
            archive.WriteInt32(part.m_Top);
            archive.WriteInt32(part.m_Left);
            archive.WriteInt32(part.m_Bottom);
            archive.WriteInt32(part.m_Right);
            archive.WritePair32(part.m_OffsetX, part.m_OffsetY);
            archive.WriteUInt32((part.m_bTransparent ? kPartTransparent : 0u) | (part.m_bRotated ? kPartRotated : 0u));
            archive.WriteUInt32(0);
            part.SerializeMesh(archive);
        }
        archive.EndChunk();
        return;
    }

    // Bodies before 0x1016 have no frame chunk header and count as version 1, which selects the
    // grid layout.
    uint32_t frameVersion = 1;
    if (version >= 0x1016)
        frameVersion = archive.ReadChunkHeader().version;
    m_Width = archive.ReadInt32();
    m_Height = archive.ReadInt32();
    if (frameVersion <= 1)
        ReadGridParts(archive);
    else
        ReadListParts(archive, frameVersion);
}

// The grid layout stores no offsets; they are summed up from the part sizes, row by row. Two
// columns 64 and 36 wide in rows 32 high give (0, 0), (64, 0), (0, 32) and (64, 32). A row's
// height is taken from its last part.
void CSprFrame::ReadGridParts(CArchive& archive)
{
    const uint32_t columns = archive.ReadUInt32();
    const uint32_t rows = archive.ReadUInt32();
    archive.ReadUInt32();
    // The product of two 32-bit counts fits in 64 bits, but times 20 it may not. Such a product is
    // replaced by the largest 64-bit size, and the check comes before the reservation so that
    // damaged counts do not drive a huge allocation.
    const uint64_t entries = uint64_t{columns} * rows;
    archive.RequireBytes(entries > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() / kGridEntrySize)
                             ? std::numeric_limits<int64_t>::max()
                             : static_cast<int64_t>(entries) * kGridEntrySize);
    m_Parts.reserve(static_cast<size_t>(columns) * rows);
    int32_t y = 0;
    for (uint32_t row = 0; row < rows; ++row) {
        int32_t x = 0;
        int32_t rowHeight = 0;
        for (uint32_t column = 0; column < columns; ++column) {
            CSprFramePart part;
            part.m_pImage = ResolveImage(archive.ReadUInt32());
            part.m_Top = archive.ReadInt32();
            part.m_Left = archive.ReadInt32();
            part.m_Bottom = archive.ReadInt32();
            part.m_Right = archive.ReadInt32();
            part.m_OffsetX = x;
            part.m_OffsetY = y;
            // This layout has no flags, so the part is treated as possibly transparent and as
            // upright.
            part.m_bTransparent = true;
            part.m_bRotated = false;
            // Wide enough for any stored values: damaged rectangles must not overflow.
            x = static_cast<int32_t>(int64_t{x} + part.m_Right - part.m_Left);
            rowHeight = static_cast<int32_t>(int64_t{part.m_Bottom} - part.m_Top);
            m_Parts.push_back(std::move(part));
        }
        y = static_cast<int32_t>(int64_t{y} + rowHeight);
    }
}

void CSprFrame::ReadListParts(CArchive& archive, uint32_t frameVersion)
{
    // Smallest size of one entry: index, four sides and offset pair make 28 bytes, the two flag
    // words add 8 from version 3, and an empty mesh adds 12 from version 4, so 48 in version 5.
    const int32_t count = archive.ReadCount(28 + (frameVersion >= 3 ? 8 : 0) + (frameVersion >= 4 ? 12 : 0));
    m_Parts.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        CSprFramePart part;
        part.m_pImage = ResolveImage(archive.ReadUInt32());
        part.m_Top = archive.ReadInt32();
        part.m_Left = archive.ReadInt32();
        part.m_Bottom = archive.ReadInt32();
        part.m_Right = archive.ReadInt32();
        archive.ReadPair32(part.m_OffsetX, part.m_OffsetY);
        // Version 2 entries carry no flags and keep the member defaults: transparent, not rotated.
        if (frameVersion >= 3) {
            const uint32_t flags = archive.ReadUInt32();
            archive.ReadUInt32();
            part.m_bTransparent = (flags & kPartTransparent) != 0;
            part.m_bRotated = (flags & kPartRotated) != 0;
        }
        if (frameVersion >= 4)
            part.SerializeMesh(archive);
        m_Parts.push_back(std::move(part));
    }
}

// Walks from the frame to its sprite and on to the file; a missing link fails the load just like a
// bad index.
AnimSDK::CAnimBitmap* CSprFrame::ResolveImage(uint32_t index) const
{
    const CSprFile* pFile = m_pOwner != nullptr ? m_pOwner->m_pOwner : nullptr;
    if (pFile == nullptr || index >= pFile->m_Images.size())
        ThrowSpriteError();
    return pFile->m_Images[index];
}

CAnimSpriteData::~CAnimSpriteData() = default;

void CAnimSpriteData::SetScale(uint16_t scale)
{
    // A scale of 0 has no reciprocal; it stands for the unscaled sprite.
    m_Scale = scale == 0 ? 256 : scale;
    // Integer division rounds down: 512 gives 128, 384 gives 170. Both fields are set here so that
    // they stay in agreement.
    m_ScaleReciprocal = static_cast<uint16_t>(0x10000u / m_Scale);
}

void CAnimSpriteData::Serialize(CArchive& archive, uint32_t version)
{
    if (archive.IsWriting()) {
        archive.BeginChunk(kSpriteChunkId, kSpriteVersion);
        archive.WriteString(m_Name);
        m_Animation.Serialize(archive);
        archive.WriteUInt32(m_Flags & kStoredFlags);
        // The cast only reinterprets the bits: 40000 is stored as -25536, and the cast on reading
        // brings back 40000.
        archive.WriteInt16(static_cast<int16_t>(m_Scale));
        archive.WriteUInt32(static_cast<uint32_t>(m_Frames.size()));
        for (CSprFrame& frame : m_Frames)
            frame.Serialize(archive, version);
        archive.EndChunk();
        return;
    }

    // The version test comes first because older bodies have no header here, and reading one would
    // swallow the start of the name.
    if (version >= 0x1016 && archive.ReadChunkHeader().id != kSpriteChunkId)
        ThrowSpriteError();
    archive.ReadString(m_Name);
    m_Animation.Serialize(archive);
    m_Flags = static_cast<uint8_t>(archive.ReadUInt32() & kStoredFlags);
    // Older bodies store no scale, so the sprite keeps the one it has, 256 for a new object.
    if (version >= 0x101E)
        SetScale(static_cast<uint16_t>(archive.ReadInt16()));
    // A frame is at least its size and a part count, behind a chunk header in newer files.
    const int32_t frameCount = archive.ReadCount(version >= 0x1016 ? 24 : 12);
    m_Frames.clear();
    m_Frames.reserve(static_cast<size_t>(frameCount));
    // The owner is passed at construction because resolving image indices during the read goes
    // through it.
    for (int32_t i = 0; i < frameCount; ++i)
        m_Frames.emplace_back(this).Serialize(archive, version);
    // For these versions the stored simple bit is not used; it is worked out afresh from the
    // geometry, which needs all frames loaded.
    if (version <= 0x101A) {
        m_Flags |= kFlagSimple;
        if (!AllFramesSimple())
            m_Flags &= static_cast<uint8_t>(~kFlagSimple);
    }
}

// A sprite without frames passes; a frame with no part or several does not. Differences are taken
// in 64 bits so that extreme stored sides cannot overflow.
bool CAnimSpriteData::AllFramesSimple() const
{
    for (const CSprFrame& frame : m_Frames) {
        if (frame.m_Parts.size() != 1)
            return false;
        const CSprFramePart& part = frame.m_Parts[0];
        if (part.m_OffsetX != 0 || part.m_OffsetY != 0 || part.m_bRotated ||
            int64_t{part.m_Right} - part.m_Left != frame.m_Width || int64_t{part.m_Bottom} - part.m_Top != frame.m_Height)
            return false;
    }
    return true;
}

}  // namespace SprSDK
