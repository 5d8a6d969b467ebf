#pragma once
// The contents of a sprite file (".spr"): named animated sprites, the texture pages their frames are cut from, and
// the profiles the pages were encoded under. One set of serialize routines reads and writes the body.

#include "engine/core/String.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CArchive;

namespace AnimSDK {
class CAnimBitmap;
}

namespace SprSDK {

class CAnimSpriteData;
class CSprCompressJob;
class CSprProfile;

class CSprFile {
public:
    // The file identifier "anim" and the newest SDK version this code reads (and the format version it writes).
    static constexpr uint32_t kFileId = 0x6D696E61;
    static constexpr uint32_t kSdkVersion = 0x101F;
    // The chunk around the body: "spr" and a zero byte.
    static constexpr uint32_t kSprChunkId = 0x00727073;
    static constexpr uint32_t kBodyChunkId = 0x1413;
    static constexpr uint32_t kBodyVersion = 0x1002;
    static constexpr uint32_t kProfilesChunkId = 0xE140;
    static constexpr uint32_t kSpriteListChunkId = 0x1100;
    static constexpr uint32_t kListVersion = 0x1001;

    CSprFile();
    CSprFile(const CSprFile&) = delete;
    CSprFile& operator=(const CSprFile&) = delete;

    // Destroys sprites and images through the base class's own operations: a derived file that allocates them
    // otherwise calls Clear in its own destructor.
    virtual ~CSprFile();
    // Inserts the sprite into the name index and appends it to the sprite list; the file owns it from then on.
    virtual void AddSprite(CAnimSpriteData* pSprite);
    // Gives the image the next index and appends it to the image list; the file owns it from then on.
    virtual void AddImage(AnimSDK::CAnimBitmap* pImage);
    // A new image owned by no list yet.
    virtual AnimSDK::CAnimBitmap* CreateImage();
    // A new sprite of this file, in no list yet.
    virtual CAnimSpriteData* CreateSprite();
    // Destroys a sprite made by CreateSprite.
    virtual void DestroySprite(CAnimSpriteData* pSprite);
    // Destroys an image made by CreateImage.
    virtual void DestroyImage(AnimSDK::CAnimBitmap* pImage);
    // Told how many sprites a file is about to add, so storage can be sized at once.
    virtual void ReserveSprites(uint32_t count);
    // Told how many images a file is about to add.
    virtual void ReserveImages(uint32_t count);

    // Reads a whole file: header, the skipped first chunk, then the body inside the "spr" chunk.
    void Load(CArchive& archive);
    // Reads the body of format version `version`, or writes it (format 0x101F) after encoding every image.
    void Serialize(CArchive& archive, uint32_t version);

    // A new profile with the defaults and the smallest free id from 1001, appended; images without a profile take
    // the first one.
    CSprProfile* AddProfile();
    // The first profile of the given id, or null.
    CSprProfile* FindProfile(uint32_t id) const;

    // Encodes every image into the job's records: the formats bound to one thread here, the others on worker
    // threads. A worker's failure is left in the job.
    void CompressImages(CSprCompressJob& job);

    // Destroys every sprite, image and profile.
    void Clear();

    // Sprites in file order, and the same sprites sorted by name (equal names in file order).
    std::vector<CAnimSpriteData*> m_Sprites;
    std::vector<std::pair<Engine::CString, CAnimSpriteData*>> m_SpriteIndex;
    // Images in file order: an image's position is its m_Index.
    std::vector<AnimSDK::CAnimBitmap*> m_Images;
    std::vector<std::unique_ptr<CSprProfile>> m_Profiles;
    // Encode the images on worker threads when the file is written.
    bool m_bCompressOnThreads = false;

private:
    void ReadBody(CArchive& archive, uint32_t version);
    void WriteBody(CArchive& archive);
    // The profile of an image read from the file: the one of the stored id, else the first (made when none).
    CSprProfile* ProfileForImage(const CSprProfile* pFound);
};

}  // namespace SprSDK
