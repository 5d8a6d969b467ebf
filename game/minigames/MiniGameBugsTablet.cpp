/*
 * Runs a puzzle in which bugs crawl along their paths, one way point at a time, whenever the
 * player presses the button that matches the direction of the next leg. Load pairs each bug with
 * its path and selection ring and collects the buttons. StepUpdate first moves the bugs and
 * handles arrivals, then checks for the win, hands on the selection and reads the mouse last. A
 * press goes through TryStep and StartMove to SetOut, which gives the bug a tween; Step follows
 * that tween until it is over. The game is won once every bug is home and the sparks and the end
 * sound are finished.
 */
#include "game/minigames/MiniGameBugsTablet.h"

#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/scene/Tween.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

using Engine::CRefPtr;
using Engine::CString;
using Engine::Geometry::CVector2;

namespace {

// The heading mixes single-precision right angles with double-precision half and whole turns; each keeps its own
// precision, so that the turns come out as the tablet's art expects them.
constexpr float kQuarterTurnF = 1.5707964f;
constexpr float kHalfTurnF = 3.1415927f;
constexpr float kWholeTurnF = 6.2831855f;
constexpr double kHalfTurn = 3.141592653589793;
constexpr double kWholeTurn = 6.283185307179586;

constexpr uint32_t kBugsTabletWhite = 0xFFFFFFFFu;
constexpr uint32_t kDrawNormal = 4;
constexpr uint32_t kDrawGlow = 516;

// Gives null both for a missing object and for one that is not a sprite, so callers need a single
// check.
PlaceSDK::CPlaceSpriteObject* BugsTabletSpriteOf(PlaceSDK::CPlaceObjectInstance* pObject)
{
    return pObject != nullptr ? Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pObject->GetObject()) : nullptr;
}

// The scale that shows the sprite's current frame at the object's placed size; false for an empty frame.
bool BugsTabletDisplayScale(const PlaceSDK::CPlaceObjectInstance& object, float& sx, float& sy)
{
    const float fFrameWidth = PlaceSDK::GetFrameWidth(object, -1);
    const float fFrameHeight = PlaceSDK::GetFrameHeight(object);
    // Guards the divisions below; sx and sy keep the caller's values in this case.
    if (fFrameWidth <= 0.0f || fFrameHeight <= 0.0f)
        return false;
    const PlaceSDK::CPlaceTransform& t = object.GetObject().GetTransform();
    // A placed width of 64 at scale 1.5 with a frame 48 wide gives 64 * 1.5 / 48 = 2.
    sx = t.size.x * t.scale.x / fFrameWidth;
    sy = t.size.y * t.scale.y / fFrameHeight;
    return true;
}

// -1, 0 or 1 for the difference of the floored coordinates.
float FlooredStepSign(float fFrom, float fTo)
{
    // Flooring hides differences within a pixel: from 100.2 to 100.9 gives 0, from 100.9 to 101.1
    // gives 1. A nearly straight leg therefore still has a clean direction.
    const float d = std::floor(fTo) - std::floor(fFrom);
    return d > 0.0f ? 1.0f : (d < 0.0f ? -1.0f : 0.0f);
}

}  // namespace

// --- A bug ---

CMiniGameBugsTablet::CBug::CBug(PlaceSDK::CPlaceObjectInstance& bug, PlaceSDK::CPlaceObjectInstance& path,
                                PlaceSDK::CPlaceObjectInstance& stroke)
    : m_pBugObject(&bug), m_pPathObject(&path), m_pStrokeObject(&stroke)
{
    // Only a spline object has a track, and a track needs a way point to stand on.
    const PlaceSDK::CPlaceObject& pathObject = path.GetObject();
    if (Engine::DynamicCast<PlaceSDK::CPlaceSplineObject>(&pathObject) != nullptr)
        m_track = PlaceSDK::GetWorldRegion(pathObject);
    // An object that is no spline leaves the track empty and ends here too. Later code reads a way
    // point without asking whether there is one.
    if (m_track.GetKeyCount() == 0)
        throw Engine::CException("CMiniGameBugsTablet::Load(...) : FAILED : Path '%s' has no key points",
                                 pathObject.GetName().CStr());

    m_position = PlaceSDK::ObjectCenter(bug.GetObject());
    // The origin stays as it is from here on; the distance crawled from it shifts the ring and its
    // click area.
    m_origin = m_position;
    m_start = m_position;
    m_target = m_position;
    m_fAngle = bug.GetObject().GetTransform().angle;
    m_fStartAngle = m_fAngle;

    m_strokeRect = PlaceSDK::ObjectScreenRect(stroke.GetObject().GetTransform());
}

