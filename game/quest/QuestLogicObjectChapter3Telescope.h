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
    // The point is on the ring's band: within its radius and, with a width, no nearer the centre than the width.
    // The lens has no band.
    bool IsOn(const Engine::Geometry::CVector2& point) const;
    Engine::Geometry::CVector2 Centre() const;
    // Flashes once after the delay: up over a quarter second and down again.
    void StartFlash(double dDelay);
    void StepFlash(double dStep);
    // The object at the ring's angle, again additively at the flash's value while it flashes and at half while
    // hovered.
    void Draw(Engine::Graphics::CDrawContext& context) const;

    PlaceSDK::CPlaceObjectInstance* m_pObject = nullptr;
    // Radians.
    float m_fAngle = 0.0f;
    float m_fLastCursorAngle = 0.0f;
    bool m_bHasLastCursorAngle = false;
    float m_fRadius = 0.0f;
    // The band's width; 0 for the last ring.
    float m_fWidth = 0.0f;
    bool m_bRotator = false;
    // The rotator's number less one.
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

private:
    void BuildRings(PlaceSDK::CPlaceFile& place);
    void SetBlurs(const CTelescopeRing& ring);
    void Finish();
};
