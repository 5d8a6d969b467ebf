#pragma once
// The rotating-hands puzzle: hands about one centre come to rest on evenly spaced positions; solved when every hand
// sits on its answer (or its alternative) while the block is enabled. In signs mode a symbol fades in for every
// correct hand and the first correct hand fixes which answer set counts.

#include "engine/core/Polyline.h"
#include "game/quest/QuestLogicObject.h"
#include "sdk/logic/LogicObjects.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {
class CPlaceObjectInstance;
}

struct CClockHand {
    float m_fAngle = 0.0f;
    float m_fDrawScale = 1.0f;
    PlaceSDK::CPlaceObjectInstance* m_pSprite = nullptr;
    float m_fGrabRadius = 0.0f;
    // At angle 0, in place coordinates.
    Engine::Geometry::CPolyline m_outline;
    bool m_bCorrect = false;
    int32_t m_nPosition = 0;
    int32_t m_nAnswer = -1;
    int32_t m_nAlternative = -1;
    // -1 no sign, 0 fading in, 1 shown.
    double m_dSignState = -1.0;
    PlaceSDK::CPlaceObjectInstance* m_pSign = nullptr;
    float m_fSignAlpha = 0.0f;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pSignTween;
};

class CQuestLogicObjectChapter2Clock : public CQuestLogicObject {
    QV_CLASS_TYPE_NODE(CQuestLogicObjectChapter2Clock, CQuestLogicObject)
public:
    CQuestLogicObjectChapter2Clock(CPartGame* pPartGame, LogicSDK::CLogicActionObjectBlock* pBlock);

    void Init(CQuestActionObjectController* pController) override;
    bool Update(double fTime, double fStep) override;
    void Render(float fAlpha, Engine::Graphics::CDrawContext& context) override;
    void UpdateOnExit(double fTime, double fStep) override;
    bool AddHints(int32_t nValue, CQuestHintList& list, bool bAdd) override;
    bool IsSkippable() const override { return true; }
    bool IsSkippableByButton() const override { return false; }
    bool IsSolvable() const override { return IsSkippable(); }
    void SkipStep(double /*fTime*/, double /*fStep*/) override {}
    void AutoPlay() override {}
    void OnLeaveLocation() override {}
    void CheckData() override {}

    const std::vector<CClockHand>& GetHands() const { return m_hands; }
    int32_t GetPositionCount() const { return m_nPositions; }
    const Engine::Geometry::CVector2& GetCentre() const { return m_centre; }
    float GetSignFadeTime() const { return m_fSignFadeTime; }
    // In signs mode, the first correct hand has fixed which answer set counts.
    bool IsAnswerSetFixed() const { return m_bAnswerSetFixed; }

private:
    void UpdateSigns();
    void CheckSolved();
    void JudgeRelease(CClockHand& hand);

    std::vector<CClockHand> m_hands;
    bool m_bSigns = false;
    float m_fSignFadeTime = 0.0f;
    bool m_bAnswerSetFixed = false;
    Engine::Geometry::CVector2 m_centre;
    int32_t m_nActiveHand = -1;
    bool m_bDragging = false;
    float m_fGrabAngle = 0.0f;
    float m_fDragAngle = 0.0f;
    int32_t m_nPositions = 12;
};
