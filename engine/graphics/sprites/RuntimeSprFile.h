#pragma once
// A sprite file as the game holds it: the file's sprites, images and profiles (allocated from arenas of the file),
// the textures made of its images, the sprite instances it handed out and the pool they come from. Opened and shared
// by name through the sprite-file manager.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/sprites/AnimBitmap.h"
#include "engine/graphics/sprites/AnimSpriteData.h"
#include "engine/graphics/sprites/BlockPool.h"
#include "engine/graphics/sprites/SprFile.h"

#include <cstdint>
#include <vector>

class CArchive;
class CStream;

namespace Engine::Graphics {

class CGraphics;
class CSprFile;
class CSpriteInstance;

namespace SprFile {

// The texture coordinates of a part: left, top, right and bottom.
struct CFrameUV {
    float m_Left = 0.0f;
    float m_Top = 0.0f;
    float m_Right = 0.0f;
    float m_Bottom = 0.0f;
};

// An animated sprite of a run-time sprite file, with the instance everyone who asks for "the" instance shares.
class CAnimSprite : public SprSDK::CAnimSpriteData {
public:
    explicit CAnimSprite(SprSDK::CSprFile* pOwner) : SprSDK::CAnimSpriteData(pOwner) {}
    // Detaches the shared instance and gives its block back to the file's pool.
    ~CAnimSprite() override;

    // The frame shown `time` seconds into the animation of n frames; -1 once the repeats are used up.
    static int32_t GetFrameIndex(double time, int32_t n, const SprSDK::CSprAnimation& animation);
    // A stored length at display scale: (v * reciprocal + 128) >> 8, or v itself at scale 256.
    static int32_t ToDisplaySize(int32_t v, const SprSDK::CAnimSpriteData& sprite);
    // Width and height of frame i at display scale; 0 x 0 for a frame the sprite does not have.
    static void GetFrameSize(const SprSDK::CAnimSpriteData& sprite, int32_t i, int32_t& width, int32_t& height);
    // The factor from stored to display size: 1.0 at scale 256, 0.5 at 512, else reciprocal / 256.
    static float GetScaleFactor(const SprSDK::CAnimSpriteData& sprite);
    // Where a part lies in its page, in texture coordinates; a rotated part's right and bottom run along the
    // page's turned rectangle.
    static CFrameUV GetFrameUV(const SprSDK::CSprFramePart& part);

    // The run-time file the sprite belongs to.
    CSprFile* GetFile() const;
    // The shared instance, made from the file's pool on first use.
    CSpriteInstance* GetSharedInstance();
    // Marks the images of one frame as wanted; a frame the sprite does not have changes nothing.
    void MarkFrameImagesUsed(int32_t frame);
    // Marks the images of every frame as wanted.
    void MarkImagesUsed();
    // Draws a frame into a new bitmap of its display size from the decoded pages. Fails for a sprite whose pixels
    // may be dropped once textured ('Free Sprite After Create'), and for a page without pixels or in a format that
    // cannot be converted. Parts are copied at stored size and clipped to the bitmap.
    void GenerateBitmap(CRefPtr<CBitmap>& out, int32_t frame);

    CSpriteInstance* m_pSharedInstance = nullptr;
};

// A page of a run-time sprite file, with its texture and the decoded pixels the texture is made of.
class CImage : public AnimSDK::CAnimBitmap {
public:
    explicit CImage(SprSDK::CSprFile* pOwner);
    ~CImage() override;

    // The run-time file the image belongs to.
    CSprFile* GetFile() const;
    // True when the image has a live texture whose device texture, if it has one, is created.
    bool IsTextureReady() const;
    bool HasDecodedPixels() const { return m_pDecoded && m_pDecoded->m_pPixels != nullptr; }
    // Frees the decoded pixels (the bitmap stays, empty).
    void FreeDecodedPixels();
    // Decodes the image's blocks from the sprite-file stream into the decoded bitmap; nothing when not in use.
    void Decode(CStream& stream, const uint8_t* pBase);
    // Moves pixels the image itself holds into the decoded bitmap (an image without pixels frees the bitmap's).
    void MovePixelsToDecoded();
    // Brings the texture to what the in-use flag asks: released when not in use; restored when its device texture
    // was lost; else made from the decoded bitmap. True when the image ends where it should be.
    bool UpdateTexture();
    // Gives the texture back through the file's texture set.
    void ReleaseTexture();

