#pragma once
// The drawable instance of an animated sprite: what the game holds and hands to a draw context. It carries the draw
// state of the sprite (a draw item whose frame source is the instance itself) and comes from a block pool of its
// sprite file. An instance without a sprite draws the texture its draw item holds.

#include "engine/graphics/DrawContext.h"

#include <cstdint>

namespace Engine::Graphics {

class CGraphics;
class CSprFile;
class CTexture;

namespace SprFile {
class CAnimSprite;
}

class CSpriteInstance {
public:
    // An instance of the sprite of a file (both may be null): the file is kept only while it is alive, the draw
    // item starts from its defaults with the instance as frame source.
    CSpriteInstance(CSprFile* pFile, SprFile::CAnimSprite* pSprite, CGraphics* pGraphics);
    CSpriteInstance(const CSpriteInstance&) = delete;
    CSpriteInstance& operator=(const CSpriteInstance&) = delete;

    // Frame index = i modulo the frame count, negative i counting from the end.
    void SetFrameWrapped(int32_t i);
    // Frame index from a counter that runs forth and back over the frames.
    void SetFramePingPong(int32_t counter);
    // Leaves the sprite: the sprite's shared-instance link or the file's instance list forgets it, and the texture
    // reference is released.
    void Detach();

    CSprFile* m_pSprFile = nullptr;
    SprFile::CAnimSprite* m_pSprite = nullptr;
    CGraphics* m_pGraphics = nullptr;
    CDrawItem m_Item;
};

// Frames of the instance's sprite; 1 without a sprite.
int32_t SpriteFrameCount(const CSpriteInstance& instance);
// Display size of frame i (i < 0: the current frame, itself 0 when negative); without a sprite the size of the
// image behind the texture reference.
int32_t SpriteFrameWidth(int32_t i, const CSpriteInstance& instance);
int32_t SpriteFrameHeight(int32_t i, const CSpriteInstance& instance);
// Both at once.
void SpriteFrameSize(int32_t i, const CSpriteInstance& instance, int32_t& width, int32_t& height);
// The source bitmap of the instance's texture, or null.
const CBitmap* SpriteImageRef(const CSpriteInstance& instance);
int32_t SpriteImageWidth(const CSpriteInstance& instance);
int32_t SpriteImageHeight(const CSpriteInstance& instance);
// 1.0 without a sprite, else the sprite's stored-to-display factor.
float SpriteScaleFactor(const CSpriteInstance& instance);
// Makes the instance one without sprite or file, for drawing a texture (the loading bar).
void InitAnimSpritePlayer(CSpriteInstance& instance, CGraphics* pGraphics);

}  // namespace Engine::Graphics