// The index must be below the number of way points. The track's depth is dropped.
CVector2 CMiniGameBugsTablet::CBug::GetPoint(uint32_t nIndex) const
{
    const Engine::Geometry::CVector3& p = m_track.GetKeys()[nIndex].position;
    return {p.x, p.y};
}

Engine::Geometry::CRect CMiniGameBugsTablet::CBug::GetStrokeRect() const
{
    // The ring stands around the bug wherever it has crawled: a selection shown at the start would point at an
    // empty place, and a click there would be the only way to take the bug again.
    const CVector2 d = m_position - m_origin;
    return {m_strokeRect.left + d.x, m_strokeRect.top + d.y, m_strokeRect.right + d.x, m_strokeRect.bottom + d.y};
}

// SetOut raises the index at the start of a leg, so without the test for moving a bug would count
// as home while still crawling to its last point. With 4 way points it is home at index 3; a path
// of a single point is finished from the beginning.
bool CMiniGameBugsTablet::CBug::IsFinished() const { return !IsMoving() && m_nPointIndex + 1 >= GetPointCount(); }

void CMiniGameBugsTablet::CBug::SetSelected(bool bSelected)
{
    m_bSelected = bSelected;
    // Draw goes by this flag and not by m_bSelected, so the two have to change together.
    m_pStrokeObject->GetObject().SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, !bSelected);
}

// Needs a way point after the current one. Position and heading are frozen as the start of the
// blend, and from now on the index names the point the bug is heading for. The start is wherever
// the bug is, even between two points.
void CMiniGameBugsTablet::CBug::SetOut(const CRefPtr<Engine::CTweenFloatAccelDecel>& pTween)
{
    m_fStartAngle = m_fAngle;
    m_pMoveTween = pTween;
    m_start = m_position;
    ++m_nPointIndex;
}

void CMiniGameBugsTablet::CBug::Step()
{
    const CVector2 point = GetPoint(m_nPointIndex);
    // Rounds up to tenths: 12.31 becomes 12.4.
    m_target = {std::ceil(10.0f * point.x) / 10.0f, std::ceil(10.0f * point.y) / 10.0f};
    if (!m_pMoveTween)
        return;

    const float g = m_pMoveTween->GetValue();
    m_position = m_start + (m_target - m_start) * g;

    // The heading with y upwards.
    const CVector2 d{m_target.x - m_start.x, m_start.y - m_target.y};
    float a = 0.0f;
    // The first leg has no leg before it to compare with, so its heading is taken straight from
    // its direction.
    if (m_nPointIndex < 2) {
        a = std::atan2(d.y, d.x) + kQuarterTurnF;
    } else {
        const CVector2 before = GetPoint(m_nPointIndex - 2);
        // Positive when the path bends clockwise on the screen: coming from the left and going on
        // downwards gives a quarter turn.
        const float fTurn = SignedAngle(m_start - m_target, m_start - before);
        float& H = m_fStartAngle;
        // Brings a start heading near a whole turn back to around zero, with 0.1 as slack for
        // rounding: 6.25 becomes about -0.03. H is a reference, so the stored start heading
        // changes and the blend below uses it.
        if (H + 0.1 >= kWholeTurnF)
            H -= kWholeTurnF;
        if (H - 0.1 <= -kWholeTurnF)
            H += kWholeTurnF;
        // Up gives 0, right a quarter turn, left minus a quarter turn and down half a turn. The
        // cases below pick the equal angle that is reached by turning the way the path bends.
        a = SignedAngle(d, CVector2{0.0f, 1.0f});
        // Clockwise bends must raise the angle. From down (3.14) to left, a is -1.57 and becomes
        // 4.71, a quarter turn onwards and not three quarters back.
        if (fTurn > 0.0f) {
            if (H + 0.1 >= kQuarterTurnF && a < 0.0f)
                a = static_cast<float>(a + kWholeTurn);
            else if (H > kHalfTurnF && a >= 0.0f)
                a = static_cast<float>(a + kWholeTurn);
        } else {
            // The other bends must lower the angle, so down is taken as -3.14 at first: a bug
            // facing left at -1.57 then turns by a quarter.
            if (a + 0.1 > kHalfTurn)
                a = -a;
            // From down at -3.14 to right, 1.57 becomes -4.71. A bug facing left at 4.71 gets the
            // flipped -3.14 turned back to 3.14, again a quarter turn.
            if (H < kQuarterTurnF && a > 0.0f)
                a = static_cast<float>(a - kWholeTurn);
            else if (H > kHalfTurn && a < 0.0f)
                a = -a;
        }
    }
    // The sixth power makes the bug turn early in the leg: halfway, e is 1/64, so the new heading
    // is almost reached. At g = 1 the start heading has no share left.
    const float e = std::pow(1.0f - g, 6.0f);
    m_fAngle = (1.0f - e) * a + e * m_fStartAngle;

    // Dropped after the position and heading are taken, so the tween's final value still counts.
    if (IsFadeTweenOver(*m_pMoveTween))
        m_pMoveTween = nullptr;
}

