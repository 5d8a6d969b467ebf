#pragma once
// The telescope of chapter 3: once its lens has been wiped on the location's erasing object, the player turns the
// concentric rings by dragging them until each stands at the right angle; the image then comes into focus and,
// after a short wait, the puzzle is done.

#include "game/quest/QuestLogicObject.h"
#include "sdk/logic/LogicObjects.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {
class CPlaceObjectInstance;
}

// One ring of the telescope: a rotator the player turns, or the lens in the middle.
class CTelescopeRing : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CTelescopeRing, Engine::CReferenced)
public:
    // The ring of the place object, at the object's angle; nNumber is a rotator's number less one.
    CTelescopeRing(PlaceSDK::CPlaceObjectInstance* pObject, bool bRotator, int32_t nNumber, float fRadius, float fAngle)
        : m_pObject(pObject), m_fAngle(fAngle), m_fRadius(fRadius), m_bRotator(bRotator), m_nNumber(nNumber)
    {
    }

    // The point is on the ring's band: within its radius and, with a width, no nearer the centre than the width.
    // The lens has no band.
    bool IsOn(const Engine::Geometry::CVector2& point) const;
    Engine::Geometry::CVector2 Centre() const;
    // The band reaches in to the next ring inside.
    void MeasureBand(const CTelescopeRing& inner);
    // Flashes once after the delay: up over a quarter second and down again.
    void StartFlash(double dDelay);
    void StepFlash(double dStep);
    // The object at the ring's angle, again additively at the flash's value while it flashes and at half while
    // hovered.
    void Draw(Engine::Graphics::CDrawContext& context) const;
    // Taken by the pointer, and let go when the button comes up.
    void Grab() { m_bGrabbed = true; }
    void Drop() { m_bGrabbed = false; }
    // Not held in this update: the drag is forgotten and the ring is hovered or not.
    void Rest(bool bHovered);
    void Unhover() { m_bHovered = false; }
    // Held: the ring and its object turn by the pointer's turn about the centre since the last update.
    void Drag(float fCursorAngle);
    // The ring and its object stand at the angle, no longer held.
    void LockAt(float fAngle);

    PlaceSDK::CPlaceObjectInstance* GetObject() const { return m_pObject; }
    // Radians.
    float GetAngle() const { return m_fAngle; }
    float GetRadius() const { return m_fRadius; }
    // The band's width; 0 for the last ring.
    float GetWidth() const { return m_fWidth; }
    bool IsRotator() const { return m_bRotator; }
    // The rotator's number less one.
    int32_t GetNumber() const { return m_nNumber; }
    bool IsGrabbed() const { return m_bGrabbed; }
    bool IsHovered() const { return m_bHovered; }
    bool IsFlashing() const { return m_bFlash; }
    float GetFlashValue() const { return m_fFlashValue; }

private:
    PlaceSDK::CPlaceObjectInstance* m_pObject = nullptr;
    float m_fAngle = 0.0f;
    float m_fLastCursorAngle = 0.0f;
    bool m_bHasLastCursorAngle = false;
    float m_fRadius = 0.0f;
    float m_fWidth = 0.0f;
    bool m_bRotator = false;
    int32_t m_nNumber = 0;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pFlash;
    bool m_bFlash = false;
    bool m_bFlashFalling = false;
    bool m_bGrabbed = false;
    bool m_bHovered = false;
    float m_fFlashValue = 0.0f;
    float m_fFlashLength = 0.5f;
};

class CQuestLogicObjectChapter3Telescope : public CQuestLogicObject {
    QV_CLASS_TYPE_NODE(CQuestLogicObjectChapter3Telescope, CQuestLogicObject)
public:
    CQuestLogicObjectChapter3Telescope(CPartGame* pPartGame, LogicSDK::CLogicActionObjectBlock* pBlock);
    ~CQuestLogicObjectChapter3Telescope() override;

    // The place, the telescope object ("CustomParamMain1"), the rings from "rotator1", "rotator2" ... and "lens",
    // the two settings and the blurs; refuses a place without the objects it draws.
    void Init(CQuestActionObjectController* pController) override;
    // The telescope object's wiped canvas activates the rings; a "brush..." item used for it is spent and the
    // rotators flash one after another.
    bool OnObjectEvent(intptr_t nValue) override;
    // Turns the grabbed ring; once every rotator is aligned the rings lock at the right angle and the puzzle is
    // done 1.5 s later. Never takes the click.
    bool Update(double fTime, double fStep) override;
    // The blurs, the rings and the still parts over them, at the alpha.
    void Render(float fAlpha, Engine::Graphics::CDrawContext& context) override;
    // While the inventory holds the telescope object's tool, a target hint at the telescope with the tool.
    bool AddHints(int32_t nValue, CQuestHintList& list, bool bAdd) override;
    // The play time, then the activated flag; the rings start from the place again.
    bool Serialize(CArchive& archive, uint32_t nVersion) override;
    bool IsSolvable() const override { return true; }
    void SkipStep(double /*fTime*/, double /*fStep*/) override {}
    void AutoPlay() override {}
    void OnLeaveLocation() override {}
    void UpdateOnExit(double /*fTime*/, double /*fStep*/) override {}
    void CheckData() override {}

    // The ring's angle less the right angle, in 0..2π, lies within the placement range of 0 either way.
    bool IsAligned(const CTelescopeRing& ring) const;

    // The rotators in number order, then the lens; none once done.
    const std::vector<Engine::CRefPtr<CTelescopeRing>>& GetRings() const { return m_rings; }
    // The ring the pointer holds.
    const Engine::CRefPtr<CTelescopeRing>& GetGrabbed() const { return m_pGrabbed; }
    // The wait before the puzzle is done, once every rotator is aligned.
    const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetFinishTween() const { return m_pFinishTween; }
    // The blurs' opacities: the sines of the first and the second rotator's angles.
    float GetBlur1() const { return m_fBlur1; }
    float GetBlur2() const { return m_fBlur2; }
    // The erasing object whose wiped canvas activates the rings.
    CQuestObject* GetTelescope() const { return m_pTelescope; }
    bool IsActivated() const { return m_bActivated; }
    float GetPlacementRange() const { return m_fPlacementRange; }
    float GetRightAngle() const { return m_fRightAngle; }

private:
    Engine::CRefPtr<CTelescopeRing> m_pGrabbed;
    // The rotators in number order, then the lens.
    std::vector<Engine::CRefPtr<CTelescopeRing>> m_rings;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pFinishTween;
    float m_fBlur1 = 0.0f;
    float m_fBlur2 = 0.0f;
    CQuestObject* m_pTelescope = nullptr;
    bool m_bActivated = false;
    float m_fPlacementRange = 0.0f;
    float m_fRightAngle = 0.0f;
    Engine::Geometry::CVector2 m_lastCursor;

    void BuildRings(PlaceSDK::CPlaceFile& place);
    void SetBlurs(const CTelescopeRing& ring);
    void Finish();
};