    CRefPtr<CTexture> m_pTexture;
    CRefPtr<CBitmap> m_pDecoded;
    // The page is wanted: it should be decoded and have a texture.
    bool m_bInUse = true;
};

// Inline: a place asks for its sprites' frame sizes at every draw of every object.
inline int32_t CAnimSprite::ToDisplaySize(int32_t v, const SprSDK::CAnimSpriteData& sprite)
{
    if (sprite.m_Scale == 256)
        return v;
    return static_cast<int32_t>((static_cast<int64_t>(v) * sprite.m_ScaleReciprocal + 128) >> 8);
}

inline void CAnimSprite::GetFrameSize(const SprSDK::CAnimSpriteData& sprite, int32_t i, int32_t& width,
                                      int32_t& height)
{
    width = height = 0;
    if (i < 0 || static_cast<size_t>(i) >= sprite.m_Frames.size())
        return;
    const SprSDK::CSprFrame& frame = sprite.m_Frames[static_cast<size_t>(i)];
    width = ToDisplaySize(frame.m_Width, sprite);
    height = ToDisplaySize(frame.m_Height, sprite);
}

}  // namespace SprFile

// The SprSDK contents of a run-time file: sprites and images come from arenas sized for the whole file.
class CSprFileData : public SprSDK::CSprFile {
public:
    explicit CSprFileData(Engine::Graphics::CSprFile* pFile);
    ~CSprFileData() override;

    AnimSDK::CAnimBitmap* CreateImage() override;
    SprSDK::CAnimSpriteData* CreateSprite() override;
    void DestroySprite(SprSDK::CAnimSpriteData* pSprite) override;
    void DestroyImage(AnimSDK::CAnimBitmap* pImage) override;
    void ReserveSprites(uint32_t count) override;
    void ReserveImages(uint32_t count) override;

    Engine::Graphics::CSprFile* m_pFile;
    CObjectArena m_SpriteArena;
    CObjectArena m_ImageArena;
};

class CSprFile : public CReferenced {
public:
    CSprFile(const CString& name, CGraphics* pGraphics);
    // Clear, then the arenas, the pool and the names go.
    ~CSprFile() override;
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    // The name the file was opened with: its key in the manager's registry and in messages.
    const CString& GetFileName() const { return m_Name; }
    CGraphics* GetGraphics() const { return m_pGraphics; }
    SprSDK::CSprFile& GetData() { return m_Data; }
    const SprSDK::CSprFile& GetData() const { return m_Data; }

    // Reads the whole file into the contents; a writing archive does nothing.
    void Serialize(CArchive& archive);

    // The sprite of the name; throws "Can't find anim sprite '%s' in '%s'" when there is none.
    SprFile::CAnimSprite* FindAnimSprite(const CString& name) const;
    // The sprite of the name, or null.
    SprFile::CAnimSprite* FindAnimSpriteOrNull(const CString& name) const;
    // The shared instance of the named sprite; throws as FindAnimSprite.
    CSpriteInstance* GetAnimSpriteTexture(const CString& name) const;
    // A further instance of the sprite from the pool, listed in the file.
    CSpriteInstance* CreateInstance(SprFile::CAnimSprite* pSprite);
    // Takes an instance out of the list (it stays in its block).
    void RemoveInstance(CSpriteInstance* pInstance);
    const std::vector<CSpriteInstance*>& GetInstances() const { return m_Instances; }

    SprFile::CImage* GetImage(int32_t index) const;
    int32_t GetImageCount() const { return static_cast<int32_t>(m_Data.m_Images.size()); }
    // The texture of the image at that index, or null.
    CTexture* GetTexture(int32_t index) const;

    // Makes or releases the textures of all images from the pixels they hold; true when every image succeeded.
    bool CreateTextures();
    // Decodes every image in use from the sprite-file stream, then makes or releases its texture.
    bool CreateTexturesFromFile(CStream& stream, const uint8_t* pBase);
    // Sets the in-use flag of every image.
    void SetAllImagesUsed(bool bUsed);
    // The sprites' residency: non-zero keeps the file's images resident, 0 lets the next loading run drop them.
    void SetSpriteFlags(int32_t nFlags) { SetAllImagesUsed(nFlags != 0); }

    // A one-frame sprite of the name from an image file on disk (UTF-8 path); its shared instance. Throws "Can't open
    // local bitmap '%s'" and "Can't open local bitmap '%s', corrupted file".
    CSpriteInstance* CreateSpriteFromLocalBitmap(const CString& name, const CString& path);

    // Returns every listed instance to the pool, destroys sprites, images and profiles and gives back the textures.
    void Clear();

    CBlockPool& GetInstancePool() { return m_InstancePool; }
    CTextureSet& GetTextureSet() { return m_Textures; }

    CString m_Name;
    // The second path of the file as the file manager opened it (the variant it was found under).
    CString m_SecondName;
    CSprFileData m_Data;
    // Kept for the whole run by the application; loader tasks choose files by it.
    bool m_bApplicationWide = false;
    CGraphics* m_pGraphics;
    std::vector<CSpriteInstance*> m_Instances;
    CTextureSet m_Textures;
    CBlockPool m_InstancePool;
};

}  // namespace Engine::Graphics
