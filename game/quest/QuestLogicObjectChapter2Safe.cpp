// The combination safe's work: reading its rolls, turning and snapping them, the lever, the opening and its hints.

#include "game/quest/QuestLogicObjectChapter2Safe.h"

#include "engine/core/Exception.h"
#include "engine/scene/Scene.h"
#include "game/part/QuestObjectHost.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "engine/sound/SampleBank.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns numbered roll objects in steps of a tenth of a turn and watches for the code they form.
// Init pairs each number object with its roll and records their starting rotations, which the
// destructor writes back. Each Update first advances the lever's animation, then turns, snaps and
// judges the rolls, and finally starts the lever when it is pressed or the code stands at rest.
// Setting m_bFinished freezes the rolls, but the puzzle is marked completed only when the lever's
// tween ends. Angles are radians and stay within one full turn.
constexpr float kSafeTurn = 6.2831855f;
constexpr const char* kSafeClass = "CQuestLogicObjectChapter2Safe";
// The same name serves for the object that is pressed and for the sub-scene that is played, so the
// place needs both.
constexpr const char* kLever = "lever_action";

}  // namespace

CQuestLogicObjectChapter2Safe::CQuestLogicObjectChapter2Safe(CPartGame* pPartGame,
                                                             LogicSDK::CLogicActionObjectBlock* pBlock)
    : CQuestLogicObject(pPartGame, pBlock)
{
}

CQuestLogicObjectChapter2Safe::~CQuestLogicObjectChapter2Safe()
{
    // A roll enters m_rolls only after both of its starting angles are recorded, so this also
    // restores correctly when Init stopped partway.
    for (const std::unique_ptr<SRoll>& pRoll : m_rolls) {
        pRoll->pRoll->GetObject().GetTransform().angle = pRoll->fRollStart;
        pRoll->pNumber->GetObject().GetTransform().angle = pRoll->fNumberStart;
    }
}

void CQuestLogicObjectChapter2Safe::Init(CQuestActionObjectController* /*pController*/)
{
    PlaceSDK::CPlaceFile& place = LoadPlaceFile();
    PlaceSDK::CPlaceLayerInstance* pBg = place.GetLayer("bg");
    // Numbering starts at 1 and must have no gaps: with objects "1", "2" and "4" the loop ends at
    // 3 and the fourth is never read.
    for (int32_t n = 1;; ++n) {
        PlaceSDK::CPlaceObjectInstance* pNumber = pBg->FindObject(Engine::CString::Format("%d", n).CStr());
        if (pNumber == nullptr)
            break;
        auto pRoll = std::make_unique<SRoll>();
        pRoll->pNumber = pNumber;
        pRoll->pRoll = pBg->GetObject(Engine::CString::Format("roll_%d", n).CStr());
        // Without the property the roll keeps the code 0, which is a digit it can show.
        if (PlaceSDK::HasProperty(*pNumber, "code"))
            pRoll->nCode = PlaceSDK::GetIntProperty(*pNumber, "code");
        // Both angles must be read before the first Update, which overwrites the rotations with
        // fAngle, starting from 0.
        pRoll->fRollStart = pRoll->pRoll->GetObject().GetTransform().angle;
        pRoll->fNumberStart = pNumber->GetObject().GetTransform().angle;
        m_rolls.push_back(std::move(pRoll));
    }
    // AddHints takes the front roll without a check of its own and relies on this one.
    if (m_rolls.empty())
        RefuseContent(kSafeClass, "layer 'bg' has no roll \"1\"");
    // Update and StartLever dereference the lever object and its sub-scene without testing them,
    // so both are checked here.
    if (place.FindObject(kLever) == nullptr)
        RefuseContent(kSafeClass, "no object \"lever_action\"");
    if (!PlaceSDK::FindSubScene(*place.GetScene(), kLever))
        RefuseContent(kSafeClass, "no sub-scene \"lever_action\"");
}

