#pragma once
// The cemetery skull lock: skull slots filled with "skull" items (the first is filled from the start); once all are
// filled the rewards show and each click turns a skull (and the skulls linked to it) by an eighth of a turn. A
// skull facing its target lights its eyes; with all four facing theirs the lock opens after a short delay.

#include "engine/core/Color.h"
#include "engine/core/Matrix23.h"
#include "game/quest/QuestLogicObject.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/particles/host/GlimParticleFile.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {
class CPlaceObjectInstance;
}

class CQuestLogicObjectChapter6SkullLock;

class CSkullSlot : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CSkullSlot, Engine::CReferenced)
public:
    // The slot of the skull object, drawn by the stroke object while empty.
    CSkullSlot(PlaceSDK::CPlaceObjectInstance* pSkull, PlaceSDK::CPlaceObjectInstance* pStroke,
               CQuestLogicObjectChapter6SkullLock* pOwner)
        : m_pSkull(pSkull), m_pStroke(pStroke), m_pOwner(pOwner)
    {
    }

    // A turn of this slot turns the other too.
    void LinkTo(const Engine::CRefPtr<CSkullSlot>& pSlot) { m_links.push_back(pSlot); }
    // Lets the linked slots go (they keep each other otherwise).
    void Unlink() { m_links.clear(); }
    // A skull is put in the slot.
    void Place() { m_bPlaced = true; }
    // The placed skull shows fully at once.
    void Show() { m_fAlpha = 1.0f; }
    // The glow of an empty slot fades toward the pointer's presence (0.25 s) when that changes.
    void SetHover(bool bHovered, Engine::CTweenNode* pGroup);
    // Fades the placed skull in over 1 s, once.
    void StartAppear(Engine::CTweenNode* pGroup);
    // An eighth of a turn forward, passed on to the linked slots; nothing while turning or empty.
    void Turn();
    // Runs the slot's tweens for the update.
    void Step(Engine::CTweenNode* pGroup);
    // Two "red_eye" emitters at the skull's first two control points; a skull without two lights none.
    void LightEyes(Engine::CGlimParticleFile& file, float fTime);
    void PutOutEyes();
    // The skull faces its target: its eyes light, unless they are lit already.
    void LightEyesOnce(Engine::CGlimParticleFile& file, float fTime);
    // The skull faces elsewhere: its eyes go out.
    void DarkenEyes();
    // Placed (byte), angle, target angle (floats) and eyes lit (byte).
    void SerializeState(CArchive& archive);

    PlaceSDK::CPlaceObjectInstance* GetSkull() const { return m_pSkull; }
    PlaceSDK::CPlaceObjectInstance* GetStroke() const { return m_pStroke; }
    CQuestLogicObjectChapter6SkullLock* GetOwner() const { return m_pOwner; }
    // Lit where the unturned skull has its eyes; the lock's drawing turns them with the skull.
    const std::vector<Engine::CRefPtr<Engine::CGlimEmitterInstance>>& GetEyes() const { return m_eyes; }
    // Radians.
    float GetAngle() const { return m_fAngle; }
    // Where the running turn ends; the angle while none runs.
    float GetTargetAngle() const { return m_fTargetAngle; }
    // The placed skull's opacity and the empty slot's glow.
    float GetAlpha() const { return m_fAlpha; }
    float GetGlow() const { return m_fGlow; }
    bool IsTurning() const { return m_bTurning; }
    // The placed skull still fades in.
    bool IsAppearing() const { return static_cast<bool>(m_pAppearTween); }
    bool IsPlaced() const { return m_bPlaced; }
    bool AreEyesLit() const { return m_bEyesLit; }

private:
    PlaceSDK::CPlaceObjectInstance* m_pSkull = nullptr;
    PlaceSDK::CPlaceObjectInstance* m_pStroke = nullptr;
    CQuestLogicObjectChapter6SkullLock* m_pOwner = nullptr;
    std::vector<Engine::CRefPtr<CSkullSlot>> m_links;
    std::vector<Engine::CRefPtr<Engine::CGlimEmitterInstance>> m_eyes;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pTurnTween;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pAppearTween;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pHoverTween;
    float m_fAngle = 0.0f;
    float m_fTargetAngle = 0.0f;
    float m_fAlpha = 0.0f;
    bool m_bTurning = false;
    bool m_bPlaced = false;
    bool m_bEyesLit = false;
    bool m_bHovered = false;
    float m_fGlow = 0.0f;
};

class CQuestLogicObjectChapter6SkullLock : public CQuestLogicObject {
    QV_CLASS_TYPE_NODE(CQuestLogicObjectChapter6SkullLock, CQuestLogicObject)
public:
    CQuestLogicObjectChapter6SkullLock(CPartGame* pPartGame, LogicSDK::CLogicActionObjectBlock* pBlock);
    // Slots keep each other through their links: those go first.
    ~CQuestLogicObjectChapter6SkullLock() override;

    void Init(CQuestActionObjectController* pController) override;
    bool Update(double fTime, double fStep) override;
    // The elapsed time, then per slot: placed (byte), angle, target angle (floats), eyes lit (byte) and the lock's
    // finish delay (float).
    bool Serialize(CArchive& archive, uint32_t nVersion) override;
    void Render(float fAlpha, Engine::Graphics::CDrawContext& context) override;
    bool AddHints(int32_t nValue, CQuestHintList& list, bool bAdd) override;
    bool IsSkippable() const override { return false; }
    bool IsSkippableByButton() const override { return true; }
    bool IsSolvable() const override { return IsSkippable(); }
    bool UsesHoPanel() const override { return true; }
    bool ShowsHoPanel() const override { return m_bRevealed; }
    void SkipStep(double /*fTime*/, double /*fStep*/) override {}
    void AutoPlay() override {}
    void OnLeaveLocation() override {}
    void UpdateOnExit(double /*fTime*/, double /*fStep*/) override {}
    void CheckData() override {}

    // Lights the eyes of the skulls that face their targets and puts out the others; whether all four do.
    bool CheckSolved();

    const std::vector<Engine::CRefPtr<CSkullSlot>>& GetSlots() const { return m_slots; }
    // The degrees each slot's skull faces when right.
    const std::vector<float>& GetTargetAngles() const { return m_targetAngles; }
    // All four faced their targets once: the lock opens after the delay.
    bool IsSolved() const { return m_bSolved; }
    // Seconds left before a solved lock opens; it runs only while no skull turns.
    float GetFinishDelay() const { return m_fFinishDelay; }
    // The place's ".glim" beside it, where the eyes are lit.
    const Engine::CRefPtr<Engine::CGlimParticleFile>& GetParticles() const { return m_pParticles; }

private:
    std::vector<Engine::CRefPtr<CSkullSlot>> m_slots;
    std::vector<float> m_targetAngles{270.0f, 90.0f, 270.0f, 90.0f};
    bool m_bSolved = false;
    Engine::CRefPtr<Engine::CGlimParticleFile> m_pParticles;
    float m_fCurrentTime = 0.0f;
    bool m_bRevealed = false;
    float m_fFinishDelay = 1.0f;

    void Reveal();
    // Every particle file of the application, and the lock's own, draws in that colour.
    void SetParticleColour(const Engine::CColor& colour) const;
    // The view the emitters of the lock's particle file draw through.
    void SetEyesView(const Engine::Geometry::CMatrix23& view) const;
    // The quest object of the place object a block property names; null when the property is absent.
    CQuestObject* RewardObject(const char* pProperty) const;
};
