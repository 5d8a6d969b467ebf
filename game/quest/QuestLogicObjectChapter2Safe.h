#pragma once
// The combination safe: number rolls turned a tenth of a turn at a time while the button is held on them, and a
// lever. The safe opens by itself once every roll shows its code digit and none moves, or when the lever is pulled
// with the code set; the lever's animation plays first. The puzzle turns objects of its place; the location draws
// them.

#include "game/quest/QuestLogicObject.h"
#include "sdk/logic/LogicObjects.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace PlaceSDK {
class CPlaceObjectInstance;
}

class CQuestLogicObjectChapter2Safe : public CQuestLogicObject {
    QV_CLASS_TYPE_NODE(CQuestLogicObjectChapter2Safe, CQuestLogicObject)
public:
    struct SRoll {
        PlaceSDK::CPlaceObjectInstance* pRoll = nullptr;
        float fRollStart = 0.0f;
        PlaceSDK::CPlaceObjectInstance* pNumber = nullptr;
        float fNumberStart = 0.0f;
        int32_t nCode = 0;
        float fAngle = 0.0f;
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> pTween;
    };

    CQuestLogicObjectChapter2Safe(CPartGame* pPartGame, LogicSDK::CLogicActionObjectBlock* pBlock);
    // Every roll and number object goes back to the rotation it had in the place, so a cached place starts afresh.
    ~CQuestLogicObjectChapter2Safe() override;

    void Init(CQuestActionObjectController* pController) override;
    bool Update(double fTime, double fStep) override;
    bool AddHints(int32_t nValue, CQuestHintList& list, bool bAdd) override;
    bool IsSkippable() const override { return true; }
    bool IsSkippableByButton() const override { return false; }
    bool IsSolvable() const override { return IsSkippable(); }
    void SkipStep(double /*fTime*/, double /*fStep*/) override {}
    void AutoPlay() override {}
    void OnLeaveLocation() override {}
    void UpdateOnExit(double /*fTime*/, double /*fStep*/) override {}
    void CheckData() override {}

    // The nearest tenth of a turn to the angle brought into one turn (the lower on a tie); the full turn is
    // position 0 at angle 0.
    static void SnapToTenth(float fAngle, int32_t& nPosition, float& fSnapped);
    // The digit a roll at that angle shows: each step forward lowers it by one.
    static int32_t DigitAt(float fAngle);
    // One tenth forward on the group's clock over 0.25 s; nothing (false) while the roll still moves.
    static bool StepRoll(SRoll& roll, Engine::CTweenNode* pGroup);
    // Plays the "lever_action" sub-scene once; nothing while it plays.
    void StartLever();

    const std::vector<std::unique_ptr<SRoll>>& GetRolls() const { return m_rolls; }
    // The safe opened: the lever's last animation plays before the puzzle is done.
    bool IsFinished() const { return m_bFinished; }
    // The lever's animation while it plays.
    const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetLeverTween() const { return m_pLeverTween; }

private:
    std::vector<std::unique_ptr<SRoll>> m_rolls;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pLeverTween;
    bool m_bFinished = false;

    void StepLever();
    static void SetRollAngle(SRoll& roll, float fAngle);
};
