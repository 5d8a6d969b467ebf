/*
 * Owns the images, sprites and profiles of a sprite file and moves them to and from an archive.
 * Load checks the file header and passes the version of the sprite chunk to Serialize, which reads
 * or writes depending on the archive's direction. Reading builds profiles first, then images that
 * refer to them by id, then sprites, and appends to whatever the lists already hold. Writing
 * encodes the images before anything else, because their packed sizes go into headers that precede
 * the pixel blocks. Both directions rely on the same order of profiles, images, sprites and
 * blocks.
 */
#include "engine/graphics/sprites/SprFile.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/graphics/sprites/AnimBitmap.h"
#include "engine/graphics/sprites/AnimSpriteData.h"
#include "engine/graphics/sprites/SprCompressJob.h"
#include "engine/graphics/sprites/SprProfile.h"

#include <algorithm>

namespace SprSDK {

namespace {

// Least bytes of records, against which stored counts are checked.
constexpr int kLeastProfileSize = 12 + 6 * 4;  // the legacy record
// With the four-byte profile id stored from body version 0x1002 on, the least size becomes 16.
constexpr int kLeastImageHeaderSize = 12;
// An empty name, the animation, flags and the frame count (and a chunk header in newer files).
constexpr int kLeastSpriteSize = 1 + 16 + 4 + 4;

}  // namespace

CSprFile::CSprFile() = default;

CSprFile::~CSprFile()
{
    Clear();
}

// Takes ownership, as Clear destroys the sprite. The name must be set before the call, because the
// index keeps its own copy and a later rename would not move the entry.
void CSprFile::AddSprite(CAnimSpriteData* pSprite)
{
    // The index stays sorted by name, and upper_bound puts a duplicate after its equals: a second
    // "B" added to A, B, C lands between B and C. m_Sprites keeps the order of adding instead.
    const auto position = std::upper_bound(
        m_SpriteIndex.begin(), m_SpriteIndex.end(), pSprite->m_Name,
        [](const Engine::CString& name, const std::pair<Engine::CString, CAnimSpriteData*>& entry) {
            return name.Less(entry.first);
        });
    m_SpriteIndex.emplace(position, pSprite->m_Name, pSprite);
    m_Sprites.push_back(pSprite);
}

void CSprFile::AddImage(AnimSDK::CAnimBitmap* pImage)
{
    // The index is the image's position in m_Images, so it has to be taken before the push.
    pImage->m_Index = static_cast<int32_t>(m_Images.size());
    m_Images.push_back(pImage);
}

AnimSDK::CAnimBitmap* CSprFile::CreateImage()
{
    return new AnimSDK::CAnimBitmap(this);
}

CAnimSpriteData* CSprFile::CreateSprite()
{
    return new CAnimSpriteData(this);
}

void CSprFile::DestroySprite(CAnimSpriteData* pSprite)
{
    delete pSprite;
}

void CSprFile::DestroyImage(AnimSDK::CAnimBitmap* pImage)
{
    delete pImage;
}

// Does nothing here; ReadBody calls it with the stored count before it creates the first sprite.
void CSprFile::ReserveSprites(uint32_t)
{
}

void CSprFile::ReserveImages(uint32_t)
{
}

void CSprFile::Clear()
{
    // The index only borrows the sprites, so it is emptied before they are destroyed. Profiles go
    // last because images hold plain pointers to them.
    m_SpriteIndex.clear();
    for (CAnimSpriteData* pSprite : m_Sprites)
        DestroySprite(pSprite);
    m_Sprites.clear();
    for (AnimSDK::CAnimBitmap* pImage : m_Images)
        DestroyImage(pImage);
    m_Images.clear();
    m_Profiles.clear();
}

CSprProfile* CSprFile::AddProfile()
{
    // Takes the lowest free id: with kFirstId and kFirstId + 2 in use, the new profile gets
    // kFirstId + 1.
    uint32_t id = CSprProfile::kFirstId;
    while (FindProfile(id) != nullptr)
        ++id;
    auto profile = std::make_unique<CSprProfile>();
    profile->m_Id = id;
    m_Profiles.push_back(std::move(profile));
    // Images added while there was no profile get the first one in the list, which need not be the
    // one just made.
    CSprProfile* pFirst = m_Profiles.front().get();
    for (AnimSDK::CAnimBitmap* pImage : m_Images)
        if (pImage->m_pProfile == nullptr)
            pImage->m_pProfile = pFirst;
    return m_Profiles.back().get();
}

CSprProfile* CSprFile::FindProfile(uint32_t id) const
{
    for (const auto& profile : m_Profiles)
        if (profile->m_Id == id)
            return profile.get();
    return nullptr;
}

CSprProfile* CSprFile::ProfileForImage(const CSprProfile* pFound)
{
    if (pFound != nullptr)
        return const_cast<CSprProfile*>(pFound);
    // Later stages read the profile of every image, so an image never stays without one.
    if (m_Profiles.empty())
        AddProfile();
    return m_Profiles.front().get();
}

void CSprFile::Load(CArchive& archive)
{
    if (archive.ReadUInt32() != kFileId)
        throw Engine::CException("Wrong spr file ID");
    // Newer files are refused; older ones go on, and the version tests in ReadBody pick their
    // layout.
    if (archive.ReadUInt32() > kSdkVersion)
        throw Engine::CException("SprSDK is outdated");
    const CArchive::SChunkHeader skipped = archive.ReadChunkHeader();
    archive.SkipChunk(skipped);
    const CArchive::SChunkHeader spr = archive.ReadChunkHeader();
    if (spr.id != kSprChunkId)
        throw Engine::CException("%s", "");
    Serialize(archive, spr.version);
}

void CSprFile::Serialize(CArchive& archive, uint32_t version)
{
    // The version matters only for reading; writing uses kSdkVersion throughout.
    if (archive.IsWriting())
        WriteBody(archive);
    else
        ReadBody(archive, version);
}

// If a read throws, the profiles, images and sprites added so far stay in the lists and are freed
// by Clear.
void CSprFile::ReadBody(CArchive& archive, uint32_t version)
{
    const CArchive::SChunkHeader body = archive.ReadChunkHeader();
    if (body.id != kBodyChunkId)
        throw Engine::CException("SPR File ID is wrong");
    const uint32_t bodyVersion = body.version;

    if (bodyVersion >= 0x1002) {
        archive.ReadChunkHeader();
        const int32_t profileCount = archive.ReadCount(kLeastProfileSize);
        for (int32_t k = 0; k < profileCount; ++k) {
            // Profiles already present are read over by position, and new ones are made only when
            // the list is too short.
            if (m_Profiles.size() < static_cast<size_t>(k) + 1)
                AddProfile();
            m_Profiles[k]->Serialize(archive);
        }
    }

    const int32_t imageCount = archive.ReadCount(kLeastImageHeaderSize + (bodyVersion >= 0x1002 ? 4 : 0));
    ReserveImages(static_cast<uint32_t>(imageCount));
    m_Images.reserve(m_Images.size() + static_cast<size_t>(imageCount));
    for (int32_t i = 0; i < imageCount; ++i) {
        AnimSDK::CAnimBitmap* pImage = CreateImage();
        // The file owns the image before its header is read, so a throw below does not leak it.
        AddImage(pImage);
        const CSprProfile* pFound = nullptr;
        if (bodyVersion >= 0x1002)
            pFound = FindProfile(archive.ReadUInt32());
        // An unknown id, or a body older than 0x1002 that stores none, ends up with the first
        // profile.
        pImage->m_pProfile = ProfileForImage(pFound);
        pImage->SerializeHeader(archive, version);
    }

    archive.ReadChunkHeader();
    const int32_t spriteCount = archive.ReadCount(kLeastSpriteSize + (version >= 0x1016 ? 12 : 0));
    ReserveSprites(static_cast<uint32_t>(spriteCount));
    m_Sprites.reserve(m_Sprites.size() + static_cast<size_t>(spriteCount));
    m_SpriteIndex.reserve(m_SpriteIndex.size() + static_cast<size_t>(spriteCount));
    for (int32_t i = 0; i < spriteCount; ++i) {
        CAnimSpriteData* pSprite = CreateSprite();
        // Unlike an image, a sprite can be added only once it is read, since AddSprite sorts by
        // its name. Until then nothing else owns it, so a failure must destroy it here.
        try {
            pSprite->Serialize(archive, version);
        } catch (...) {
            DestroySprite(pSprite);
            throw;
        }
        AddSprite(pSprite);
    }

    if (version >= 0x101A) {
        // The blocks follow the sprite list, image after image; they are read later, through these offsets.
        CStream* stream = archive.GetStream();
        const int64_t start = stream->Tell();
        int64_t position = start;
        // Starts at the first image read by this call, leaving the offsets of earlier images
        // alone.
        for (size_t i = m_Images.size() - static_cast<size_t>(imageCount); i < m_Images.size(); ++i) {
            AnimSDK::CAnimBitmap* pImage = m_Images[i];
            // With start 1000 and packed sizes 300 and 50, the image lies at 1000, its alpha at
            // 1300 and the next image at 1350. The sum is 64-bit and is capped, so that it cannot
            // wrap in the 32-bit field.
            pImage->m_ImageOffset = static_cast<int32_t>(std::min<int64_t>(position, INT32_MAX));
            position += pImage->m_ImagePackSize;
            pImage->m_AlphaOffset = static_cast<int32_t>(std::min<int64_t>(position, INT32_MAX));
            position += pImage->m_AlphaPackSize;
        }
        archive.RequireBytes(position - start);
    }
}

void CSprFile::WriteBody(CArchive& archive)
{
    // Record i belongs to image i. Encoding comes before the first write, so a compression error
    // throws with the archive still untouched.
    std::vector<AnimSDK::CEncodedImage> encoded(m_Images.size());
    if (m_bCompressOnThreads) {
        CSprCompressJob job(*this);
        CompressImages(job);
        if (!job.m_Error.IsEmpty())
            throw Engine::CException("%s", job.m_Error.CStr());
        encoded = std::move(job.m_Records);
    } else {
        for (size_t i = 0; i < m_Images.size(); ++i)
            m_Images[i]->Serialize(encoded[i]);
    }

    archive.BeginChunk(kBodyChunkId, kBodyVersion);
    archive.BeginChunk(kProfilesChunkId, kListVersion);
    archive.WriteUInt32(static_cast<uint32_t>(m_Profiles.size()));
    for (const auto& profile : m_Profiles)
        profile->Serialize(archive);
    archive.EndChunk();

    archive.WriteUInt32(static_cast<uint32_t>(m_Images.size()));
    for (size_t i = 0; i < m_Images.size(); ++i) {
        AnimSDK::CAnimBitmap* pImage = m_Images[i];
        pImage->m_ImagePackSize = static_cast<int32_t>(encoded[i].m_ImageSize);
        pImage->m_AlphaPackSize = static_cast<int32_t>(encoded[i].m_AlphaSize);
        // Each image must have a profile by now, as the pointer is followed without a test.
        archive.WriteUInt32(pImage->m_pProfile->m_Id);
        pImage->SerializeHeader(archive, kSdkVersion);
    }
    archive.EndChunk();

    archive.BeginChunk(kSpriteListChunkId, kListVersion);
    archive.WriteUInt32(static_cast<uint32_t>(m_Sprites.size()));
    for (CAnimSpriteData* pSprite : m_Sprites)
        pSprite->Serialize(archive, kSdkVersion);
    archive.EndChunk();

    // The blocks go out in image order, colour before alpha, since ReadBody works out their
    // offsets from the sizes alone. An empty alpha takes no room.
    for (const AnimSDK::CEncodedImage& record : encoded) {
        archive.WriteBytes(record.m_pImage, static_cast<int>(record.m_ImageSize));
        if (record.m_AlphaSize > 0)
            archive.WriteBytes(record.m_pAlpha, static_cast<int>(record.m_AlphaSize));
    }
}

}  // namespace SprSDK
