// The rotating-hands puzzle's work: reading its hands from the place, the signs, dragging and snapping a hand,
// judging the answers, its drawing and its hints.

#include "game/quest/QuestLogicObjectChapter2Clock.h"

#include "engine/core/Exception.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "game/logic/QuestLogicController.h"
#include "game/part/QuestObjectHost.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "engine/sound/SampleBank.h"
#include "game/quest/DialMarks.h"
#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs a puzzle in which hands turn about one shared centre and each must be left at an answer
// position. Init builds the hands from the "@clock" layer and the block's numbered properties.
// Each Update first advances the signs and tests for completion, then either looks for a hand
// under the pointer or continues a drag, and on release snaps the hand and judges it. Completion
// is therefore noticed in an update after the deciding release. A hand's stored angle changes only
// on release, so Render adds the live drag offset itself.
constexpr float kClockTurn = 6.2831855f;
constexpr const char* kClass = "CQuestLogicObjectChapter2Clock";

float Clamp01(float f) { return std::clamp(f, 0.0f, 1.0f); }

}  // namespace

CQuestLogicObjectChapter2Clock::CQuestLogicObjectChapter2Clock(CPartGame* pPartGame,
                                                               LogicSDK::CLogicActionObjectBlock* pBlock)
    : CQuestLogicObject(pPartGame, pBlock)
{
}

void CQuestLogicObjectChapter2Clock::Init(CQuestActionObjectController* /*pController*/)
{
    PlaceSDK::CPlaceFile& place = LoadPlaceFile();
    PlaceSDK::CPlaceLayer& layer = *place.GetLayer("@clock")->GetLayer();
    // This has to be refused before the next step, which takes the first object's centre as the
    // pivot of all the hands.
    if (layer.GetObjectCount() == 0)
        RefuseContent(kClass, "layer '@clock' has no hands");
    m_centre = PlaceSDK::ObjectCenter(*layer.GetObject(0));
    const PlaceSDK::CPlaceCustomProperties& properties = GetBlock()->GetMaster()->m_properties;
    if (HasLogicProperty(properties, "num_hours"))
        m_nPositions = LogicSDK::GetIntegerProperty(properties, "num_hours");
    // The check also covers the count's initial value when the property is absent. Start angles
    // are divided by this number, so zero must not get through.
    if (m_nPositions < 1)
        RefuseContent(kClass, "\"num_hours\" is below 1");
    if (HasLogicProperty(properties, "enable_signs")) {
        m_bSigns = ReadBoolProperty(properties, "enable_signs", false);
        m_fSignFadeTime = static_cast<float>(GetObjectHost().ReadSetting("signs_set_fire_time"));
    }
    for (int32_t i = 0; i < layer.GetObjectCount(); ++i) {
        PlaceSDK::CPlaceObject& object = *layer.GetObject(i);
        // Property names count from 1 while the loop counts from 0: object 0 reads answer_1,
        // answer_alt_1 and start_1.
        const auto Property = [&](const char* pFormat, int32_t nDefault) {
            const Engine::CString name = Engine::CString::Format(pFormat, i + 1);
            return HasLogicProperty(properties, name.CStr()) ? LogicSDK::GetIntegerProperty(properties, name.CStr())
                                                             : nDefault;
        };
        CClockHand hand;
        hand.m_nAnswer = Property("answer_%i", -1);
        hand.m_nAlternative = Property("answer_alt_%i", -1);
        const int32_t nStart = Property("start_%i", 0);
        hand.m_pSprite = PlaceSDK::AsSpriteObject(object.GetInstance());
        // One position is a full turn divided by the count. With 12 positions, start 3 gives 3 *
        // 6.2832 / 12 = 1.5708, a quarter turn.
        hand.m_fAngle = static_cast<float>(nStart) * kClockTurn / static_cast<float>(m_nPositions);
        hand.m_nPosition = nStart;
        const PlaceSDK::CPlaceTransform& transform = object.GetTransform();
        const float fWidth = transform.size.x * transform.scale.x;
        hand.m_fGrabRadius = fWidth * 0.5f;
        const float fFrame = PlaceSDK::GetFrameWidth(*hand.m_pSprite, -1);
        // Scales the sprite to the width it has in the place: 200 wide there with a frame of 100
        // gives 2. A frame without width falls back to 1 instead of dividing by zero.
        hand.m_fDrawScale = fFrame > 0.0f ? fWidth / fFrame : 1.0f;
        // The outline is built once and never turned with the hand; Update rotates the pointer
        // back to meet it.
        hand.m_outline.BuildFromSpline(PlaceSDK::GetWorldRegion(object), 2.0f);
        m_hands.push_back(std::move(hand));
    }
    // JudgeRelease indexes hands 0 and 1 without a test when signs are on, so this check is what
    // makes that valid.
    if (m_bSigns && m_hands.size() < 2)
        RefuseContent(kClass, "signs need two hands");
}