// Compares the angle with eleven marks, the last being the full turn, so that angles just below it
// round up to position 0. For example -0.3 becomes about 5.983, which lies 0.328 from mark 9 and
// 0.3 from mark 10, giving position 0 and angle 0.
void CQuestLogicObjectChapter2Safe::SnapToTenth(float fAngle, int32_t& nPosition, float& fSnapped)
{
    while (fAngle < 0.0f)
        fAngle += kSafeTurn;
    while (fAngle > kSafeTurn)
        fAngle -= kSafeTurn;
    int32_t nBest = 0;
    float fBestDiff = 0.0f;
    for (int32_t k = 0; k <= 10; ++k) {
        const float fMark = k == 10 ? kSafeTurn : static_cast<float>(k) * kSafeTurn / 10.0f;
        const float fDiff = std::fabs(fAngle - fMark);
        // The strict comparison keeps the earlier mark when two are equally near.
        if (k == 0 || fDiff < fBestDiff) {
            nBest = k;
            fBestDiff = fDiff;
        }
    }
    nPosition = nBest == 10 ? 0 : nBest;
    fSnapped = static_cast<float>(nPosition) * kSafeTurn / 10.0f;
}

// Position 3 gives (10 - 3) % 10 = 7; the remainder turns the 10 of position 0 into digit 0.
int32_t CQuestLogicObjectChapter2Safe::DigitAt(float fAngle)
{
    int32_t nPosition = 0;
    float fSnapped = 0.0f;
    SnapToTenth(fAngle, nPosition, fSnapped);
    return (10 - nPosition) % 10;
}

bool CQuestLogicObjectChapter2Safe::StepRoll(SRoll& roll, Engine::CTweenNode* pGroup)
{
    if (roll.pTween)
        return false;
    // A step from position 9 ends on the full turn. Starting the next one from there would run
    // from 6.283 back to 0.628; from 0 it goes forward.
    if (roll.fAngle >= kSafeTurn)
        roll.fAngle = 0.0f;
    int32_t nPosition = 0;
    float fSnapped = 0.0f;
    SnapToTenth(roll.fAngle, nPosition, fSnapped);
    const int32_t nNext = nPosition + 1;
    // From position 9 the target is the full turn and not 0, so the roll moves on from 5.655 to
    // 6.283 instead of spinning back.
    const float fTarget = nNext > 9 ? kSafeTurn : static_cast<float>(nNext) * kSafeTurn / 10.0f;
    roll.pTween = StartTween(pGroup, roll.fAngle, fTarget, 0.25, 0.0, 0.0);
    return true;
}

void CQuestLogicObjectChapter2Safe::SetRollAngle(SRoll& roll, float fAngle)
{
    roll.pRoll->GetObject().GetTransform().angle = fAngle;
    roll.pNumber->GetObject().GetTransform().angle = fAngle;
}

void CQuestLogicObjectChapter2Safe::StartLever()
{
    if (m_pLeverTween)
        return;
    Engine::Scene::CScene& scene = *GetPlaceFile()->GetScene();
    const Engine::CRefPtr<Engine::Scene::CSubScene> pLever = PlaceSDK::FindSubScene(scene, kLever);
    const float fLength = static_cast<float>(scene.GetSubSceneDuration(*pLever));
    // The length is both the end value and the duration, so the tween's value can be used directly
    // as the sub-scene's time.
    m_pLeverTween = StartTween(GetObjectHost().GetUiTweenGroup(), 0.0f, fLength, fLength, 0.0, 0.0);
}

void CQuestLogicObjectChapter2Safe::StepLever()
{
    if (!m_pLeverTween)
        return;
    float fTime = 0.0f;
    const bool bEnded = PollTween(m_pLeverTween, fTime);
    GetPlaceFile()->SetSubSceneTimeByName(kLever, fTime);
    // A pull with the wrong code plays the same animation but leaves m_bFinished false, so nothing
    // is completed.
    if (bEnded && m_bFinished)
        MarkCompleted();
}

