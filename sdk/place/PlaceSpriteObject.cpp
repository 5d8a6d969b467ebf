/*
 * Keeps the settings of a placed sprite object, maps them to and from its chunk, and passes the
 * frame on to the run-time sprite instance when there is one. That instance is reached through the
 * object's place instance, so setting a frame works with or without it. A stored key is resolved
 * through the document while the object is read, so the reference table must be filled and sorted
 * before that.
 */
#include "sdk/place/PlaceSpriteObject.h"

#include "engine/core/Archive.h"
#include "engine/core/Color.h"
#include "engine/core/PlaceException.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceInstance.h"

namespace PlaceSDK {

using Engine::CColor;

namespace {

constexpr uint32_t kSpriteChunk = 0x40;
constexpr uint32_t kSpriteVersion = 2;

}  // namespace

void CPlaceSpriteObject::SetSprite(CPlaceSpriteRef* pSprite)
{
    m_pSprite = pSprite;
    SetTypeId(pSprite ? TYPE_SPRITE : TYPE_SPRITE_WITHOUT_SPRITE);
}

// Null when the object has no instance or one of another kind; the dynamic_cast covers both.
Engine::Graphics::CSpriteInstance* CPlaceSpriteObject::GetSpriteInstance() const
{
    auto* pHandle = dynamic_cast<CPlaceSpriteInstance*>(GetInstance());
    return pHandle ? pHandle->m_pSpriteInstance : nullptr;
}

void CPlaceSpriteObject::SetSpriteInstance(Engine::Graphics::CSpriteInstance* pInstance)
{
    if (auto* pHandle = dynamic_cast<CPlaceSpriteInstance*>(GetInstance()))
        pHandle->m_pSpriteInstance = pInstance;
}

// The instance's frame takes precedence, as it may have changed since SetFrame; m_nFrame is the
// fallback without one.
int32_t CPlaceSpriteObject::GetFrame() const
{
    const Engine::Graphics::CSpriteInstance* pInstance = GetSpriteInstance();
    return pInstance ? pInstance->m_Item.m_nFrame : m_nFrame;
}

void CPlaceSpriteObject::SetFrame(int32_t nFrame)
{
    m_nFrame = nFrame;
    if (Engine::Graphics::CSpriteInstance* pInstance = GetSpriteInstance())
        pInstance->m_Item.m_nFrame = nFrame;
}

// The first m_pSprite is the reference, the second the sprite it is bound to, which is null until
// its file has been loaded.
bool CPlaceSpriteObject::HasSprite() const { return m_pSprite && m_pSprite->m_pSprite; }

int32_t CPlaceSpriteObject::GetSpriteFrameCount() const { return PlaceSDK::GetSpriteFrameCount(m_pSprite); }

void CPlaceSpriteObject::CopyTo(CPlaceObject& target) const
{
    CPlaceObject::CopyTo(target);
    auto* pTarget = Engine::DynamicCast<CPlaceSpriteObject>(&target);
    if (!pTarget)
        return;
    constexpr uint8_t kCopied = SPRITE_TILE_X | SPRITE_TILE_Y | SPRITE_GRAPHICS_DIRTY | SPRITE_RESERVED_3 |
                                SPRITE_ANIMATED;
    // SetFrame also reaches the target's own sprite instance, which assigning m_nFrame would not.
    pTarget->SetFrame(GetFrame());
    // Only the bits in kCopied are replaced; the target keeps its other flags.
    pTarget->m_nSpriteFlags = static_cast<uint8_t>((pTarget->m_nSpriteFlags & ~kCopied) | (m_nSpriteFlags & kCopied));
    pTarget->m_fTileX = m_fTileX;
    pTarget->m_fTileY = m_fTileY;
    pTarget->m_fOffsetX = m_fOffsetX;
    pTarget->m_fOffsetY = m_fOffsetY;
    pTarget->m_nBlendMode = m_nBlendMode;
    pTarget->m_pSprite = m_pSprite;
}

// The member itself is passed by reference, so a visitor can null it when the sprite reference is
// destroyed.
void CPlaceSpriteObject::VisitReferences(IPlaceReferenceVisitor& visitor)
{
    if (m_pSprite)
        visitor.VisitReference(m_pSprite);
}

void CPlaceSpriteObject::Serialize(CArchive& ar, int32_t nPlaceVersion)
{
    if (ar.IsWriting()) {
        // m_pSprite can change without SetSprite, as in CopyTo or through a visitor, so the type
        // id is set afresh before the base part is written.
        SetSprite(m_pSprite);
        CPlaceObject::Serialize(ar, nPlaceVersion);
        ar.BeginChunk(kSpriteChunk, kSpriteVersion);
        ar.WriteUInt32(GetDocument().KeyOf(m_pSprite));
        ar.WriteFloat(m_fOffsetX);
        ar.WriteFloat(m_fOffsetY);
        ar.WriteUInt32((m_nSpriteFlags & SPRITE_TILE_X) ? 1 : 0);
        ar.WriteUInt32((m_nSpriteFlags & SPRITE_TILE_Y) ? 1 : 0);
        ar.WriteFloat(m_fTileX);
        ar.WriteFloat(m_fTileY);
        ar.WriteUInt32(static_cast<uint32_t>(m_nFrame));
        // Bits 8 to 11 hold the blend mode, bit 0 the animated flag and bit 1 the graphics-dirty
        // flag: mode 3 on an animated object gives 0x301.
        uint32_t nWord = static_cast<uint32_t>(m_nBlendMode & 0xF) << 8;
        if (m_nSpriteFlags & SPRITE_ANIMATED)
            nWord |= 1u;
        if (m_nSpriteFlags & SPRITE_GRAPHICS_DIRTY)
            nWord |= 2u;
        ar.WriteUInt32(nWord);
        ar.EndChunk();
        return;
    }
    CPlaceObject::Serialize(ar, nPlaceVersion);
    const uint32_t nVersion = ReadPlaceChunkHeader(ar, kSpriteChunk).version;
    // An id the sprite files do not list leaves the object without a sprite.
    m_pSprite = GetDocument().FindByKey(ar.ReadUInt32());
    m_fOffsetX = ar.ReadFloat();
    m_fOffsetY = ar.ReadFloat();
    const bool bTileX = ar.ReadUInt32() != 0;
    const bool bTileY = ar.ReadUInt32() != 0;
    m_nSpriteFlags = static_cast<uint8_t>((m_nSpriteFlags & ~(SPRITE_TILE_X | SPRITE_TILE_Y)) |
                                          (bTileX ? SPRITE_TILE_X : 0) | (bTileY ? SPRITE_TILE_Y : 0));
    m_fTileX = ar.ReadFloat();
    m_fTileY = ar.ReadFloat();
    // Before version 2 the color sat between the tiling and the frame; it must be read here or the
    // words after it would shift.
    if (nVersion < 2)
        SetColor(CColor::Unpack(ar.ReadUInt32()));
    SetFrame(static_cast<int32_t>(ar.ReadUInt32()));
    const uint32_t nWord = ar.ReadUInt32();
    m_nSpriteFlags = static_cast<uint8_t>((m_nSpriteFlags & ~(SPRITE_ANIMATED | SPRITE_GRAPHICS_DIRTY)) |
                                          ((nWord & 1u) ? SPRITE_ANIMATED : 0) |
                                          ((nWord & 2u) ? SPRITE_GRAPHICS_DIRTY : 0));
    m_nBlendMode = static_cast<int32_t>((nWord >> 8) & 0xF);
}

}  // namespace PlaceSDK