void CQuestLogicObjectChapter2Clock::UpdateSigns()
{
    for (CClockHand& hand : m_hands) {
        // State 0 without a tween means that a fade is due. Raising the state when the tween ends
        // is what stops the fade from starting again in the next update.
        if (hand.m_dSignState == 0.0 && !hand.m_pSignTween)
            hand.m_pSignTween = StartTween(GetObjectHost().GetUiTweenGroup(), 0.0f, 1.0f, m_fSignFadeTime, 1.0, 1.0);
        if (PollTween(hand.m_pSignTween, hand.m_fSignAlpha))
            hand.m_dSignState += 1.0;
    }
}

void CQuestLogicObjectChapter2Clock::CheckSolved()
{
    if (!std::all_of(m_hands.begin(), m_hands.end(), [](const CClockHand& hand) { return hand.m_bCorrect; }))
        return;
    bool bSolved = true;
    // A sign still fading in holds completion back, so the player sees it in full first.
    if (m_bSigns && std::any_of(m_hands.begin(), m_hands.end(),
                                [](const CClockHand& hand) { return static_cast<bool>(hand.m_pSignTween); }))
        bSolved = false;
    // On the closing update there is no later frame to wait for, so the fade is ignored. Wrong
    // hands are not forgiven, because the test at the top has already returned for them.
    if (IsDoneOnExit() && IsExitUpdate())
        bSolved = true;
    PlaceSDK::CPlaceLayerInstance* pBg = GetPlaceFile()->GetLayer("bg");
    const float afTurns[2] = {1.5707964f, 3.1415927f};
    // The background's own hands appear as soon as the answers are right, even while a fade delays
    // completion. Repeated calls just write the same angles again. Only the first two hands have
    // such counterparts.
    for (int32_t i = 0; i < 2 && i < static_cast<int32_t>(m_hands.size()); ++i) {
        const Engine::CString name = Engine::CString::Format("hourhand_%i", i + 1);
        if (PlaceSDK::CPlaceObjectInstance* pHand = pBg->FindObject(name.CStr())) {
            pHand->GetObject().SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, false);
            // The two pictures take different offsets, a quarter turn and a half turn: a first
            // hand at 1.5708 is shown at 3.1416.
            pHand->GetObject().GetTransform().angle = m_hands[static_cast<size_t>(i)].m_fAngle + afTurns[i];
        }
    }
    if (bSolved)
        MarkCompleted();
}

