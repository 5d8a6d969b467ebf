// The gears and belts mini-game on its place: the gears and belts read from the layers, the player's presses, the
// gears' frames, the win test and the drawing. The graph the gears form is MiniGameGearsGraph.cpp's.

#include "game/minigames/MiniGameGears.h"

#include "engine/app/Input.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Color.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/minigames/MiniGameOutlines.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <cmath>

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kNormalDraw = 4;
constexpr uint32_t kGlowDraw = 516;
constexpr float kOutlineTolerance = 2.0f;

// The object as a sprite object when it is one.
PlaceSDK::CPlaceSpriteObject* GearsSpriteOf(PlaceSDK::CPlaceObject& object)
{
    // Objects of another kind give null here, and the drawing and frame code then skip the gear or
    // belt that got it.
    if (object.GetTypeId() != PlaceSDK::CPlaceObject::TYPE_SPRITE)
        return nullptr;
    return Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&object);
}

// The order left, top, right, bottom is relied on by index later: CGear::Draw takes the width as
// [2] - [0] and the height as [3] - [1].
void GearsCopyRect(const PlaceSDK::CPlaceObject& object, float (&afRect)[4])
{
    const Engine::Geometry::CIntRect rect = PlaceSDK::PlaceObjectScreenRect(object);
    afRect[0] = static_cast<float>(rect.left);
    afRect[1] = static_cast<float>(rect.top);
    afRect[2] = static_cast<float>(rect.right);
    afRect[3] = static_cast<float>(rect.bottom);
}

}  // namespace

CMiniGameGears::CMiniGameGears(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}

// Belts hold counted references to their gears while gears refer back weakly, so the belts are
// dropped first. m_pMainGear is a second reference to a gear of the list and goes before the list
// does.
CMiniGameGears::~CMiniGameGears()
{
    m_belts.clear();
    m_pMainGear = nullptr;
    m_gears.clear();
}

// The order matters: links are found by searching the finished gear list, and the walk from the
// main gear follows those links. Belts come last, since none is on a gear at the start and they
// have no part in that first walk.
void CMiniGameGears::Load()
{
    CMiniGame::Load();
    PlaceSDK::CPlaceFile& place = *ScenePlace();
    PlaceSDK::CPlaceLayerInstance* pGearLayer = place.GetLayer("objects");
    PlaceSDK::CPlaceLayerInstance* pBeltLayer = place.GetLayer("strapping");
    const PlaceSDK::CPlaceObjectInstance* pClip = place.GetLayer("bg")->GetObject("clip");
    const Engine::Geometry::CRect clip = PlaceSDK::ObjectScreenRect(pClip->GetObject().GetTransform());
    m_afClipRect[0] = clip.left;
    m_afClipRect[1] = clip.top;
    m_afClipRect[2] = clip.right;
    m_afClipRect[3] = clip.bottom;

    LoadGears(*pGearLayer);
    LoadLinks();
    // Without a main gear the walk is skipped, and the gears keep the speeds their properties gave
    // them. The null argument means that the walk starts here and came from no other gear.
    if (m_pMainGear) {
        m_pMainGear->MakeMain();
        m_pMainGear->DriveFromMain(true, nullptr);
    }
    if (PlaceSDK::CPlaceLayer* pLayer = pBeltLayer->GetLayer())
        for (PlaceSDK::CPlaceObject* pObject : pLayer->GetObjects()) {
            Engine::CRefPtr<CBelt> pBelt(new CBelt());
            // The layer's order becomes the belts' drawing order, until picking one up moves it to
            // the end.
            pBelt->BindObject(pObject->GetInstance(), GearsSpriteOf(*pObject));
            float afRect[4];
            GearsCopyRect(*pObject, afRect);
            pBelt->SetRect(afRect[0], afRect[1], afRect[2], afRect[3]);
            m_belts.push_back(pBelt);
        }
    GameApp()->RunLoadingJob(false, false, -1, 0.0);
}

void CMiniGameGears::LoadGears(PlaceSDK::CPlaceLayerInstance& layer)
{
    if (layer.GetLayer() == nullptr)
        return;
    for (PlaceSDK::CPlaceObject* pObject : layer.GetLayer()->GetObjects()) {
        Engine::CRefPtr<CGear> pGear(new CGear(this));
        pGear->LoadFrom(*pObject);
        // The property must be present and true. If several gears have it, the last in layer order
        // becomes the main gear.
        if (pObject->HasProperty("Main") && pObject->GetBoolProperty("Main"))
            m_pMainGear = pGear;
        // Counted by the property's presence alone, whatever its value. StepUpdate compares this
        // total with the number of gears that are right.
        if (pObject->HasProperty("RightDir"))
            ++m_nRequiredCount;
        m_gears.push_back(pGear);
    }
}

