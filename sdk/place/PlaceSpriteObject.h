#pragma once
// A sprite placed in the scene: its sprite reference, frame, tiling, offset and blend mode.

#include "sdk/place/PlaceObject.h"

#include <cstdint>

namespace Engine::Graphics {
class CSpriteInstance;
}

namespace PlaceSDK {

class CPlaceDocument;
class CPlaceSpriteRef;

class CPlaceSpriteObject : public CPlaceObject {
    QV_CLASS_TYPE_NODE(CPlaceSpriteObject, CPlaceObject)
public:
    // Sprite flags byte.
    enum ESpriteFlag : uint8_t {
        SPRITE_TILE_X = 1u << 0,
        SPRITE_TILE_Y = 1u << 1,
        // Set when the place's graphics are to be made again.
        SPRITE_GRAPHICS_DIRTY = 1u << 2,
        // Set at construction, not stored.
        SPRITE_RESERVED_3 = 1u << 3,
        // The frame follows the time.
        SPRITE_ANIMATED = 1u << 4,
    };

    explicit CPlaceSpriteObject(CPlaceDocument& document) : CPlaceObject(document) {}

    void CopyTo(CPlaceObject& target) const override;
    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    void VisitReferences(IPlaceReferenceVisitor& visitor) override;
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject(Engine::Scene::CObjectArena* pArena) override
    {
        return CreateAnimObjectOfKind(ANIM_SPRITE, pArena);
    }

    CPlaceSpriteRef* GetSprite() const { return m_pSprite; }
    // Stores the sprite; the type id becomes 1 with a sprite and 3 without.
    void SetSprite(CPlaceSpriteRef* pSprite);
    // The frame goes through the bound sprite instance when there is one.
    int32_t GetFrame() const;
    void SetFrame(int32_t nFrame);
    // The run-time instance the place file bound for the sprite (owned by the sprite file) on the object's handle,
    // or null.
    Engine::Graphics::CSpriteInstance* GetSpriteInstance() const;
    void SetSpriteInstance(Engine::Graphics::CSpriteInstance* pInstance);

    bool HasSprite() const override;
    int32_t GetSpriteFrameCount() const override;

    uint8_t m_nSpriteFlags = SPRITE_RESERVED_3;
    float m_fTileX = 1.0f;
    float m_fTileY = 1.0f;
    float m_fOffsetX = 0.0f;
    float m_fOffsetY = 0.0f;
    // 4 bits; the drawing code knows 0..4.
    int32_t m_nBlendMode = 0;

private:
    int32_t m_nFrame = 0;
    CPlaceSpriteRef* m_pSprite = nullptr;
};

}  // namespace PlaceSDK