bool CQuestLogicObjectChapter2Safe::Update(double fTime, double fStep)
{
    CQuestLogicObject::Update(fTime, fStep);
    // Must come before the m_bFinished test: the closing animation still has to advance after the
    // rolls stop responding.
    StepLever();
    if (m_bFinished)
        return false;
    const Engine::Geometry::CVector2 pointer = GetPointer();
    // Under touch input a roll turns on the finger's tap, which the location hands over as the press: the finger
    // resting on the roll before it is lifted would otherwise turn it once while it rests and again with its tap.
    const bool bHeld = (!GetObjectHost().IsTouchPlay() || HasPointerOverride()) && IsButtonDown();
    bool bAllCorrect = true;
    bool bAnyMoving = false;
    for (const std::unique_ptr<SRoll>& pRoll : m_rolls) {
        SRoll& roll = *pRoll;
        const Engine::Geometry::CRect rect = PlaceSDK::ObjectScreenRect(roll.pRoll->GetObject().GetTransform());
        const float dx = pointer.x - (rect.left + rect.right) * 0.5f;
        const float dy = pointer.y - (rect.top + rect.bottom) * 0.5f;
        // The hit area is a circle about the roll's centre: a roll 200 high is hit within 103 of
        // it.
        const bool bHit = std::sqrt(dx * dx + dy * dy) <= 0.515f * (rect.bottom - rect.top);
        if (bHit)
            GetObjectHost().RequestCursor(12);
        // StepRoll refuses while the tween exists, so holding the button gives one step after
        // another, not one per frame.
        if (bHeld && bHit) {
            StepRoll(roll, GetObjectHost().GetUiTweenGroup());
            const char* pRotate = "chapter2/location_library/library_safe_rotate";
            // The sound is requested on each held frame, so it is started only when it is not
            // already playing.
            if (!GetObjectHost().GetLocationSoundBank() ||
                !GetObjectHost().GetLocationSoundBank()->IsFxPlaying(pRotate))
                GetObjectHost().PlayEffectSound(pRotate);
        }
        // With the button up the angle settles on a tenth, and a full turn becomes 0. For a roll
        // still in its step, the poll below replaces the snapped value in the same frame.
        if (!bHeld) {
            int32_t nPosition = 0;
            SnapToTenth(roll.fAngle, nPosition, roll.fAngle);
            SetRollAngle(roll, roll.fAngle);
        }
        // Judged before the poll, so this uses the angle left by the previous frame.
        bAllCorrect = bAllCorrect && DigitAt(roll.fAngle) == roll.nCode;
        bAnyMoving = bAnyMoving || static_cast<bool>(roll.pTween);
        if (roll.pTween) {
            PollTween(roll.pTween, roll.fAngle);
            SetRollAngle(roll, roll.fAngle);
        }
    }
    const PlaceSDK::CPlaceObjectInstance* pLever = GetPlaceFile()->FindObject(kLever);
    const Engine::Geometry::CRect lever = PlaceSDK::ObjectScreenRect(pLever->GetObject().GetTransform());
    if (bHeld && pointer.x >= lever.left && pointer.x <= lever.right && pointer.y >= lever.top &&
        pointer.y <= lever.bottom) {
        GetObjectHost().PlayEffectSound("chapter2/location_library/library_safe_lever_turn");
        StartLever();
        if (bAllCorrect)
            m_bFinished = true;
    }
    // DigitAt rounds, so a roll turning from position 2 to 3 already reads 7 halfway through.
    // Waiting for bAnyMoving to clear keeps a passing digit from opening the safe, and a lever
    // already in motion holds the opening back until it is done.
    if (!m_pLeverTween && bAllCorrect && !bAnyMoving) {
        GetObjectHost().PlayEffectSound("chapter2/location_library/library_safe_lever_turn_final");
        StartLever();
        m_bFinished = true;
    }
    return false;
}

bool CQuestLogicObjectChapter2Safe::AddHints(int32_t nValue, CQuestHintList& list, bool bAdd)
{
    if (IsCompleted() || !IsBlockEnabled())
        return false;
    if (bAdd) {
        const Engine::Geometry::CVector2 centre = PlaceSDK::ObjectCenter(m_rolls.front()->pRoll->GetObject());
        SetHintTarget(list, nValue, static_cast<int32_t>(centre.x), static_cast<int32_t>(centre.y), nullptr);
    }
    return AddFrameHints(nValue, list, bAdd);
}
