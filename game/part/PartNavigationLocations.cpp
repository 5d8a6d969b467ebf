// The location spaces (the fits of a location's place onto the screen and the trophy room's), the empty-space step
// of window locations, the location entry services (ambient sound, effect emitters, flights) and the location
// queries.

#include "engine/app/GameApplication.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "engine/core/Random.h"
#include "engine/core/ValueHelpers.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestExitButtonObject.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/PlaceSprFileList.h"

#include <algorithm>
#include <cmath>

using Engine::CRefPtr;
using Engine::CString;
using Engine::Geometry::CMatrix23;
using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;

namespace {

// Connector flag of a location block's input that moves the player there.
constexpr uint32_t kMoveToLocation = 0x80;

// Gives the properties of the block's master, or null for a location without a block. BlockBool
// and BlockHas turn that null into false, so callers may ask for a property without checking for a
// block first.
const PlaceSDK::CPlaceCustomProperties* BlockProperties(const CQuestLocationController& location)
{
    if (location.GetBlock() == nullptr)
        return nullptr;
    return &location.GetBlock()->GetMaster()->m_properties;
}

// An absent property reads as false, the same as one set to false; where that difference counts,
// ask BlockHas.
bool BlockBool(const CQuestLocationController& location, const char* pName)
{
    const PlaceSDK::CPlaceCustomProperties* pProperties = BlockProperties(location);
    return pProperties != nullptr && ReadBoolProperty(*pProperties, pName, false);
}

// Tests presence alone: a property that is there but set to false still answers true.
bool BlockHas(const CQuestLocationController& location, const char* pName)
{
    const PlaceSDK::CPlaceCustomProperties* pProperties = BlockProperties(location);
    return pProperties != nullptr && HasLogicProperty(*pProperties, pName);
}

// a·x + ... with the scale k about the point c landing on t.
CMatrix23 ScaleOnto(float k, const CVector2& c, const CVector2& t)
{
    CMatrix23 m;
    m.a = k;
    m.d = k;
    // Solves k * c + offset = t for the offset. With k = 2, c.x = 100 and t.x = 512 it is 312, and
    // 2 * 100 + 312 lands on 512 again.
    m.tx = t.x - k * c.x;
    m.ty = t.y - k * c.y;
    return m;
}

CVector2 RectCenter(const CRect& r) { return {(r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f}; }

// Whether the first aspect ratio is relatively taller than the second (exact, over the reduced fractions).
bool IsRelativelyTaller(int32_t nWidth, int32_t nHeight, int32_t nScreenWidth, int32_t nScreenHeight)
{
    // Comparing by cross-multiplication avoids rounding, so equal shapes count as not taller. A
    // 1024x768 place on a 1920x1080 screen reduces to 4/3 and 16/9: 4 * 9 = 36 is less than 16 * 3
    // = 48, so the place is taller. The direction of the test holds for positive heights.
    const Engine::CFraction a = Engine::ReduceFraction(nWidth, nHeight);
    const Engine::CFraction b = Engine::ReduceFraction(nScreenWidth, nScreenHeight);
    return static_cast<int64_t>(a.numerator) * b.denominator < static_cast<int64_t>(b.numerator) * a.denominator;
}

CRefPtr<Engine::CGlimEmitterInstance> CreateIn(const CRefPtr<Engine::CGlimParticleFile>& pFile,
                                               const CTweenGroup* pClock, const CString& name)
{
    if (!pFile)
        throw Engine::CException("Unable to find Glim emitter '%s'", name.CStr());
    // The emitter is handed the clock's present reading as its start time, or 0 when there is no
    // clock.
    const float fStart = pClock ? static_cast<float>(pClock->GetElapsed()) : 0.0f;
    return pFile->CreateEmitter(name, fStart);
}

}  // namespace

void CPartNavigation::ComputeWindowTransforms(CQuestLocationController* pLocation, bool bZoom, float /*fFactor*/,
                                              bool bOvershoot, float fProgress)
{
    // Without a place nothing is touched: the spaces, the frame's copy of the view and the trophy
    // room matrix all keep their earlier values.
    if (pLocation == nullptr || !pLocation->GetPlace())
        return;
    const bool bTouch = m_game.IsTouchInput();
    const int32_t nDevice =
        m_game.GetGameApplication() != nullptr ? m_game.GetGameApplication()->GetDeviceProfile() : 0;
    // Without touch input the device profile has no effect here, and a missing application counts
    // as profile 0, so neither case is treated as a small device.
    const bool bSmallDevice = bTouch && (nDevice == 1 || nDevice == 2);
    // Only an above-inventory window on a small screen zooms in about its centre as it opens.
    bool bCentredZoom = false;

    // The mini-game fit takes precedence over the above-inventory one when a block asks for both.
    // The mere presence of the "Upper" property selects the fit, and its value decides only the
    // vertical centre. IsShownLikeMiniGame makes the same choice and must be kept in step.
    bool bLikeMiniGame = BlockBool(*pLocation, "TransformLikeMiniGame");
    bool bUpper = false;
    if (BlockHas(*pLocation, "TransformLikeMiniGameUpper")) {
        bLikeMiniGame = true;
        bUpper = BlockBool(*pLocation, "TransformLikeMiniGameUpper");
    }
    const bool bAboveInventory = BlockBool(*pLocation, "TransformWindowAboveInventory");

    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    const float fW = static_cast<float>(W);
    const float fH = static_cast<float>(H);
    const int32_t invH = m_game.GetFrame().GetInventoryHeight();

    PlaceSDK::CPlaceFile& place = *pLocation->GetPlace();
    // GetLayer and GetObject are for what the place must have; the optional "rect" and "circle"
    // are looked up further down with FindObject, which may give null.
    PlaceSDK::CPlaceLayerInstance* pBg = place.GetLayer("bg");
    const PlaceSDK::CPlaceObject& workspace = pBg->GetObject("workspace")->GetObject();
    const Engine::Geometry::CIntRect size = PlaceSDK::PlaceObjectScaledSize(workspace);
    const int32_t ww = size.right;
    const int32_t wh = size.bottom;
    // A workspace without area would make every fit below divide by zero.
    if (ww <= 0 || wh <= 0)
        throw Engine::CException("Zero-size 'workspace' in place file '%s'", place.GetFileName().CStr());
    const Engine::Geometry::CIntRect wsRect = PlaceSDK::PlaceObjectScreenRect(workspace);
    const float left = static_cast<float>(wsRect.left);
    const float top = static_cast<float>(wsRect.top);

    // The scale makes the workspace cover the screen, with any excess cropped. A relatively taller
    // workspace is fitted to the width, another one to the height if it is no higher than the
    // screen, and a larger one keeps scale 1. On 1024x768, a 1366x768 workspace gets 1 and loses
    // its sides, and a 2048x1024 one also gets 1 and is cropped both ways.
    float s = 1.0f;
    if (IsRelativelyTaller(ww, wh, W, H))
        s = fW / static_cast<float>(ww);
    else if (H >= wh)
        s = fH / static_cast<float>(wh);
    // Half of the excess goes to each side: 1366 units at scale 1 on a 1024 wide screen give -171.
    // The offset is where the workspace's left edge lands, which is why base.tx also takes away
    // the scaled left edge.
    const float ox = -(static_cast<float>(ww) * s - fW) / 2.0f;
    const float oy = -(static_cast<float>(wh) * s - fH) / 2.0f;
    CMatrix23 base;
    base.a = s;
    base.d = s;
    base.tx = -s * left + ox;
    base.ty = -s * top + oy;
    CVector2 viewOffset{ox, oy};
    CVector2 viewScale{s, s};
    const CMatrix23 view = GetViewMatrix(m_game);
    // Under touch the fit is stored before the pan/zoom view is applied. In these products the
    // right-hand matrix acts first, so a place point goes through the fit and then through the
    // view.
    if (bTouch) {
        m_game.GetSpaces().SetTouchBase(base);
        base = CMatrix23::Multiply(view, base);
    }

    PlaceSDK::CPlaceObjectInstance* pRect = pBg->FindObject("rect");
    PlaceSDK::CPlaceObjectInstance* pCircle = pBg->FindObject("circle");
    CMatrix23 m = base;
    // Tells whether a branch below replaces the base fit. The base already contains the pan/zoom
    // view under touch, so the last branch clears the flag to keep the view from being applied
    // twice.
    bool bFitted = true;
    if (bLikeMiniGame) {
        const PlaceSDK::CPlaceObject& rect = pBg->GetObject("rect")->GetObject();
        const CVector2 c = RectCenter(PlaceSDK::ObjectScreenRect(rect.GetTransform()));
        // The window is centred on the screen, or on the part above the inventory: with a height
        // of 768 and an inventory of 168 the centre is at 384 or at 300.
        const CVector2 t{fW / 2.0f, bUpper ? static_cast<float>(H - invH) / 2.0f : fH / 2.0f};
        // Without touch the window keeps its own size, and the view offset and scale stay those of
        // the base fit.
        float k = 1.0f;
        if (bTouch) {
            const Engine::Geometry::CIntRect r = PlaceSDK::PlaceObjectScreenRect(rect);
            // The rectangle's height plus a margin in place units is scaled to the height above
            // the inventory. With profile 2, a height of 640, an inventory of 100 and a rectangle
            // of 500, that is 540 / 540 = 1. A height of zero falls back to 1.
            int32_t h = r.bottom - r.top;
            if (nDevice == 1)
                h += 20;
            else if (nDevice == 2)
                h += 40;
            k = h != 0 ? static_cast<float>(H - invH) / static_cast<float>(h) : 1.0f;
            viewOffset = {0.0f, (static_cast<float>(wh) * k - fH) / 2.0f};
            viewScale = {k, k};
        }
        m = ScaleOnto(k, c, t);
    } else if (bAboveInventory) {
        const CRect r = PlaceSDK::ObjectScreenRect(pBg->GetObject("rect")->GetObject().GetTransform());
        const CVector2 c = RectCenter(r);
        const float h = r.bottom - r.top;
        const bool bCanBeAbove = pLocation->CanBeAboveInventory();
        float A = 0.0f;
        CVector2 t{fW / 2.0f, static_cast<float>(H - invH) / 2.0f};
        if (bSmallDevice) {
            // On a small device a window that may cover the inventory gets the full screen height
            // and centre; another one is kept within the area above the panel.
            A = bCanBeAbove ? fH : static_cast<float>(H - invH);
            if (bCanBeAbove)
                t.y = fH / 2.0f;
            bCentredZoom = true;
        } else {
            // Elsewhere 30 units of the free height stay empty. A height of 768 and an inventory
            // of 168 leave 570, so a window 760 high is scaled by 0.75 and one 500 high stays at
            // 1.
            A = static_cast<float>(static_cast<int32_t>(static_cast<float>(H - invH) - 30.0f));
        }
        // A window is never enlarged.
        const float k = A < h ? A / h : 1.0f;
        m = ScaleOnto(k, c, t);
        viewScale = {k, k};
    } else if (bSmallDevice && pLocation->IsWindowLocation() && (pCircle != nullptr || pRect != nullptr)) {
        // Scale and horizontal offset are those of the base fit; this branch chooses only the
        // vertical offset anew.
        const float k = s;
        const float fLift = (static_cast<float>(wh) * s - fH) / 2.0f;
        viewOffset = {ox, pCircle != nullptr ? fLift : std::max(0.0f, fLift)};
        // Like the base fit, the workspace's top-left corner is the reference of the scale.
        m = CMatrix23{};
        m.a = k;
        m.d = k;
        m.tx = -k * left + viewOffset.x;
        m.ty = -k * top + viewOffset.y;
    } else {
        bFitted = false;
    }
    // The fits made by the branches are still without the pan/zoom view, so it is applied here,
    // and the stored touch base is replaced by the fit really used.
    if (bFitted && bTouch) {
        m_game.GetSpaces().SetTouchBase(m);
        m = CMatrix23::Multiply(view, m);
    }

    // The view maps place points to the screen and the window matrix is its inverse, so both must
    // be set from the same matrix, or clicks would land beside what is drawn.
    m_game.GetSpaces().SetView(m);
    m_game.GetSpaces().SetViewFit(viewOffset, viewScale);
    m_game.GetSpaces().SetWindow(CMatrix23::Invert(m));
    // Reads the six values by index starting at the member a, so it depends on CMatrix23 keeping
    // them next to each other and in this order.
    for (int32_t i = 0; i < 6; ++i)
        m_game.GetFrame().SetViewTransformValue(i, (&m.a)[i]);

    if (bZoom) {
        CMatrix23 zoom;
        const CVector2 p = bCentredZoom ? pLocation->GetFadeZoomCentred(zoom, fProgress, bOvershoot)
                                        : pLocation->GetFadeZoom(zoom, fProgress, bOvershoot);
        // The zoom acts on place coordinates, before the fit. It replaces the view, the window
        // matrix and the frame's copy set above, while the view offset and scale stay those of the
        // window at rest.
        CMatrix23 zoomed = CMatrix23::Multiply(m, zoom);
        if (bTouch && nDevice == 1 && !bLikeMiniGame && !bAboveInventory) {
            // Place points move up by half the inventory before the rest applies.
            CMatrix23 lift;
            // Only ty is set, so the rest of the matrix must start as the identity. The half is a
            // whole number: an inventory of 101 gives 50.
            lift.ty = -static_cast<float>(invH / 2);
            zoomed = CMatrix23::Multiply(zoomed, lift);
        }
        m_game.GetSpaces().SetView(zoomed);
        m_game.GetSpaces().SetWindow(CMatrix23::Invert(zoomed));
        for (int32_t i = 0; i < 6; ++i)
            m_game.GetFrame().SetViewTransformValue(i, (&zoomed.a)[i]);
        pLocation->SetZoomPoint(p.x, p.y);
        // The background grows about the same point as the window, but starts from the base fit,
        // not from the window's own fit.
        const CMatrix23 zoomedBg = CMatrix23::Multiply(base, GetWindowZoomMatrix(p.x, p.y, true));
        m_game.GetSpaces().SetZoomedBackground(zoomedBg, CMatrix23::Invert(zoomedBg));
    }
    ComputeTrophyRoomMatrix();
}

bool CPartNavigation::IsShownLikeMiniGame(const CQuestLocationController& location)
{
    // Mirrors the choice made in ComputeWindowTransforms, where the "Upper" property counts even
    // when set to false.
    return BlockBool(location, "TransformLikeMiniGame") || BlockHas(location, "TransformLikeMiniGameUpper");
}

CMatrix23 CPartNavigation::GetWindowZoomMatrix(float fCenterX, float fCenterY, bool bEaseOut) const
{
    // Without a running change the progress counts as complete. While one runs, its first tween
    // supplies the progress and so must exist.
    const float s = !m_game.GetTransition().IsRunning() ? 1.0f : m_game.GetTransition().GetTweens()[0]->GetValue();
    // The two curves run opposite ways. At progress 0, 0.5 and 1 the easing one gives 0, 0.75 and
    // 1, so the background ends enlarged; the other gives 1, 0.25 and 0, so it returns to its
    // normal size. With a setting of 0.2, halfway means a scale of 1.15 or 1.05.
    const float f = bEaseOut ? s * (2.0f - s) : (1.0f - s) * (1.0f - s);
    const float e = 1.0f + static_cast<float>(m_game.GetSetting("window_location_bacground_max_zoom")) * f;
    // Centre and target are the same point, which therefore stays where it is while everything
    // around it spreads out.
    return ScaleOnto(e, {fCenterX, fCenterY}, {fCenterX, fCenterY});
}

void CPartNavigation::ComputeTrophyRoomMatrix()
{
    // Without a trophy room place the matrix set earlier stays as it is.
    if (!m_game.GetResources().GetTrophyRoomPlace())
        return;
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    // The place starts at its origin and reaches as far as its farthest object.
    int32_t pw = 0;
    int32_t ph = 0;
    for (int32_t nLayer = 0; nLayer < m_game.GetResources().GetTrophyRoomPlace()->GetLayerCount(); ++nLayer)
        for (const PlaceSDK::CPlaceObject* pObject :
             m_game.GetResources().GetTrophyRoomPlace()->GetLayer(nLayer)->GetObjects()) {
            // Only the right and bottom edges count, so objects reaching left of or above the
            // origin add nothing to the size.
            const Engine::Geometry::CIntRect r = PlaceSDK::PlaceObjectScreenRect(*pObject);
            pw = std::max(pw, r.right);
            ph = std::max(ph, r.bottom);
        }
    // A place without area would divide by zero in the fraction and the scale.
    if (pw <= 0 || ph <= 0)
        throw Engine::CException("Zero-size trophy room place '%s'",
                                 m_game.GetResources().GetTrophyRoomPlace()->GetFileName().CStr());
    const float fW = static_cast<float>(W);
    const float fH = static_cast<float>(H);
    const float sy = fH / static_cast<float>(ph);
    // The height fits exactly, so ty stays 0. An 800x600 place on 1366x768 is relatively taller
    // and gets 1.7075 across and 1.28 down; a 1366x768 place on 1024x768 gets 1 both ways and is
    // shifted by -171 to centre it.
    const float sx = IsRelativelyTaller(pw, ph, W, H) ? fW / static_cast<float>(pw) : sy;
    CMatrix23 m;
    m.a = sx;
    m.d = sy;
    m.tx = -(sx * static_cast<float>(pw) - fW) / 2.0f;
    m_game.GetSpaces().SetTrophyRoom(m, CMatrix23::Invert(m));
}

void CPartNavigation::HandleEmptySpace(bool bClicked, CQuestLocationController* pLocation, bool bOverUi, bool bOverHud,
                                       const CVector2& locationPoint, const CRect& blockingRect,
                                       const CVector2& screenPoint, bool& bPress, bool& bAct,
                                       const CMatrix23& viewMatrix, double fGameTime, double fGameStep)
{
    // Each early return leaves bPress and bAct unchanged, so the caller goes on handling the
    // press. The test for a place must come before "bg" is looked up in it.
    if (pLocation == nullptr || m_game.GetEnvironment().IsAutoPlayActive() || bOverUi || bOverHud ||
        !pLocation->GetPlace() || !pLocation->ExitsOnEmptyClick())
        return;
    // A window without "bg", or with neither "circle" nor "rect", has no known outline: the step
    // then ends without an exit instead of throwing.
    PlaceSDK::CPlaceLayerInstance* pBg = pLocation->GetPlace()->FindLayer("bg");
    PlaceSDK::CPlaceObjectInstance* pRect = pBg != nullptr ? pBg->FindObject("rect") : nullptr;
    PlaceSDK::CPlaceObjectInstance* pCircle = pBg != nullptr ? pBg->FindObject("circle") : nullptr;
    const bool bTouch = m_game.IsTouchInput();
    // Letting go of a dragged item beside the window must not count as a click that leaves it.
    if (bTouch && m_game.GetWindows().GetInventory() && m_game.GetWindows().GetInventory()->IsItemDragged())
        return;
    // While the tutorial points at something in the window, a press beside it does not leave.
    if (m_game.GetEnvironment().AreAchievementsEnabled() && m_game.IsLive(m_game.GetWindows().GetTutorial().Get()) &&
        !m_game.GetWindows().GetTutorial()->IsFinished() && !m_game.GetWindows().GetTutorial()->IsIdle())
        return;
    // Under touch the automatic hint's tap is no press beside the window.
    if (bTouch && m_game.GetHints().IsAutoHintNow())
        return;
    // No exit while a location change runs.
    if (m_game.GetTransition().IsRunning() || Engine::RectContainsPointF(screenPoint, blockingRect))
        return;
    // A circle takes precedence over a rectangle and is tested in place coordinates, with half its
    // scaled width as the radius. The edge itself is outside: with a width of 400, a point 120
    // across and 160 down from the centre is exactly 200 away and leaves the window.
    if (pCircle != nullptr) {
        const PlaceSDK::CPlaceObject& circle = pCircle->GetObject();
        const CVector2 c = PlaceSDK::ObjectCenter(circle);
        const float dx = locationPoint.x - c.x;
        const float dy = locationPoint.y - c.y;
        const float r = static_cast<float>(PlaceSDK::PlaceObjectScaledSize(circle).right) / 2.0f;
        if (std::sqrt(dx * dx + dy * dy) < r)
            return;
    } else {
        if (pRect == nullptr)
            return;
        const CRect r = PlaceSDK::ObjectScreenRect(pRect->GetObject().GetTransform());
        // The rectangle is tested on the screen instead. Mapping two opposite corners is enough as
        // long as the view matrix moves and scales without rotating or mirroring.
        const CVector2 a = viewMatrix.TransformPoint({r.left, r.top});
        const CVector2 b = viewMatrix.TransformPoint({r.right, r.bottom});
        if (Engine::RectContainsPointF(screenPoint, {a.x, a.y, b.x, b.y}))
            return;
    }
    // The click is used up here, even if the back action finds something in its way and stays, so
    // both flags are cleared for the caller.
    if (bClicked) {
        m_game.GetFrameSteps().GoBack(true, fGameTime, fGameStep);
        bPress = false;
        bAct = false;
    } else if (m_game.GetTransition().GetBackButton() != nullptr) {
        m_game.GetTransition().GetBackButton()->OnHover(fGameTime, fGameStep);
    }
}

bool CPartNavigation::AreLocationsRelated(const CQuestLocationController* pA, const CQuestLocationController* pB)
{
    if (pA == nullptr || pB == nullptr)
        return false;
    // Only the direct parent counts; siblings and a grandparent are not related in this sense.
    return pA->GetParentLocation() == pB || pB->GetParentLocation() == pA;
}

void CPartNavigation::CollectCutsceneChain(CQuestLocationController* pLocation)
{
    // The starting location is added without asking whether it is a cutscene; only those that
    // follow must be. Locations left in the chain by an earlier call also end the walk.
    while (pLocation != nullptr) {
        // A cycle of cutscene locations ends where it closes.
        if (!m_game.GetTransition().AddToCutsceneChain(pLocation))
            return;
        CQuestLocationController* pNext = nullptr;
        if (pLocation->GetBlock() != nullptr) {
            LogicSDK::CLogicBlock* pBlock = pLocation->GetBlock()->GetMaster();
            // Both loops stop at the first match, so the order of lists and connectors decides
            // which cutscene follows. A connector to an ordinary location does not end the search.
            for (int32_t nList = 0; nList < pBlock->GetListCount() && pNext == nullptr; ++nList) {
                LogicSDK::CLogicConnectorList* pList = pBlock->GetList(nList);
                const int32_t nCount = LogicSDK::CLogicBlock::GetOutputConnectorCount(pList);
                for (int32_t i = 0; i < nCount && pNext == nullptr; ++i) {
                    LogicSDK::CLogicConnector* pConnector = LogicSDK::CLogicBlock::GetOutputConnector(pList, i);
                    // The flag is one bit among others: 0x81 passes and 0x01 does not. The target
                    // is checked as well because its block is read next.
                    if ((LogicSDK::CLogicBlock::GetConnectorFlags(pConnector) & kMoveToLocation) == 0 ||
                        pConnector->m_pTarget == nullptr)
                        continue;
                    CQuestLocationController* pTarget =
                        m_game.GetChapter().FindLocationByBlock(pConnector->m_pTarget->GetBlock()->GetMaster());
                    if (pTarget != nullptr && IsCutsceneLocation(pTarget))
                        pNext = pTarget;
                }
            }
        }
        pLocation = pNext;
    }
}

void CPartNavigation::PlayAmbient(CQuestLocationController* pLocation)
{
    // Without the chapter's bank no music is started or stopped.
    if (!m_game.GetResources().GetChapterBank())
        return;
    CString name;
    // BlockHas also proves that the properties exist, which makes the dereference on the next line
    // valid.
    if (pLocation != nullptr && BlockHas(*pLocation, "AmbientSound"))
        name = ReadStringProperty(*BlockProperties(*pLocation), "AmbientSound");
    // A missing property and an empty one both end up as null, which silences the channel.
    m_game.GetResources().GetChapterBank()->PlayMusic(name.IsEmpty() ? nullptr : name.CStr(), 1, -1.0);
}

void CPartNavigation::FitViewToRect(const CRect& rect, bool bAnimate)
{
    if (!m_game.IsTouchInput() || !m_game.GetWindows().GetPanZoomView())
        return;
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    // The content is set anew on every call, so a back buffer that changed its size is taken into
    // account before the rectangle is fitted.
    m_game.GetWindows().GetPanZoomView()->m_content = {0.0f, 0.0f, static_cast<float>(W), static_cast<float>(H)};
    m_game.GetWindows().GetPanZoomView()->FitRect(rect, bAnimate);
}

CRefPtr<Engine::CGlimEmitterInstance> CPartNavigation::CreateChapterObjectEmitter(const CString& name)
{
    // The five creators differ only in the effect file they use and share the UI tween clock. The
    // choice of file matters later: ResetCreatedEmitters reaches only the file behind
    // CreateEmitter.
    return CreateIn(m_game.GetResources().GetChapterObjectsEffects(), m_game.GetClocks().GetUiTweens(), name);
}

CRefPtr<Engine::CGlimEmitterInstance> CPartNavigation::CreateCommonObjectEmitter(const CString& name)
{
    return CreateIn(m_game.GetResources().GetObjectsEffects(), m_game.GetClocks().GetUiTweens(), name);
}

CRefPtr<Engine::CGlimEmitterInstance> CPartNavigation::CreateEmitter(const CString& name)
{
    return CreateIn(m_game.GetResources().GetCreatedEffects(), m_game.GetClocks().GetUiTweens(), name);
}

CRefPtr<Engine::CGlimEmitterInstance> CPartNavigation::CreateAbsEmitter(const CString& name)
{
    return CreateIn(m_game.GetResources().GetCreatedAbsEffects(), m_game.GetClocks().GetUiTweens(), name);
}

CRefPtr<Engine::CGlimEmitterInstance> CPartNavigation::CreateInventoryEmitter(const CString& name)
{
    return CreateIn(m_game.GetResources().GetCreatedInventoryEffects(), m_game.GetClocks().GetUiTweens(), name);
}

void CPartNavigation::ResetCreatedEmitters()
{
    if (!m_game.GetResources().GetCreatedEffects())
        return;
    // The emitters are switched off but not removed, so the count and the indices stay valid
    // during the walk.
    for (int32_t i = 0; i < m_game.GetResources().GetCreatedEffects()->GetEmitterCount(); ++i)
        m_game.GetResources().GetCreatedEffects()->GetEmitterAt(i)->m_nEmitting = 0;
}

bool CPartNavigation::IsFlightPending() const
{
    // Uses the same condition as FinishFlights, so it tells a caller whether landing has started
    // new flights and another round is needed.
    return std::any_of(m_game.GetChapter().GetQuestObjects().begin(), m_game.GetChapter().GetQuestObjects().end(),
                       [](const CQuestObject* pObject) { return pObject->IsFlying() || pObject->IsArrivalPending(); });
}

void CPartNavigation::FinishFlights(double fNow, double fStep)
{
    // The panel's own flights first, then every object still on its way; a landing fires the connectors that
    // waited for it, and those may start new flights, which the callers' rounds land in turn.
    if (m_game.GetWindows().GetInventory())
        m_game.GetWindows().GetInventory()->LandPendingParts(fNow, fStep);
    // Walks a copy, because the connectors fired by a landing may change the chapter's list, which
    // would invalidate an iterator into it.
    const std::vector<CQuestObject*> objects = m_game.GetChapter().GetQuestObjects();
    for (CQuestObject* pObject : objects) {
        // The state is read when the object's turn comes. If landing the second of three objects
        // sends off the first and the third, the third still lands in this pass and the first
        // waits for the next round.
        if (pObject->IsFlying() || pObject->IsArrivalPending())
            pObject->FinishFlight(false, fNow, fStep);
    }
}

bool CPartNavigation::PrepareLocationChange(bool bKeepSelection, double fNow, double fStep)
{
    // A move that keeps the selection ("DontClearInventorySelection") keeps it through every cancel of the change.
    m_game.GetTransition().SetMessageHeld(false);
    // The results of both cancels are ignored; the answer of this method depends only on the
    // dialogs checked at the end. All the clean-up is done even when that answer is false.
    m_game.GetLocationHost().CancelInteraction(true, true, !bKeepSelection, true);
    m_game.GetHintButton().ReleaseObjectEffects(m_game.GetCurrentLocation());
    m_game.GetLocationHost().CancelInteraction(true, true, !bKeepSelection, true);
    // Flights land before the dialogs are checked, since the connectors they fire may open one.
    FinishFlights(fNow, fStep);
    // Drops results the HUD dialogs still hold, so that a button chosen before the change is not
    // acted on after it.
    if (m_game.GetHud().GetHudDialog())
        m_game.GetHud().GetHudDialog()->ClearMenuResult();
    if (m_game.GetHud().GetMenuButtonDialog())
        m_game.GetHud().GetMenuButtonDialog()->ClearMenuButtonResult();
    // A press begun in the location left ends without its click: a HUD button held down lets go unpressed, and the
    // selected item's press starts over.
    auto* pDesktop = m_game.GetGameApplication() != nullptr
                         ? dynamic_cast<Engine::Controls::CDesktopManager*>(m_game.GetGameApplication()->GetDesktop())
                         : nullptr;
    // Only a capture held inside one of the two HUD dialogs is released; a control elsewhere keeps
    // its own. The desktop is null without an application or when it is of another type.
    if (pDesktop != nullptr && pDesktop->GetCapture() != nullptr) {
        for (const Engine::Controls::CBaseControl* pDialog :
             {static_cast<const Engine::Controls::CBaseControl*>(m_game.GetHud().GetHudDialog().Get()),
              static_cast<const Engine::Controls::CBaseControl*>(m_game.GetHud().GetMenuButtonDialog().Get())}) {
            if (pDialog != nullptr && pDesktop->GetCapture()->IsSelfOrDescendantOf(pDialog)) {
                // The loop must end here: another round would call through GetCapture() again
                // after the capture has been given up.
                pDesktop->SetCapture(nullptr, true);
                break;
            }
        }
    }
    if (m_game.GetWindows().GetInventory())
        m_game.GetWindows().GetInventory()->EndPress();
    // The books and a message stay on screen over the change, so it waits for them.
    return !(m_game.GetWindows().GetNotebook() && m_game.GetWindows().GetNotebook()->IsOpenRequested()) &&
           !m_game.GetDialogs().GetNotebook() && !m_game.GetDialogs().GetGuide() &&
           !m_game.GetDialogs().GetGuidePicture() && !m_game.IsLive(m_game.GetDialogs().GetCharacter().Get());
}

void CPartNavigation::OnLocationComplete(CQuestLocationController* pLocation)
{
    // The dialog, its pause and the sound are set off even for a null location; the checks below
    // concern only the map entry.
    m_game.GetDialogs().SetLocationCompletePending(true);
    m_game.GetDialogs().SetLocationCompleteDelay(m_game.GetSetting("location_complete_pause_before_go_to_map"));
    m_game.PlayInterfaceSound("location_complete");
    // Location 0 only holds the starting items; it has no place on the map.
    if (pLocation == nullptr || m_game.GetChapter().GetLocationIndex(pLocation) < 1 ||
        pLocation->GetMapMarker() == nullptr || !m_game.GetWindows().GetChapterMap())
        return;
    // The map entry is found by the address of the marker's place object, and a marker without an
    // entry is passed over.
    if (CChapterMapLocation* pEntry =
            m_game.GetWindows().GetChapterMap()->FindLocation(&pLocation->GetMapMarker()->GetObject()))
        pEntry->MarkComplete();
}

void CPartNavigation::CompleteDonePuzzles(double fNow, double fStep)
{
    for (CQuestLocationController* pLocation : m_game.GetChapter().GetLocations()) {
        // Holds its own reference, so the puzzle outlives the completion even if the location lets
        // go of it there.
        const CRefPtr<CQuestLogicObject> pPuzzle = pLocation->GetActiveLogicObject();
        if (pPuzzle && pPuzzle->IsCompleted())
            pLocation->CompleteLogicObject(fNow, fStep);
    }
}

void CPartNavigation::MarkCollectedHoObjects()
{
    CQuestLocationController* pLocation = m_game.GetCurrentLocation();
    // Outside a hidden-object scene with items, or while its list is not shown, no object is
    // marked.
    if (pLocation == nullptr || !pLocation->IsHiddenObjectSceneWithItems() ||
        !m_game.GetDialogSteps().IsHiddenObjectListShown(pLocation))
        return;
    // An object counts while it flies, or once it is active and hidden. The walk covers the whole
    // chapter's objects without asking where they belong, and it sets marks but takes none back.
    for (CQuestObject* pObject : m_game.GetChapter().GetQuestObjects())
        if (pObject->IsClassicHiddenObject() && (pObject->IsFlying() || (pObject->IsActive() && pObject->IsHidden())))
            pObject->SetFound(true);
}