void CMiniGameGears::CGear::LoadFrom(PlaceSDK::CPlaceObject& object)
{
    m_pObject = object.GetInstance();
    m_pSpriteObject = GearsSpriteOf(object);
    GearsCopyRect(object, m_afRect);
    MiniGameHitOutline(m_outline, object, kOutlineTolerance);
    // The sign is flipped and 0 counts as 1: a "Dir" of 2 gives speed -2, and 0 gives -1. Without
    // the property the speed stays 0.
    if (object.HasProperty("Dir")) {
        const float fDir = object.GetFloatProperty("Dir");
        m_fSpeed = -(fDir == 0.0f ? 1.0f : fDir);
    }
    if (object.HasProperty("Enable"))
        m_bEnabled = object.GetBoolProperty("Enable");
    // Taken with its sign as it stands, unlike "Dir": a gear with "Dir" 1 starts at -1, which
    // matches a "RightDir" of -1 and not of 1.
    if (object.HasProperty("RightDir"))
        m_fRequiredSpeed = object.GetFloatProperty("RightDir");
}

// Runs after all gears are loaded, because a link may name a gear that comes later in the layer.
void CMiniGameGears::LoadLinks()
{
    for (const Engine::CRefPtr<CGear>& pGear : m_gears) {
        if (pGear->GetObject() == nullptr)
            continue;
        // Numbering must run from 0 without gaps: with "Link_0" and "Link_2" only the first is
        // read. The gear count bounds the search.
        for (size_t n = 0; n < m_gears.size(); ++n) {
            const Engine::CString name = Engine::CString::Format("Link_%d", static_cast<int32_t>(n));
            if (!pGear->GetObject()->GetObject().HasProperty(name.CStr()))
                break;
            const PlaceSDK::CPlaceObjectInstance* pTarget =
                PlaceSDK::GetObjectProperty(*pGear->GetObject(), PlaceFiles(), name.CStr());
            const Engine::CString& target = pTarget->GetObject().GetName();
            // The link is resolved by object name, and the first other gear with that name takes
            // it. A gear never links to itself, and a name no other gear has adds nothing.
            for (const Engine::CRefPtr<CGear>& pOther : m_gears)
                if (pOther != pGear && pOther->GetObject() != nullptr &&
                    pOther->GetObject()->GetObject().GetName().Equals(target)) {
                    pGear->Link(pOther.Get(), false);
                    pGear->AddMeshed(pOther.Get());
                    break;
                }
        }
    }
}

void CMiniGameGears::StepUpdate(double fTime, double fStep)
{
    CMiniGame::StepUpdate(fTime, fStep);
    // Until the game is fully faded in and not busy, nothing below runs: no presses, no turning
    // gears and no win.
    if (IsBusy() || GetFadeAlpha() < 1.0f)
        return;
    // After the win the belts no longer react, but UpdateGears below still runs, so the gears keep
    // turning.
    if (m_nPlay != PLAY_WON) {
        const Engine::Geometry::CVector2 cursor = GetPointerInGame();
        const bool bLeft = IsButtonPressedInFrame(0);
        const bool bRight = IsButtonPressedInFrame(1);
        // The state the step began in decides which presses count: the fixed state lasts this one step, and a press
        // that cancels a belt picks up nothing in the same step.
        const int32_t nBegin = m_nPlay;
        if (nBegin == PLAY_CARRYING || nBegin == PLAY_STRETCHING)
            UpdateDraggedBelt(cursor, bLeft, bRight);
        // The state is tested again because UpdateDraggedBelt may just have fixed or dropped the
        // belt.
        if (m_nPlay == PLAY_CARRYING && m_pDraggedBelt) {
            m_pDraggedBelt->CarryTo({cursor.x - m_grabOffset.x, cursor.y - m_grabOffset.y});
            if (bRight) {
                m_pDraggedBelt->Reset();
                m_nPlay = PLAY_IDLE;
            }
        }
        if (nBegin == PLAY_IDLE || nBegin == PLAY_FIXED)
            UpdateLooseBelts(cursor, bLeft, bRight);
    }
    const int32_t nRight = UpdateGears(fTime);
    // Tested after the presses, so a belt that completes the train wins in the same step. The
    // state changes before OnComplete, which is therefore called once. With no "RightDir" gear
    // both counts are 0, and the first step to get here wins.
    if (m_nPlay != PLAY_WON && nRight == m_nRequiredCount) {
        m_nPlay = PLAY_WON;
        OnComplete();
    }
}

