#pragma once
// The symbol-wheel lock: wheels of symbols seen through windows, scrolled one symbol at a time by up and down
// buttons; missing wheels are fitted with "box_part" items. Without a validate button the lock opens once every
// wheel shows its code; with one the start button turns a valve (success or failure), and repeated failures open
// the notebook at the block's hint page.

#include "engine/core/Rect.h"
#include "game/quest/QuestLogicObject.h"
#include "sdk/logic/LogicObjects.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {
class CPlaceObjectInstance;
}

class CCodeLockButton : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CCodeLockButton, Engine::CReferenced)
public:
    explicit CCodeLockButton(PlaceSDK::CPlaceObjectInstance* pObject) : m_pObject(pObject) {}

    PlaceSDK::CPlaceObjectInstance* m_pObject;
    bool m_bHover = false;
    bool m_bPressed = false;
};

class CCodeLockWheel : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CCodeLockWheel, Engine::CReferenced)
public:
    // Up and down scroll 0.5 s on the group's clock; nothing (false) for an inactive or moving wheel.
    bool StepUp(Engine::CTweenNode* pGroup);
    bool StepDown(Engine::CTweenNode* pGroup);
    // A running scroll moves the strip; once it has run out the index wraps round the symbols.
    void UpdateScroll();

    PlaceSDK::CPlaceObjectInstance* m_pStrip = nullptr;
    Engine::Geometry::CRect m_view;
    Engine::Geometry::CRect m_up;
    Engine::Geometry::CRect m_down;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fStripWidth = 0.0f;
    float m_fStripHeight = 0.0f;
    float m_fSymbolHeight = 0.0f;
    int32_t m_nLastIndex = 0;
    int32_t m_nIndex = 0;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pTween;
    bool m_bActive = true;

private:
    bool Scroll(Engine::CTweenNode* pGroup, int32_t nDelta);
};

class CQuestLogicObjectChapter3CodeLock : public CQuestLogicObject {
    QV_CLASS_TYPE_NODE(CQuestLogicObjectChapter3CodeLock, CQuestLogicObject)
public:
    CQuestLogicObjectChapter3CodeLock(CPartGame* pPartGame, LogicSDK::CLogicActionObjectBlock* pBlock);

    void Init(CQuestActionObjectController* pController) override;
    bool Update(double fTime, double fStep) override;
    // The elapsed time, the code shown (a byte), then each wheel's fitted flag (a byte each).
    bool Serialize(CArchive& archive, uint32_t nVersion) override;
    void Render(float fAlpha, Engine::Graphics::CDrawContext& context) override;
    bool AddHints(int32_t nValue, CQuestHintList& list, bool bAdd) override;
    bool IsSkippable() const override { return IsBlockEnabled(); }
    bool IsSkippableByButton() const override { return false; }
    bool IsSolvable() const override { return IsSkippable(); }
    bool UsesHoPanel() const override { return true; }
    bool ShowsHoPanel() const override { return true; }
    void SkipStep(double /*fTime*/, double /*fStep*/) override {}
    void AutoPlay() override {}
    void OnLeaveLocation() override {}
    void UpdateOnExit(double /*fTime*/, double /*fStep*/) override {}
    void CheckData() override {}

    // Every wheel shows its code (and the block is enabled); latched once accepted.
    bool CheckCode();
    // Plays the "handle" sub-scene's interval "1" (success) or "2" (failure); nothing while one plays.
    void StartValve(bool bFailed);
    // Moves the valve's sub-scene; a valve that ran out with the code accepted finishes the lock. Whether a valve
    // played when it was called.
    bool UpdateValve();

    Engine::Geometry::CRect m_codeClip;
    std::vector<Engine::CRefPtr<CCodeLockWheel>> m_wheels;
    std::vector<Engine::CRefPtr<CCodeLockButton>> m_upButtons;
    std::vector<Engine::CRefPtr<CCodeLockButton>> m_downButtons;
    Engine::CRefPtr<CCodeLockButton> m_pStartButton;
    int32_t m_nFailures = 0;
    std::vector<int32_t> m_codes;
    bool m_bCodeShown = false;
    bool m_bCodeAccepted = false;
    bool m_bValidateButton = false;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pValveTween;
    CQuestActionObjectController* m_pController = nullptr;

private:
    void PlayBlockSample(const char* pProperty);
    void OnStartPressed();
    void FitPart();
};
