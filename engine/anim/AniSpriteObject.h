#pragma once
// The wrapper of a sprite object (with a sprite or without one): its animation frame, the offset and tiling of its
// image, its opacity and its mirroring.

#include "engine/anim/AniPlaceBaseObject.h"

class CAniSpriteObject : public CAniPlaceBaseObject {
    QV_CLASS_TYPE_NODE(CAniSpriteObject, CAniPlaceBaseObject)
    QV_SCENE_REGISTRATION
public:
    // Frames in percent, clamped.
    explicit CAniSpriteObject(const Engine::Scene::CCreationParams& params);

    // After the base record, chunk 0x5050 with the flags word: bit 0 frames in percent, bit 1 frames wrap. Reading
    // another chunk throws "Invalid chunk" and keeps the flags.
    bool Serialize(CArchive& ar, uint32_t nVersion) override;
    // The base's, then the "SpriteTile" keys by the reciprocal factors, so that a larger zoom keeps the tiling.
    void ScaleZoomKeys(Engine::Scene::CVisitedSet& visited, const Engine::Geometry::CVector3& factors) override;

    // In percent of the frame count or as a frame number; clamped to the frames or wrapped around them. A sprite
    // without frames (also one without a sprite) counts 0: clamping then stores -1 (0 for a negative frame) and
    // wrapping 0. The frame, offset and tile need a sprite object.
    void SetFrame(float fValue);
    float GetFrame() const;
    // Percent of the image.
    void SetSpriteOffset(const Engine::Geometry::CVector2& value);
    Engine::Geometry::CVector2 GetSpriteOffset() const;
    void SetSpriteTile(const Engine::Geometry::CVector2& value);
    Engine::Geometry::CVector2 GetSpriteTile() const;
    void SetFlipX(bool bFlip);
    bool GetFlipX() const;
    void SetFlipY(bool bFlip);
    bool GetFlipY() const;
    using CAniPlaceBaseObject::GetOpacity;
    using CAniPlaceBaseObject::SetOpacity;

    // The frame of a sprite of nCount frames for a wanted frame: clamped or wrapped.
    static int32_t ClampFrame(int64_t nFrame, int32_t nCount);
    static int32_t WrapFrame(int64_t nFrame, int32_t nCount);

    bool IsPercent() const { return m_bPercent; }
    bool IsClamped() const { return m_bClamp; }

private:
    bool m_bPercent = true;
    bool m_bClamp = true;
};