void CQuestLogicObjectChapter2Clock::JudgeRelease(CClockHand& hand)
{
    if (m_bSigns) {
        CClockHand& first = m_hands[0];
        CClockHand& second = m_hands[1];
        // The second hand follows the answer set the first one took, and the other way round.
        const auto Follows = [](const CClockHand& leader, CClockHand& follower) {
            if (!leader.m_bCorrect || follower.m_bCorrect)
                return;
            // Say the leader has answers 3 and 9 and the follower 4 and 8. A leader resting on 9
            // makes 8 the only position accepted for the follower; on 3 it would be 4.
            const int32_t nWanted =
                leader.m_nPosition == leader.m_nAnswer ? follower.m_nAnswer : follower.m_nAlternative;
            if (follower.m_nPosition == nWanted)
                follower.m_bCorrect = true;
        };
        Follows(first, second);
        Follows(second, first);
    }
    // With signs, the first hand to come right fixes the answer set and closes this path, leaving
    // the other hand to the Follows rule above. Without signs the flag is not set here, and each
    // hand may take either of its answers.
    if (!hand.m_bCorrect && !m_bAnswerSetFixed &&
        (hand.m_nPosition == hand.m_nAnswer || hand.m_nPosition == hand.m_nAlternative)) {
        hand.m_bCorrect = true;
        if (m_bSigns)
            m_bAnswerSetFixed = true;
    }
    // A correct hand cannot be grabbed again, so this runs once for each hand that is released
    // correctly.
    if (m_bSigns && hand.m_bCorrect) {
        PlaceSDK::CPlaceLayerInstance* pSigns = GetPlaceFile()->GetLayer("@signs");
        // Signs are named after positions, so position 4 shows the object "4". A position at or
        // beyond the object count gets no sign and no fade.
        if (hand.m_nPosition < pSigns->GetLayer()->GetObjectCount()) {
            hand.m_pSign = pSigns->FindObject(Engine::CString::Format("%i", hand.m_nPosition).CStr());
            hand.m_dSignState = 0.0;
            PlayCheckedSound("chapter6/location_shrine/shrine_symbol_correct");
        }
    }
}

bool CQuestLogicObjectChapter2Clock::Update(double fTime, double fStep)
{
    CQuestLogicObject::Update(fTime, fStep);
    // Signs must advance before the completion test: a hand judged in the previous update gets its
    // fade tween here, and CheckSolved then sees it and waits.
    if (m_bSigns)
        UpdateSigns();
    if (IsBlockEnabled())
        CheckSolved();
    const Engine::Geometry::CVector2 pointer = GetPointer();
    const bool bHeld = IsButtonDown();
    const bool bPress = WasButtonPressed();
    const float dx = pointer.x - m_centre.x;
    const float dy = pointer.y - m_centre.y;
    const float fDistance = std::sqrt(dx * dx + dy * dy);
    if (!m_bDragging) {
        m_nActiveHand = -1;
        // Render draws the hands first to last, so searching from the end picks the one on top
        // where they overlap.
        for (int32_t i = static_cast<int32_t>(m_hands.size()) - 1; i >= 0; --i) {
            const CClockHand& hand = m_hands[static_cast<size_t>(i)];
            if (hand.m_bCorrect || fDistance >= hand.m_fGrabRadius)
                continue;
            // Turns the pointer back by the hand's angle to compare it with the unturned outline.
            // For a hand at a quarter turn and a pointer offset of (0, 10), the point tested is
            // the centre plus (10, 0).
            const float c = std::cos(-hand.m_fAngle);
            const float s = std::sin(-hand.m_fAngle);
            if (hand.m_outline.ContainsPoint(m_centre.x + dx * c - dy * s, m_centre.y + dx * s + dy * c)) {
                m_nActiveHand = i;
                break;
            }
        }
        if (m_nActiveHand >= 0) {
            GetObjectHost().RequestCursor(12);
            if (bPress) {
                PlayCheckedSound("chapter2/location_cabinet/cabinet_watch_hand_rotate");
                PlayCheckedSound("chapter6/location_shrine/shrine_arrow_rotate");
                m_bDragging = true;
                // Both angles start out equal, so the drag offset is zero and the hand does not
                // jump to the pointer when grabbed.
                m_fGrabAngle = m_fDragAngle = std::atan2(dy, dx);
            }
        }
        return false;
    }
    m_fDragAngle = std::atan2(dy, dx);
    const Engine::CRefPtr<Engine::Sound::CSampleBankFile> pGameBank = GetObjectHost().GetMusicSoundBank();
    const char* pTick = "chapter2_window_cabinet_watch_hourhand";
    // The sound is started again only after it has run out, which keeps it going for the whole
    // drag without overlapping itself.
    if (pGameBank && pGameBank->HasSample(pTick) && !pGameBank->IsFxPlaying(pTick))
        pGameBank->PlayFx(pTick);
    if (bHeld)
        return false;
    CClockHand& hand = m_hands[static_cast<size_t>(m_nActiveHand)];
    // atan2 jumps at half a turn, so the difference may be off by a full one: from 3.0 to -3.0
    // gives -6.0 for a real move of about 0.28. The angle handed over can thus lie outside one
    // turn.
    SnapToPosition(hand.m_fAngle + (m_fDragAngle - m_fGrabAngle), m_nPositions, hand.m_nPosition, hand.m_fAngle);
    // With the block disabled a hand can still be turned and snapped, but its position is not
    // judged.
    if (IsBlockEnabled())
        JudgeRelease(hand);
    m_bDragging = false;
    return false;
}