void CMiniGameGears::UpdateDraggedBelt(const Engine::Geometry::CVector2& cursor, bool bLeft, bool bRight)
{
    const Engine::CRefPtr<CBelt> pBelt = m_pDraggedBelt;
    if (!pBelt) {
        m_nPlay = PLAY_IDLE;
        return;
    }
    // Set when a gear uses up the press, even if the belt cannot go on it. A press on a gear with
    // "Enable" false thus leaves the belt in hand instead of cancelling.
    bool bTaken = false;
    if (bLeft)
        for (const Engine::CRefPtr<CGear>& pGear : m_gears) {
            if (!pGear->GetOutline().ContainsPoint(cursor.x, cursor.y))
                continue;
            if (m_nPlay == PLAY_CARRYING) {
                bTaken = true;
                if (pGear->IsEnabled()) {
                    m_nPlay = PLAY_STRETCHING;
                    pBelt->StretchFrom(pGear->GetCenter());
                    pBelt->Attach(pGear.Get());
                    PlaySoundIfPresent(kBeltUseSound, false);
                }
                break;
            }
            // The second end cannot go on a gear in toothed contact with the first.
            const CGear* pFirst = pBelt->GetGear(0);
            // Goes on to the next gear instead of stopping, so another gear whose outline also
            // holds the cursor can still take the belt.
            if (pFirst != nullptr && pGear->IsMeshedWith(pFirst))
                continue;
            bTaken = true;
            const bool bOnBelt = pGear.Get() == pFirst || pGear.Get() == pBelt->GetGear(1);
            if (!pGear->IsEnabled() || bOnBelt)
                break;
            m_nPlay = PLAY_FIXED;
            // End B leaves the cursor and snaps to the gear's centre. Attach must come before
            // DriveMain, since the walk crosses the belt only once its gears are linked, and the
            // jam is judged last, from the speeds the walk leaves.
            pBelt->PullTo(pGear->GetCenter());
            pBelt->Attach(pGear.Get());
            m_pDraggedBelt = nullptr;
            DriveMain(true);
            UpdateJammed();
            PlaySoundIfPresent(kBeltUseSound, false);
            break;
        }
    // Also runs in the step that fixed the first end, so the belt reaches to the cursor at once.
    if (m_nPlay == PLAY_STRETCHING)
        pBelt->PullTo(cursor);
    // A left press that no gear took drops a carried belt but leaves a stretched one as it is; a
    // stretched belt is given up with the right button.
    if (!bTaken && ((bLeft && m_nPlay != PLAY_STRETCHING) || bRight)) {
        m_nPlay = PLAY_IDLE;
        TakeOff(*pBelt);
        m_pDraggedBelt = nullptr;
    }
}

// Both loops run from the end of the list, because the last belt drawn lies on top and should be
// found first.
void CMiniGameGears::UpdateLooseBelts(const Engine::Geometry::CVector2& cursor, bool bLeft, bool bRight)
{
    for (size_t i = m_belts.size(); i-- > 0;) {
        // Only a loose belt changes the cursor, though a stretched one can be clicked too.
        if (m_belts[i]->GetStretched() != 0 || !m_belts[i]->HitTest(cursor.x, cursor.y))
            continue;
        if (auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(GameApp()->GetDesktop()))
            pDesktop->SetCursorId(kGrabCursor);
        if (Engine::IGameGraphics* pGraphics = GameApp()->GetGameGraphics())
            pGraphics->SetCursor(kGrabCursor);
        break;
    }
    // The hover cursor is already set, but presses in this step are ignored; the next step accepts
    // them again.
    if (m_nPlay == PLAY_FIXED) {
        m_nPlay = PLAY_IDLE;
        return;
    }
    for (size_t i = m_belts.size(); i-- > 0;) {
        const Engine::CRefPtr<CBelt> pBelt = m_belts[i];
        if (!pBelt->HitTest(cursor.x, cursor.y))
            continue;
        if (pBelt->GetStretched() == 0) {
            // Without a left press the search goes on below this belt, so a right press passes
            // through a loose belt to a stretched one under it.
            if (!bLeft)
                continue;
            // m_pPickedBelt must be set before BringBeltToFront, which looks for it. That call
            // reorders m_belts, so the loop returns afterwards without going on.
            m_pPickedBelt = pBelt;
            m_pDraggedBelt = pBelt;
            BringBeltToFront();
            m_nPlay = PLAY_CARRYING;
            // Keeps the belt from jumping to the cursor: with its centre at (100, 50) and the
            // press at (104, 53) the offset is (4, 3), and a cursor at (204, 153) puts the centre
            // at (200, 150).
            m_grabOffset = {cursor.x - pBelt->GetCentre().x, cursor.y - pBelt->GetCentre().y};
            return;
        }
        if (!bLeft && !bRight)
            continue;
        TakeOff(*pBelt);
        return;
    }
}

