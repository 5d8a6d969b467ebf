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

    // The button held down, and let go again.
    void Press() { m_bPressed = true; }
    void Lift() { m_bPressed = false; }
    // The pointer came over the button; whether it was elsewhere before.
    bool Enter()
    {
        const bool bEntered = !m_bHover;
        m_bHover = true;
        return bEntered;
    }
    // The pointer left: neither hovered nor held.
    void Leave()
    {
        m_bHover = false;
        m_bPressed = false;
    }

    PlaceSDK::CPlaceObjectInstance* GetObject() const { return m_pObject; }
    bool IsHovered() const { return m_bHover; }
    bool IsPressed() const { return m_bPressed; }

private:
    PlaceSDK::CPlaceObjectInstance* m_pObject;
    bool m_bHover = false;
    bool m_bPressed = false;
};

class CCodeLockWheel : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CCodeLockWheel, Engine::CReferenced)
public:
    // The strip seen through the view, scrolled by the buttons' rectangles; it holds nLastIndex + 1 symbols of the
    // height and stands at the symbol nIndex.
    CCodeLockWheel(PlaceSDK::CPlaceObjectInstance* pStrip, const Engine::Geometry::CRect& view,
                   const Engine::Geometry::CRect& up, const Engine::Geometry::CRect& down, float fSymbolHeight,
                   int32_t nLastIndex, int32_t nIndex, bool bActive);

    // Up and down scroll 0.5 s on the group's clock; nothing (false) for an inactive or moving wheel.
    bool StepUp(Engine::CTweenNode* pGroup);
    bool StepDown(Engine::CTweenNode* pGroup);
    // A running scroll moves the strip; once it has run out the index wraps round the symbols.
    void UpdateScroll();
    // A missing wheel is fitted with a part.
    void Fit() { m_bActive = true; }
    // The view meets the rectangle.
    bool Overlaps(const Engine::Geometry::CRect& rect) const
    {
        return Engine::Geometry::CRect::Intersects(m_view, rect);
    }
    // The fitted flag as a byte.
    void SerializeFitted(CArchive& archive);
    // The strip three times over (above, at and below its place), when fitted and drawn by a sprite.
    void Draw(Engine::Graphics::CDrawContext& context) const;

    const Engine::Geometry::CRect& GetUpRect() const { return m_up; }
    const Engine::Geometry::CRect& GetDownRect() const { return m_down; }
    // The strip's top.
    float GetY() const { return m_fY; }
    int32_t GetLastIndex() const { return m_nLastIndex; }
    // The symbol shown; while a scroll runs, the one it goes to (possibly past either end).
    int32_t GetIndex() const { return m_nIndex; }
    bool IsMoving() const { return static_cast<bool>(m_pTween); }
    // Fitted: a wheel with "ActivateOnUse" off waits for its part.
    bool IsActive() const { return m_bActive; }

private:
    bool Scroll(Engine::CTweenNode* pGroup, int32_t nDelta);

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

    const std::vector<Engine::CRefPtr<CCodeLockWheel>>& GetWheels() const { return m_wheels; }
    // The "code" of each wheel's strip.
    const std::vector<int32_t>& GetCodes() const { return m_codes; }
    // Wrong validations since the notebook last opened at the hint.
    int32_t GetFailures() const { return m_nFailures; }
    // The code was accepted without a validate button: the wheels are no longer drawn.
    bool IsCodeShown() const { return m_bCodeShown; }

private:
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

    void PlayBlockSample(const char* pProperty);
    void OnStartPressed();
    void FitPart();
};