void CQuestLogicObjectChapter2Clock::UpdateOnExit(double fTime, double fStep)
{
    // The flag is on only around this one update, where CheckSolved reads it to skip the wait for
    // the signs.
    SetExitUpdate(true);
    Update(fTime, fStep);
    SetExitUpdate(false);
}

bool CQuestLogicObjectChapter2Clock::AddHints(int32_t nValue, CQuestHintList& list, bool bAdd)
{
    return !IsCompleted() && IsBlockEnabled() && AddFrameHints(nValue, list, bAdd);
}

void CQuestLogicObjectChapter2Clock::Render(float fAlpha, Engine::Graphics::CDrawContext& context)
{
    Engine::Graphics::CGraphics* pGraphics = context.m_pGraphics;
    const float fPrevious = Clamp01(pGraphics->GetGlobalAlpha());
    pGraphics->gSetBlendFunc(Engine::Graphics::BLEND_SRC_ALPHA, Engine::Graphics::BLEND_INV_SRC_ALPHA, 0);
    pGraphics->SetGlobalAlpha(Clamp01(fAlpha));
    // The flush comes before the clip is set, so that drawing queued earlier is not cut to this
    // puzzle's rectangle.
    context.Flush();
    const PlaceSDK::CPlaceObject& bg = GetPlaceFile()->GetLayer("bg")->GetObject("bg")->GetObject();
    const Engine::Geometry::CRect clip = PlaceSDK::ObjectScreenRect(bg.GetTransform());
    context.m_bClip = true;
    context.m_fClipX = std::round(clip.left);
    context.m_fClipY = std::round(clip.top);
    context.m_fClipWidth = clip.right - clip.left;
    context.m_fClipHeight = clip.bottom - clip.top;
    for (size_t i = 0; i < m_hands.size(); ++i) {
        const CClockHand& hand = m_hands[i];
        const bool bActive = static_cast<int32_t>(i) == m_nActiveHand;
        float fAngle = hand.m_fAngle;
        // The stored angle still holds the position from before the drag, so the offset is added
        // for display only.
        if (bActive && m_bDragging)
            fAngle += m_fDragAngle - m_fGrabAngle;
        const float fOpacity = bActive ? 0.7f : 1.0f;
        // Opacity becomes a byte: 0.7 * 255.5 = 178.85, cut to 178, and 1.0 gives 255. The byte
        // then goes into the top eight bits of the colour, above plain white.
        const uint32_t nAlpha = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(fOpacity * 255.5f), 0, 255));
        const auto* pSprite = static_cast<PlaceSDK::CPlaceSpriteInstance*>(hand.m_pSprite);
        if (pSprite->m_pSpriteInstance != nullptr)
            Engine::Graphics::DrawSpriteRotated(context, *pSprite->m_pSpriteInstance, m_centre, fAngle,
                                                hand.m_fDrawScale, hand.m_fDrawScale, (nAlpha << 24) | 0xFFFFFFu, 0x44);
    }
    // Signs are drawn after all the hands so that they lie on top, and a hand without a sign is
    // passed over.
    if (m_bSigns) {
        for (const CClockHand& hand : m_hands) {
            if (hand.m_pSign != nullptr)
                hand.m_pSign->Draw(context, 0.0f, 0.0f, false, hand.m_fSignAlpha);
        }
    }
    // Flushes while the clip is still on, so the hands and signs are cut to the background; only
    // then are the clip and the saved alpha put back.
    context.Flush();
    context.m_bClip = false;
    pGraphics->SetGlobalAlpha(fPrevious);
}