void CMiniGameBugsTablet::CBug::Draw(Engine::Graphics::CDrawContext& context)
{
    if (PlaceSDK::CPlaceSpriteObject* pSprite = BugsTabletSpriteOf(m_pBugObject)) {
        // Comes before the scale is worked out, because that is measured on the current frame.
        pSprite->SetFrame(0);
        float sx = 1.0f;
        float sy = 1.0f;
        const Engine::Graphics::CSpriteInstance* pInstance = pSprite->GetSpriteInstance();
        if (pInstance != nullptr && BugsTabletDisplayScale(*m_pBugObject, sx, sy)) {
            Engine::Graphics::DrawSpriteRotated(context, *pInstance, m_position, m_fAngle, sx, sy, kBugsTabletWhite,
                                                kDrawNormal);
            // A bug at home glows.
            if (IsFinished())
                Engine::Graphics::DrawSpriteRotated(context, *pInstance, m_position, m_fAngle, sx, sy,
                                                    Engine::CColor::WhiteWithAlpha(0.5f), kDrawGlow);
        }
    }
    // Sends the bug off first so that its ring lies over it.
    context.Flush();
    PlaceSDK::CPlaceSpriteObject* pStroke = BugsTabletSpriteOf(m_pStrokeObject);
    if (pStroke == nullptr || pStroke->HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN))
        return;
    if (const Engine::Graphics::CSpriteInstance* pInstance = pStroke->GetSpriteInstance()) {
        const Engine::Geometry::CRect rc = PlaceSDK::ObjectScreenRect(pStroke->GetTransform());
        // The same shift as in GetStrokeRect, so the ring and its click area move together.
        const CVector2 d = m_position - m_origin;
        Engine::Graphics::DrawSpriteInt(context, *pInstance, static_cast<int32_t>(std::floor(rc.left + d.x + 0.5f)),
                                        static_cast<int32_t>(std::floor(rc.top + d.y + 0.5f)), kBugsTabletWhite,
                                        kDrawNormal);
    }
}

// --- A button ---

CMiniGameBugsTablet::CButton::CButton(PlaceSDK::CPlaceObjectInstance& object) : m_pObject(&object)
{
    SetFrame(0);
    const PlaceSDK::CPlaceObject& placed = object.GetObject();
    // Both properties are needed; with one missing the button keeps its initial direction. TryStep
    // compares for equality with -1, 0 or 1, so other values match no leg.
    if (placed.HasProperty("DirectionX") && placed.HasProperty("DirectionY")) {
        m_fDirectionX = static_cast<float>(placed.GetIntProperty("DirectionX"));
        m_fDirectionY = static_cast<float>(placed.GetIntProperty("DirectionY"));
    }
}

// The pressed mark keeps the hover handling in HandleInput from replacing frame 2 until the button
// is lifted.
void CMiniGameBugsTablet::CButton::Press()
{
    m_bPressed = true;
    SetFrame(2);
}

void CMiniGameBugsTablet::CButton::Lift()
{
    m_bPressed = false;
    SetFrame(0);
}