// Power is switched off while the belt still links its gears, so the walk reaches those beyond it.
// Once the belt is off, the second walk powers only what the main gear still reaches. Detaching
// first would leave the far gears out of the switching-off walk.
void CMiniGameGears::TakeOff(CBelt& belt)
{
    belt.Loosen();
    DriveMain(false);
    belt.Reset();
    DriveMain(true);
    UpdateJammed();
}

void CMiniGameGears::DriveMain(bool bValue)
{
    // A place without a main gear has no train to drive; belts still go on and off.
    if (m_pMainGear)
        m_pMainGear->Drive(bValue);
}

int32_t CMiniGameGears::UpdateGears(double fTime)
{
    int32_t nRight = 0;
    for (const Engine::CRefPtr<CGear>& pGear : m_gears) {
        // Counted before the skips below, so a gear without a sprite still counts towards the win.
        if (pGear->IsRight())
            ++nRight;
        // A skipped gear keeps the frame it last showed, which is how a jammed or unpowered gear
        // stands still.
        if (pGear->IsMarkedJammed() || pGear->GetSpriteObject() == nullptr)
            continue;
        if (!pGear->IsPowered() && !pGear->IsMain() && !pGear->HasFixedPower())
            continue;
        const Engine::Graphics::CSpriteInstance* pInstance = pGear->GetSpriteObject()->GetSpriteInstance();
        if (pInstance == nullptr || pInstance->m_pSprite == nullptr)
            continue;
        const SprSDK::CAnimSpriteData& sprite = *pInstance->m_pSprite;
        // The speed scales the time and its sign sets the direction: at time 3 a speed of -2 asks
        // for the frame at -6. No phase is kept per gear, so a change of speed can make the frame
        // jump.
        const int32_t nFrame = Engine::Graphics::SprFile::CAnimSprite::GetFrameIndex(
            fTime * static_cast<double>(pGear->GetSpeed()), static_cast<int32_t>(sprite.m_Frames.size()),
            sprite.m_Animation);
        if (nFrame >= 0)
            pGear->GetSpriteObject()->SetFrame(nFrame);
    }
    return nRight;
}

// The mark goes to the whole list, including gears the main gear does not reach.
void CMiniGameGears::SetJammed(bool bJammed)
{
    for (const Engine::CRefPtr<CGear>& pGear : m_gears)
        pGear->MarkJammed(bJammed);
}

void CMiniGameGears::UpdateJammed()
{
    SetJammed(m_pMainGear && m_pMainGear->IsJammed());
}

void CMiniGameGears::BringBeltToFront()
{
    for (auto it = m_belts.begin(); it != m_belts.end(); ++it)
        if (*it == m_pPickedBelt) {
            // The copy is needed because erase destroys the list's entry. The return follows at
            // once, as the iterator is no longer valid.
            Engine::CRefPtr<CBelt> pBelt = *it;
            m_belts.erase(it);
            m_belts.push_back(pBelt);
            return;
        }
}

void CMiniGameGears::CloseDialogs()
{
    CMiniGame::CloseDialogs();
    m_belts.clear();
    m_gears.clear();
    // These hold references of their own, so clearing the list alone would keep a picked or
    // dragged belt alive.
    m_pPickedBelt = nullptr;
    m_pDraggedBelt = nullptr;
}

