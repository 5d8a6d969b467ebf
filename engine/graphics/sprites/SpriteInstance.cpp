/*
 * Chooses the frame a sprite instance shows and answers for its size, image and scale. The setters
 * reduce a running counter to a frame index kept in the draw item, and the size queries fall back
 * on that index when they are given a negative frame. Without a sprite the sizes come from the
 * bitmap behind the texture, and are 0 when there is none.
 */
#include "engine/graphics/sprites/SpriteInstance.h"

#include "engine/graphics/DeviceObject.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"

namespace Engine::Graphics {

CSpriteInstance::CSpriteInstance(CSprFile* pFile, SprFile::CAnimSprite* pSprite, CGraphics* pGraphics)
    : m_pSprFile(pFile != nullptr && pFile->IsAlive() ? pFile : nullptr), m_pSprite(pSprite),
      m_pGraphics(pGraphics)
{
    // The draw item points back at this very object, so a copy of the item in another instance
    // would still name this one as its source.
    m_Item.m_pFrameSource = this;
    m_Item.m_nFrame = 0;
}

void CSpriteInstance::SetFrameWrapped(int32_t i)
{
    const int32_t b = SpriteFrameCount(*this);
    if (b <= 0) {
        m_Item.m_nFrame = 0;
        return;
    }
    // Written out in 64 bits so that the lowest int32 cannot overflow b - i - 1.
    const int64_t wide = i;
    // With 4 frames, 5 gives 1, -1 gives 4 - (4 % 4) - 1 = 3 and -4 gives 4 - (7 % 4) - 1 = 0.
    m_Item.m_nFrame = static_cast<int32_t>(wide >= 0 ? wide % b : b - ((b - wide - 1) % b) - 1);
}

void CSpriteInstance::SetFramePingPong(int32_t counter)
{
    const int32_t n = SpriteFrameCount(*this);
    if (n <= 0) {
        m_Item.m_nFrame = 0;
        return;
    }
    const int32_t q = counter / n;
    int32_t r = counter % n;
    if (r < 0)
        r += n;
    // Odd passes run backwards: with 3 frames the counters 0 to 5 give 0, 1, 2, 2, 1, 0, so an end
    // frame shows twice in a row.
    m_Item.m_nFrame = (q & 1) != 0 ? n - r - 1 : r;
}

void CSpriteInstance::Detach()
{
    if (m_pSprite != nullptr) {
        // The sprite's link knows its shared instance and the file's list knows the others, so
        // just one of the two is undone. The sprite pointer is cleared afterwards, which leaves a
        // second call nothing but the texture to release.
        if (m_pSprite->m_pSharedInstance == this)
            m_pSprite->m_pSharedInstance = nullptr;
        else if (m_pSprFile != nullptr)
            m_pSprFile->RemoveInstance(this);
        m_pSprite = nullptr;
    }
    m_Item.m_pTexture = nullptr;
}

int32_t SpriteFrameCount(const CSpriteInstance& instance)
{
    if (instance.m_pSprite == nullptr)
        return 1;
    return static_cast<int32_t>(instance.m_pSprite->m_Frames.size());
}

namespace {

// Frame i of the instance: a negative i is the current frame, itself 0 when negative.
int32_t ResolveFrame(int32_t i, const CSpriteInstance& instance)
{
    if (i >= 0)
        return i;
    return instance.m_Item.m_nFrame < 0 ? 0 : instance.m_Item.m_nFrame;
}

}  // namespace

void SpriteFrameSize(int32_t i, const CSpriteInstance& instance, int32_t& width, int32_t& height)
{
    if (instance.m_pSprite == nullptr) {
        width = SpriteImageWidth(instance);
        height = SpriteImageHeight(instance);
        return;
    }
    SprFile::CAnimSprite::GetFrameSize(*instance.m_pSprite, ResolveFrame(i, instance), width, height);
}

int32_t SpriteFrameWidth(int32_t i, const CSpriteInstance& instance)
{
    int32_t width = 0;
    int32_t height = 0;
    SpriteFrameSize(i, instance, width, height);
    return width;
}

int32_t SpriteFrameHeight(int32_t i, const CSpriteInstance& instance)
{
    int32_t width = 0;
    int32_t height = 0;
    SpriteFrameSize(i, instance, width, height);
    return height;
}

const CBitmap* SpriteImageRef(const CSpriteInstance& instance)
{
    const CTexture* pTexture = instance.m_Item.m_pTexture.Get();
    if (pTexture == nullptr || pTexture->GetHardwareTexture() == nullptr)
        return nullptr;
    return pTexture->GetHardwareTexture()->m_Desc.m_pSource.Get();
}

int32_t SpriteImageWidth(const CSpriteInstance& instance)
{
    const CBitmap* pImage = SpriteImageRef(instance);
    return pImage != nullptr ? pImage->m_Width : 0;
}

int32_t SpriteImageHeight(const CSpriteInstance& instance)
{
    const CBitmap* pImage = SpriteImageRef(instance);
    return pImage != nullptr ? pImage->m_Height : 0;
}

float SpriteScaleFactor(const CSpriteInstance& instance)
{
    if (instance.m_pSprite == nullptr)
        return 1.0f;
    return SprFile::CAnimSprite::GetScaleFactor(*instance.m_pSprite);
}

void InitAnimSpritePlayer(CSpriteInstance& instance, CGraphics* pGraphics)
{
    instance.m_pSprFile = nullptr;
    instance.m_pSprite = nullptr;
    instance.m_pGraphics = pGraphics;
    // Assigning a new draw item wipes the frame source, so the link to the instance has to be set
    // after it.
    instance.m_Item = CDrawItem();
    instance.m_Item.m_pFrameSource = &instance;
    instance.m_Item.m_nFrame = 0;
}

}  // namespace Engine::Graphics