void CMiniGameBugsTablet::CButton::SetFrame(int32_t nFrame)
{
    if (PlaceSDK::CPlaceSpriteObject* pSprite = BugsTabletSpriteOf(m_pObject))
        pSprite->SetFrame(nFrame);
}

bool CMiniGameBugsTablet::CButton::Contains(const CVector2& point) const
{
    return Engine::RectContainsPointF(point, PlaceSDK::ObjectScreenRect(m_pObject->GetObject().GetTransform()));
}

void CMiniGameBugsTablet::CButton::Draw(Engine::Graphics::CDrawContext& context)
{
    PlaceSDK::CPlaceSpriteObject* pSprite = BugsTabletSpriteOf(m_pObject);
    if (pSprite == nullptr)
        return;
    float sx = 1.0f;
    float sy = 1.0f;
    if (const Engine::Graphics::CSpriteInstance* pInstance = pSprite->GetSpriteInstance())
        if (BugsTabletDisplayScale(*m_pObject, sx, sy))
            Engine::Graphics::DrawSpriteScaledCentered(context, *pInstance, PlaceSDK::ObjectCenter(*pSprite), sx, sy,
                                                       kBugsTabletWhite, kDrawNormal);
    context.Flush();
}

// --- The game ---

CMiniGameBugsTablet::CMiniGameBugsTablet(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}

// Releases the effect file, the buttons and the bugs while the base class part still exists.
CMiniGameBugsTablet::~CMiniGameBugsTablet()
{
    m_pEffectFile = nullptr;
    m_buttons.clear();
    m_bugs.clear();
}

void CMiniGameBugsTablet::Load()
{
    CMiniGame::Load();
    PlaceSDK::CPlaceFile& place = *GetPlace();
    PlaceSDK::CPlaceLayerInstance* pBugs = place.GetLayer("bugs");
    PlaceSDK::CPlaceLayerInstance* pStrokes = place.GetLayer("stroke");

    // One bug object and one path object per bug.
    const int32_t nBugs = pBugs->GetLayer()->GetObjectCount() / 2;
    for (int32_t i = 1; i <= nBugs; ++i) {
        PlaceSDK::CPlaceObjectInstance* pBug = pBugs->GetObject(CString::Format("bug%d", i).CStr());
        PlaceSDK::CPlaceObjectInstance* pPath = pBugs->GetObject(CString::Format("path%d", i).CStr());
        PlaceSDK::CPlaceObjectInstance* pStroke = pStrokes->GetObject(CString::Format("stroke%d", i).CStr());
        m_bugs.emplace_back(new CBug(*pBug, *pPath, *pStroke));
    }
    // The first bug starts selected; the other strokes keep the place's visibility.
    if (!m_bugs.empty())
        m_bugs.front()->SetSelected(true);

    PlaceSDK::CPlaceLayer& buttons = *place.GetLayer("buttons")->GetLayer();
    // Objects without an instance are passed over, as a button works on the instance.
    for (PlaceSDK::CPlaceObject* pObject : buttons.GetObjects())
        if (pObject->GetInstance() != nullptr)
            m_buttons.emplace_back(new CButton(*pObject->GetInstance()));

    PlaceSDK::CPlaceLayerInstance* pBg = place.GetLayer("bg");
    m_clipRect = PlaceSDK::ObjectScreenRect(pBg->GetObject("clip")->GetObject().GetTransform());
    m_pBgLayer = pBg->GetLayer();

    // The chapter is counted from 0 in the start data and from 1 in the names below: 0 leads to
    // "chapter1".
    const int32_t nChapter = GetStart().nChapter + 1;
    m_bEffectEnabled =
        GameApp()->GetGameSettings().GetInt(
            CString::Format("place_chapter%d_minigame_bugstablet_glim", nChapter).CStr()) != 0;
    m_pEffectFile = GetParticleSystem()->LoadFileRef(CString::Format("glim/chapter%i/minigame_bugs.glim", nChapter));

    GameApp()->RunLoadingJob(false, false, -1, 0.0);
}