void CMiniGameGears::Render()
{
    RenderLayerByName("bg");
    Engine::Graphics::CDrawContext context(ScreenGraphics(GameApp()));
    context.m_bClip = true;
    context.m_fClipX = m_afClipRect[0];
    context.m_fClipY = m_afClipRect[1];
    // The context takes a size, not a far edge: left 100 and right 740 give a width of 640.
    context.m_fClipWidth = m_afClipRect[2] - m_afClipRect[0];
    context.m_fClipHeight = m_afClipRect[3] - m_afClipRect[1];
    // A stretched belt lies under the gears, a carried one over them.
    const bool bCarried = m_pDraggedBelt && m_nPlay != PLAY_STRETCHING;
    // The carried belt is left out here and drawn after the gears; a stretched one is drawn in
    // this loop like the rest.
    for (const Engine::CRefPtr<CBelt>& pBelt : m_belts)
        if (!bCarried || pBelt != m_pDraggedBelt)
            pBelt->Draw(context);
    for (const Engine::CRefPtr<CGear>& pGear : m_gears)
        pGear->Draw(context);
    // Flushed before the carried belt, so that sorting by texture cannot put it under the gears, and before the
    // cover, whose own drawing would drop what is still queued here.
    context.Flush();
    // No flush is needed before the cover, because CBelt::Draw ends with its own.
    if (bCarried)
        m_pDraggedBelt->Draw(context);
    RenderLayerByName("cover");
}

void CMiniGameGears::CGear::Draw(Engine::Graphics::CDrawContext& context) const
{
    if (m_pSpriteObject == nullptr)
        return;
    const Engine::Graphics::CSpriteInstance* pInstance = m_pSpriteObject->GetSpriteInstance();
    if (pInstance == nullptr)
        return;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    Engine::Graphics::SpriteFrameSize(-1, *pInstance, nWidth, nHeight);
    // Guards the divisions below against an empty frame.
    if (nWidth <= 0 || nHeight <= 0)
        return;
    // Fits the sprite to the object's rectangle: a rectangle 120 wide over a frame 60 wide gives a
    // scale of 2. The two axes are scaled separately.
    const float fScaleX = (m_afRect[2] - m_afRect[0]) / static_cast<float>(nWidth);
    const float fScaleY = (m_afRect[3] - m_afRect[1]) / static_cast<float>(nHeight);
    Engine::Graphics::DrawSpriteScaledCentered(context, *pInstance, GetCenter(), fScaleX, fScaleY, kOpaqueWhite,
                                               kNormalDraw);
    // The comparison is exact and includes the sign, so a gear at -1 with a required speed of 1
    // does not glow.
    if (m_fSpeed == m_fRequiredSpeed && m_bPowered)
        Engine::Graphics::DrawSpriteScaledCentered(context, *pInstance, GetCenter(), fScaleX, fScaleY,
                                                   Engine::CColor::WhiteWithAlpha(1.0f), kGlowDraw);
}

void CMiniGameGears::CBelt::Draw(Engine::Graphics::CDrawContext& context) const
{
    if (m_pSpriteObject == nullptr)
        return;
    // The state doubles as the frame number, and it is set before the instance is fetched and
    // measured.
    m_pSpriteObject->SetFrame(m_nStretched);
    const Engine::Graphics::CSpriteInstance* pInstance = m_pSpriteObject->GetSpriteInstance();
    if (pInstance == nullptr)
        return;
    if (m_nStretched != 0) {
        const float dx = m_endB.x - m_endA.x;
        const float dy = m_endB.y - m_endA.y;
        const int32_t nStripWidth = Engine::Graphics::SpriteFrameWidth(1, *pInstance);
        if (nStripWidth <= 0)
            return;
        // The strip is centred between the ends, turned along them and scaled in length only. Ends
        // (100, 100) and (160, 180) give the middle (130, 140), a length of 100 and, for a strip
        // 50 wide, a scale of 2. Ends at the same point give length 0 and so scale 0.
        const Engine::Geometry::CVector2 middle{(m_endA.x + m_endB.x) * 0.5f, (m_endA.y + m_endB.y) * 0.5f};
        Engine::Graphics::DrawSpriteRotated(context, *pInstance, middle, std::atan2(dy, dx),
                                            std::sqrt(dx * dx + dy * dy) / static_cast<float>(nStripWidth), 1.0f,
                                            kOpaqueWhite, kNormalDraw);
    } else {
        Engine::Graphics::DrawSpriteRotated(context, *pInstance, m_centre, 0.0f, 1.0f, 1.0f, kOpaqueWhite,
                                            kNormalDraw);
    }
    // Each belt is flushed by itself, so sorting by texture cannot change which of two overlapping
    // belts lies on top.
    context.Flush();
}
