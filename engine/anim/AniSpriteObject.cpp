/*
 * Turns animated values into the state of a place's sprite. A frame value goes from SetFrame
 * through an optional percent scaling and a floor to a whole number, and is then clamped or
 * wrapped into the sprite's frames. Two mode flags, which Serialize stores after the base record,
 * steer that path. Offsets are converted between percent and fractions, tiling passes unchanged
 * and mirroring is kept as flags of the place object. Without a suitable object the setters do
 * nothing and the getters return defaults.
 */
#include "engine/anim/AniSpriteObject.h"

#include <cmath>
#include <limits>

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "sdk/place/PlaceObjectKinds.h"

using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;
using PlaceSDK::CPlaceObject;
using PlaceSDK::CPlaceSpriteObject;

namespace {

constexpr uint32_t kSpriteChunkVersion = 258;
constexpr uint32_t kFlagPercent = 1u << 0;
constexpr uint32_t kFlagWrap = 1u << 1;

// Floors the value to a frame number. Key values come from scene files: NaN and values beyond the 32-bit range are
// taken to 0 and to the range's ends rather than converted with undefined results.
int64_t FloorToFrame(float fValue)
{
    if (std::isnan(fValue))
        return 0;
    // Double keeps the upper limit exact: 2147483647 has no float of its own and would round up to
    // 2147483648.
    const double dFloor = std::floor(static_cast<double>(fValue));
    if (dFloor <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (dFloor >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int64_t>(dFloor);
}

}  // namespace

CAniSpriteObject::CAniSpriteObject(const Engine::Scene::CCreationParams& params) : CAniPlaceBaseObject(params)
{
    Finish(this, params);
}

// Of 10 frames, -3 gives 0, 4 stays 4 and 12 gives 9.
int32_t CAniSpriteObject::ClampFrame(int64_t nFrame, int32_t nCount)
{
    // A sprite without frames gets -1 here; the drawing side clamps it.
    if (nFrame < nCount)
        return static_cast<int32_t>(nFrame < 0 ? 0 : nFrame);
    return nCount - 1;
}

int32_t CAniSpriteObject::WrapFrame(int64_t nFrame, int32_t nCount)
{
    // Comes first because a remainder by zero is undefined.
    if (nCount <= 0)
        return 0;
    if (nFrame >= 0)
        return static_cast<int32_t>(nFrame % nCount);
    // A C++ remainder takes the sign of the dividend, so negative frames are counted back from the
    // last one. Of 4 frames, -1 gives 3 - 4 % 4 = 3 and -4 gives 3 - 7 % 4 = 0. The 64-bit frame
    // keeps the subtraction from overflowing at the lowest 32-bit value.
    return static_cast<int32_t>(nCount - 1 - (nCount - nFrame - 1) % nCount);
}

void CAniSpriteObject::SetFrame(float fValue)
{
    CPlaceSpriteObject* pSprite = GetPlaceObjectAs<CPlaceSpriteObject>();
    if (!pSprite)
        return;
    const int32_t nCount = pSprite->GetSpriteFrameCount();
    if (m_bPercent) {
        // The count times the single-precision 0.01 times the value, in double, rounded to float once: 10 frames at
        // 100 percent give 10.0 before the floor.
        fValue = static_cast<float>(static_cast<double>(nCount) * static_cast<double>(kAniFromPercent) *
                                    static_cast<double>(fValue));
    }
    // Of 10 frames, 25 percent floors to frame 2. At 100 percent the frame is 10, one past the
    // end, which clamps to 9 but wraps to 0.
    const int64_t nFrame = FloorToFrame(fValue);
    pSprite->SetFrame(m_bClamp ? ClampFrame(nFrame, nCount) : WrapFrame(nFrame, nCount));
}

float CAniSpriteObject::GetFrame() const
{
    const CPlaceSpriteObject* pSprite = GetPlaceObjectAs<CPlaceSpriteObject>();
    if (!pSprite)
        return 0.0f;
    const float fFrame = static_cast<float>(pSprite->GetFrame());
    const int32_t nCount = pSprite->GetSpriteFrameCount();
    // The count is tested to avoid dividing by zero; without frames the stored number is returned
    // as it is. The floor in SetFrame is not undone: 25 percent of 10 frames reads back as about
    // 20.
    if (m_bPercent && nCount > 0)
        return fFrame / static_cast<float>(nCount) * kAniToPercent;
    return fFrame;
}

void CAniSpriteObject::SetSpriteOffset(const CVector2& value)
{
    if (CPlaceSpriteObject* pSprite = GetPlaceObjectAs<CPlaceSpriteObject>()) {
        // Divides by the factor the getter multiplies by, so the two undo each other apart from
        // rounding.
        pSprite->m_fOffsetX = value.x / kAniToPercent;
        pSprite->m_fOffsetY = value.y / kAniToPercent;
    }
}

CVector2 CAniSpriteObject::GetSpriteOffset() const
{
    const CPlaceSpriteObject* pSprite = GetPlaceObjectAs<CPlaceSpriteObject>();
    if (!pSprite)
        return {};
    return {pSprite->m_fOffsetX * kAniToPercent, pSprite->m_fOffsetY * kAniToPercent};
}

void CAniSpriteObject::SetSpriteTile(const CVector2& value)
{
    if (CPlaceSpriteObject* pSprite = GetPlaceObjectAs<CPlaceSpriteObject>()) {
        pSprite->m_fTileX = value.x;
        pSprite->m_fTileY = value.y;
    }
}

CVector2 CAniSpriteObject::GetSpriteTile() const
{
    const CPlaceSpriteObject* pSprite = GetPlaceObjectAs<CPlaceSpriteObject>();
    return pSprite ? CVector2{pSprite->m_fTileX, pSprite->m_fTileY} : CVector2{};
}

void CAniSpriteObject::SetFlipX(bool bFlip)
{
    // The flag belongs to the general place object, so no cast to the sprite class is needed.
    if (CPlaceObject* pObject = GetPlaceObject())
        pObject->SetFlag(CPlaceObject::FLAG_FLIP_X, bFlip);
}

bool CAniSpriteObject::GetFlipX() const
{
    return GetPlaceObject() && GetPlaceObject()->HasFlag(CPlaceObject::FLAG_FLIP_X);
}

void CAniSpriteObject::SetFlipY(bool bFlip)
{
    if (CPlaceObject* pObject = GetPlaceObject())
        pObject->SetFlag(CPlaceObject::FLAG_FLIP_Y, bFlip);
}

bool CAniSpriteObject::GetFlipY() const
{
    return GetPlaceObject() && GetPlaceObject()->HasFlag(CPlaceObject::FLAG_FLIP_Y);
}

bool CAniSpriteObject::Serialize(CArchive& ar, uint32_t nVersion)
{
    if (!CAniPlaceBaseObject::Serialize(ar, nVersion))
        return false;
    if (ar.IsWriting()) {
        ar.BeginChunk(kChunkAniSpriteObject, kSpriteChunkVersion);
        // The wrap bit is the inverse of m_bClamp: the defaults, percent and clamped, write 1,
        // while frame numbers that wrap write 2.
        ar.WriteUInt32((m_bPercent ? kFlagPercent : 0) | (m_bClamp ? 0 : kFlagWrap));
        ar.EndChunk();
        return true;
    }
    if (ar.ReadChunkHeader().id != kChunkAniSpriteObject)
        throw Engine::CException("Invalid chunk");
    const uint32_t nFlags = ar.ReadUInt32();
    m_bPercent = (nFlags & kFlagPercent) != 0;
    m_bClamp = (nFlags & kFlagWrap) == 0;
    return true;
}

void CAniSpriteObject::ScaleZoomKeys(Engine::Scene::CVisitedSet& visited, const CVector3& factors)
{
    CAniPlaceBaseObject::ScaleZoomKeys(visited, factors);
    // Factors of (2, 4, 1) scale the tile keys by 0.5, 0.25 and 1. Each factor must be nonzero for
    // its reciprocal to be finite.
    ScaleParamKeys(visited, "SpriteTile", {1.0f / factors.x, 1.0f / factors.y, 1.0f / factors.z});
}