void CMiniGameBugsTablet::StepUpdate(double fTime, double fStep)
{
    CMiniGame::StepUpdate(fTime, fStep);
    if (IsBusy())
        return;
    const CVector2 pointer = GetPointerInGame();
    if (IsWon())
        return;

    // Arrivals: the selected bug that reached home sparks and lets the selection go; the bugs after it wait.
    size_t nDone = 0;
    for (const CRefPtr<CBug>& pBug : m_bugs) {
        CBug& bug = *pBug;
        bug.Step();
        if (!bug.IsFinished())
            continue;
        // A bug that arrives after the player has selected another one is merely counted below,
        // without sparks or sound.
        if (bug.IsSelected()) {
            PlayBugEffect(bug.GetPosition(), fTime);
            bug.SetSelected(false);
            PlaySoundIfPresent(kEndSound, true);
            // Leaving the loop here keeps the count short, so the win cannot come in the step in
            // which the sparks and the sound begin. The bug is counted from the next step on,
            // being no longer selected.
            break;
        }
        ++nDone;
    }

    // The win waits for the sparks and the end sound.
    if (nDone == m_bugs.size() && (!m_pEffectFile || m_pEffectFile->GetEmitterCount() == 0) &&
        !IsSoundStillPlaying(kEndSound))
        OnComplete();

    // Without a selection the first bug with steps to go takes it.
    if (!HasSelection())
        for (const CRefPtr<CBug>& pBug : m_bugs)
            if (!pBug->IsFinished()) {
                // No other selection has to be cleared here, since there is none. The choice goes
                // by list order, and once all bugs are home nothing is selected.
                Select(*pBug);
                break;
            }

    HandleInput(pointer);
}

bool CMiniGameBugsTablet::HasSelection() const
{
    return std::any_of(m_bugs.begin(), m_bugs.end(), [](const CRefPtr<CBug>& p) { return p->IsSelected(); });
}

// Leaves the other bugs alone; a caller has to clear an existing selection first.
void CMiniGameBugsTablet::Select(CBug& bug)
{
    bug.SetSelected(true);
    PlaySoundIfPresent(kSelectSound, true);
}

void CMiniGameBugsTablet::HandleInput(const CVector2& pointer)
{
    if (IsButtonPressedInFrame(0)) {
        // Where a button lies over a ring, the click belongs to the button and the selection
        // stays.
        const bool bOnButton = std::any_of(m_buttons.begin(), m_buttons.end(),
                                           [&](const CRefPtr<CButton>& p) { return p->Contains(pointer); });
        for (const CRefPtr<CBug>& pBug : m_bugs) {
            CBug& bug = *pBug;
            // A bug that is crawling, home or already selected cannot be picked. The loop goes on
            // after a hit, so where rings overlap the last bug hit ends up selected.
            if (bug.IsMoving() || !Engine::RectContainsPointF(pointer, bug.GetStrokeRect()) || bOnButton ||
                bug.IsFinished() || bug.IsSelected())
                continue;
            for (const CRefPtr<CBug>& pOther : m_bugs)
                if (pOther.Get() != &bug)
                    pOther->SetSelected(false);
            Select(bug);
        }
        for (const CRefPtr<CBug>& pBug : m_bugs) {
            if (!pBug->IsSelected())
                continue;
            for (const CRefPtr<CButton>& pButton : m_buttons) {
                if (!pButton->Contains(pointer))
                    continue;
                pButton->Press();
                // A changed index means that a step has begun. Stopping then keeps overlapping
                // buttons from sending the bug two legs on with one press.
                const uint32_t nBefore = pBug->GetPointIndex();
                TryStep(*pBug, *pButton);
                if (pBug->GetPointIndex() != nBefore)
                    break;
            }
        }
    } else {
        // Without a new press, the free buttons show frame 1 under the pointer and frame 0
        // elsewhere; pressed ones keep their frame.
        for (const CRefPtr<CButton>& pButton : m_buttons)
            if (!pButton->IsPressed())
                pButton->SetFrame(pButton->Contains(pointer) ? 1 : 0);
    }

    // Lifts all buttons and not just the one under the pointer, which may have left the pressed
    // one before the release.
    if (IsButtonReleasedInFrame(0) && HasSelection())
        for (const CRefPtr<CButton>& pButton : m_buttons)
            pButton->Lift();
}

void CMiniGameBugsTablet::TryStep(CBug& bug, CButton& button)
{
    // On its way to the last way point a bug has no step after it: the press only shows.
    if (bug.GetPointIndex() + 1 >= bug.GetPointCount())
        return;
    // The leg is judged between way points, not from the bug's position. A press during a move is
    // accepted as well and is checked against the leg after the current one.
    const CVector2 p = bug.GetPoint(bug.GetPointIndex());
    const CVector2 q = bug.GetPoint(bug.GetPointIndex() + 1);
    // From (100.2, 50.7) to (180.4, 50.1) the signs are 1 and 0, so the button with direction (1,
    // 0) fits. Downwards is positive, and a wrong button changes nothing.
    if (button.GetDirectionX() == FlooredStepSign(p.x, q.x) && button.GetDirectionY() == FlooredStepSign(p.y, q.y))
        StartMove(bug);
}

// Needs a way point after the current one, which TryStep has checked. Both points are read before
// SetOut raises the index.
void CMiniGameBugsTablet::StartMove(CBug& bug)
{
    const CVector2 p = bug.GetPoint(bug.GetPointIndex());
    const CVector2 q = bug.GetPoint(bug.GetPointIndex() + 1);
    const float dx = std::floor(q.x) - std::floor(p.x);
    const float dy = std::floor(q.y) - std::floor(p.y);
    const float fDistance = std::sqrt(dx * dx + dy * dy);
    // Longer legs take longer: 30 across and 40 down make 50, which at speed 100 lasts 0.5. A leg
    // begun early still gets the time of its full length.
    const double fDuration = fDistance / GetFloatSetting("speed");
    bug.SetOut(CRefPtr<Engine::CTweenFloatAccelDecel>(new Engine::CTweenFloatAccelDecel(
        CRefPtr<Engine::CTweenNode>(GetTweenGroup().Get()), 0.0f, 1.0f, 0.0, fDuration, 0.0, 0.0)));
    PlaySoundIfPresent(kMoveSound, true);
}

void CMiniGameBugsTablet::PlayBugEffect(const CVector2& point, double fTime)
{
    // The file is loaded even when the setting is off, so both have to be checked.
    if (!m_bEffectEnabled || !m_pEffectFile)
        return;
    CRefPtr<Engine::CGlimEmitterInstance> pSpark =
        m_pEffectFile->CreateEmitter(kSparkEmitter, static_cast<float>(fTime));
    pSpark->m_fX = point.x;
    pSpark->m_fY = point.y;
    pSpark->m_fZ = 0.0f;
}

// Runs from minus to plus half a turn: from (1, 0) to (0, 1) is plus a quarter. The vectors come
// in by value, so normalizing them leaves the caller's untouched.
float CMiniGameBugsTablet::SignedAngle(CVector2 a, CVector2 b)
{
    a.Normalize();
    b.Normalize();
    return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
}

void CMiniGameBugsTablet::CloseDialogs()
{
    // Takes the emitter at index 0 each time, an index that is valid as long as the count is above
    // 0.
    if (m_pEffectFile)
        while (m_pEffectFile->GetEmitterCount() > 0)
            m_pEffectFile->RemoveEmitter(m_pEffectFile->GetEmitterAt(0).Get());
    CMiniGame::CloseDialogs();
}

void CMiniGameBugsTablet::Render()
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(GameApp());
    // Leaves before the clip is opened, so that BeginGameClip and EndGameClip stay paired.
    if (pGraphics == nullptr || !ScenePlace())
        return;
    Engine::Graphics::CDrawContext context(pGraphics);
    BeginGameClip(m_clipRect);
    if (m_pBgLayer != nullptr)
        ScenePlace()->RenderLayerTo(context, *m_pBgLayer, 0.0f, 0.0f, 1.0f);
    for (const CRefPtr<CBug>& pBug : m_bugs)
        pBug->Draw(context);
    for (const CRefPtr<CButton>& pButton : m_buttons)
        pButton->Draw(context);
    // Sends off what is queued before the sparks, which do not go through this context and would
    // otherwise end up underneath.
    context.Flush();
    // The sparks over the bugs; drawing them also tells which of them still show particles.
    if (m_pEffectFile)
        m_pEffectFile->RenderAll();
    EndGameClip();
}
