/*
 * Runs a chapter's map screen: locations light up under the pointer, one can be taken by a click
 * or by automatic play, and the map then fades out. Update advances the clocks, finds the hovered
 * location and moves the highlights; OnClick turns the hovered number into the taken one and
 * starts the closing fade. Render draws from that state and also feeds it, because the name plate
 * rectangles it stores are what the next Update tests the pointer against. Locations, highlights,
 * rise and fall flags and plate rectangles are parallel arrays sharing one index, which is also
 * the object's index in the place layers.
 */
#include "game/dialogs/ChapterMap.h"

#include "engine/app/GameApplication.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/values/GameSettings.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/dialogs/ChapterDialogHost.h"
#include "game/dialogs/screens/ScenePlayer.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

using Engine::CString;
using Engine::Geometry::CIntRect;

namespace {

constexpr int32_t kHandCursor = 12;

int32_t RoundHalfUp(float v) { return static_cast<int32_t>(std::floor(v + 0.5f)); }

// The pop-in's overshoot: 0 at the end, past -1 and back on its way.
float PopCurve(float u) { return 2.70158f * u * u * u - 1.70158f * u * u; }

// Right and bottom edges lie outside, so an empty rectangle contains no point. Locations without a
// name plate rely on this to stay unhoverable by plate.
bool Inside(const CIntRect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

PlaceSDK::CPlaceLayer& LayerOf(PlaceSDK::CPlaceFile& place, const char* pName)
{
    return *place.GetLayer(pName)->GetLayer();
}

}  // namespace

// The sizes that depend on the device: desktop, or touch on class 1, 2, 3 or 4, or another class.
struct CChapterMap::SSizes {
    // These defaults are the desktop values; GetSizes overwrites some of them for touch, and a
    // field a branch leaves alone keeps the number given here.
    int32_t nTitleMargin = 100;
    int32_t nTitleLift = 6;
    int32_t nMargin = 75;
    int32_t nMinWidth = 170;
    Engine::Geometry::CPoint name{-12, 6};
    Engine::Geometry::CPoint count{-10, 0};
    Engine::Geometry::CPoint stamp{-7, -4};
};

CChapterMapLocation::CChapterMapLocation(PlaceSDK::CPlaceObject* pObject, int32_t nGameLocation)
    : m_pObject(pObject), m_nGameLocation(nGameLocation)
{
    // The rectangle and the outline are taken once, at construction, and later hit tests use them
    // unchanged.
    m_rcArea = PlaceSDK::PlaceObjectScreenRect(*pObject);
    // A mask without keys gives no outline to build; the rectangle alone then decides the hit.
    if (pObject->GetMask() != nullptr && pObject->GetMask()->GetKeyCount() > 0) {
        m_polygon.BuildFromSpline(PlaceSDK::GetWorldRegion(*pObject), 2.0f);
        m_bHasPolygon = true;
    }
}

CChapterMapLocation::~CChapterMapLocation() = default;

bool CChapterMapLocation::IsInArea(int32_t x, int32_t y) const
{
    // The cheap rectangle test comes first and also bounds the outline: a point outside the
    // rectangle misses whatever the polygon says.
    if (!Inside(m_rcArea, x, y))
        return false;
    return !m_bHasPolygon || m_polygon.ContainsPoint(static_cast<float>(x), static_cast<float>(y));
}

float CChapterMapLocation::GetAppearProgress() const
{
    if (!m_pAppear || m_pAppear->HasRun())
        return 1.0f;
    return static_cast<float>(m_pAppear->GetProgress());
}

CChapterMap::CChapterMap(IChapterDialogHost* pHost, PlaceSDK::CPlaceFile* pPlace)
    : m_pTweens(new CTweenGroup(false, 0.0)), m_pHost(pHost), m_pPlace(pPlace)
{
    m_pScenePlayer = Engine::CRefPtr<CScenePlayer>(new CScenePlayer());
    // Leaving here keeps the parallel arrays empty, so the loops over locations in Update and
    // Render simply do nothing.
    if (pPlace == nullptr || pPlace->FindLayer("locations") == nullptr)
        return;
    const PlaceSDK::CPlaceLayer& locations = LayerOf(*pPlace, "locations");
    // The draw walks the names and pictures by the location's index: both layers must match it.
    const int32_t nCount = locations.GetObjectCount();
    for (const char* pLayer : {"names", "locations_pic"})
        if (LayerOf(*pPlace, pLayer).GetObjectCount() != nCount)
            throw Engine::CException("CChapterMap::CChapterMap(...) : FAILED : Map place '%s' does not fit its locations",
                                     pPlace->GetFileName().CStr());
    // GetSetting throws without a host, so a map that has locations cannot be built without one.
    const float fMinScale = GetSetting("map_location_min_scale");
    for (int32_t i = 0; i < nCount; ++i) {
        PlaceSDK::CPlaceObject* pObject = locations.GetObject(i);
        // The link to the game's location is made by object identity, not by name: the first
        // location whose marker was made from this very place object wins, and -1 stays when none
        // was.
        int32_t nGameLocation = -1;
        if (m_pHost != nullptr)
            for (int32_t n = 0; n < m_pHost->GetLocationCount(); ++n) {
                const PlaceSDK::CPlaceObjectInstance* pMarker = m_pHost->GetLocationMapMarker(n);
                if (pMarker != nullptr && &pMarker->GetObject() == pObject) {
                    nGameLocation = n;
                    break;
                }
            }
        m_locations.emplace_back(new CChapterMapLocation(pObject, nGameLocation));
        m_highlights.push_back(fMinScale);
    }
    // These arrays are indexed with the location's index without a bounds check, so their lengths
    // must always equal that of m_locations.
    m_rising.assign(m_locations.size(), false);
    m_falling.assign(m_locations.size(), false);
    m_nameRects.assign(m_locations.size(), CIntRect{});
}

CChapterMap::~CChapterMap() = default;

bool CChapterMap::IsTouch() const
{
    const Engine::CGameApplication* pApp = m_pHost != nullptr ? m_pHost->GetGameApplication() : nullptr;
    return pApp != nullptr && pApp->IsTouchInputEnabled();
}

bool CChapterMap::IsAutoPlay() const { return m_pHost != nullptr && m_pHost->IsAutoPlayActive(); }

float CChapterMap::GetSetting(const char* pName) const
{
    if (m_pHost == nullptr)
        throw Engine::CException("Can't find setting named '%s'", pName);
    return static_cast<float>(m_pHost->GetSetting(pName));
}

const CString& CChapterMap::GetText(const CString& id) const
{
    Engine::CGameApplication* pApp = m_pHost != nullptr ? m_pHost->GetGameApplication() : nullptr;
    // With no application there is no locale manager to ask, so the call throws rather than
    // returning an empty text.
    if (pApp == nullptr)
        throw Engine::CException("Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for '%s'",
                                 id.CStr());
    return pApp->GetLocaleManager().FindString(id);
}

// The last automatic selection is kept on purpose of continuity: the next automatic pick goes on
// after it instead of starting over at the current location.
void CChapterMap::ResetHighlights()
{
    m_bClicked = false;
    m_bAutoSelected = false;
    m_pScenePlayer->RemoveRunningScenes();
    // Exactly 0 matters, since Update starts a rise only from a highlight equal to 0.0f.
    std::fill(m_highlights.begin(), m_highlights.end(), 0.0f);
    m_rising.assign(m_locations.size(), false);
    m_falling.assign(m_locations.size(), false);
}

float CChapterMap::GetFadeTime() const { return IsAutoPlay() ? 0.1f : GetSetting("map_fade_time"); }

void CChapterMap::StartFadeIn(Engine::CRefPtr<Engine::CTweenNode> pGroup)
{
    const double dTime = GetFadeTime();
    // With touch input the fade waits as long as it lasts: for a fade time of 0.5 it starts at 0.5
    // and ends at 1.0 on the group's clock.
    m_pFade = Engine::CRefPtr<Engine::CTweenFloatBase>(
        new Engine::CTweenFloatAccelDecel(pGroup, 0.0f, 1.0f, IsTouch() ? dTime : 0.0, dTime, 0.0, 0.0));
    // One less than the current location, because NextActive starts looking one past its argument:
    // for current location 2 this stores 1, and location 2 itself is the first candidate.
    m_nCurrentIndex = m_pHost != nullptr ? m_pHost->GetCurrentLocationIndex() - 1 : -1;
}

// A new tween replaces one that is still running. The pending flag lets Update play the sound and
// the scene once when the delay is over; the scene number is the game's location number, not
// nIndex.
void CChapterMap::StartAppear(int32_t nIndex, Engine::CRefPtr<Engine::CTweenNode> pGroup, double dDuration,
                              double dDelay)
{
    CChapterMapLocation& location = *m_locations.at(static_cast<size_t>(nIndex));
    location.m_pAppear =
        Engine::CRefPtr<Engine::CTweenFloatBase>(new Engine::CTweenFloatAccelDecel(pGroup, 0.0f, 1.0f, dDelay,
                                                                                   dDuration, 0.0, 0.0));
    location.m_bAppearPending = true;
    location.m_nAppearIndex = location.m_nGameLocation;
}

CChapterMapLocation* CChapterMap::FindLocation(const PlaceSDK::CPlaceObject* pObject) const
{
    for (const Engine::CRefPtr<CChapterMapLocation>& pLocation : m_locations)
        if (pLocation->m_pObject == pObject)
            return pLocation.Get();
    return nullptr;
}

// Tries nCount positions, ending with nAfter itself, so a sole active location is found again.
// With 3 locations and nAfter 2 the order is 0, 1, 2. The second modulo lifts negative remainders:
// nAfter -5 gives -4 % 3 = -1, then 2. With no locations the loop is not entered and nothing is
// divided by zero.
int32_t CChapterMap::NextActive(int32_t nAfter) const
{
    const auto nCount = static_cast<int32_t>(m_locations.size());
    for (int32_t n = 1; n <= nCount; ++n) {
        const int32_t i = ((nAfter + n) % nCount + nCount) % nCount;
        if (m_locations[static_cast<size_t>(i)]->m_bActive)
            return i;
    }
    return -1;
}

void CChapterMap::Update(int32_t x, int32_t y, bool bFreeze, double fTime, double fStep)
{
    // Just the step is zeroed; fTime passes on unchanged, and hovering and clicks are still worked
    // out while frozen.
    if (bFreeze)
        fStep = 0.0;
    // The fade started by OnClick lives in this group, so it must advance before the fade is
    // tested below. Pop-ins and the fade-in run on the group their caller handed in.
    m_pTweens->Advance(fTime, fStep);
    bool bReturnInventoryObject = false;
    m_pScenePlayer->Update(true, nullptr, bReturnInventoryObject, fTime, fStep);
    // The flag is not cleared by ResetHighlights, so the "main" scene is started once in the life
    // of the map object.
    if (!m_bMainStarted && m_pPlace) {
        m_bMainStarted = true;
        m_pScenePlayer->PlayScene("main", *m_pPlace, false, false, 0.0, {}, fTime);
    }
    for (const Engine::CRefPtr<CChapterMapLocation>& pLocation : m_locations) {
        CChapterMapLocation& location = *pLocation;
        if (!location.m_pAppear)
            continue;
        // Under way once its clock is past the start (a pop-in of no length has no progress of its own).
        if (location.m_pAppear->HasStarted() && location.m_bAppearPending) {
            // Cleared before the sound and scene so that they play once. This step has to precede
            // the release of the tween below, because a pop-in without length can start and finish
            // within one Update.
            location.m_bAppearPending = false;
            m_pHost->PlayInterfaceSound("new_location");
            const CString scene = CString::Format("location%i", location.m_nAppearIndex);
            // The scene is optional: a place that lacks this sub-scene gets the sound and the
            // pop-in without it.
            if (m_pPlace && m_pPlace->GetScene() != nullptr &&
                PlaceSDK::FindSubScene(*m_pPlace->GetScene(), scene.CStr()))
                m_pScenePlayer->PlayScene(scene, *m_pPlace, false, false, 0.0, {}, fTime);
        }
        // Releasing the tween is what ends the pop-in: GetAppearProgress then gives 1 and
        // IsAppearing turns false.
        if (location.m_pAppear->HasRun())
            location.m_pAppear = nullptr;
    }
    // Once a location is taken, hovering and highlights stand still and the map only waits for its
    // fade. It counts as closed when the fade has run out, so Update must go on being called until
    // then.
    if (m_bClicked) {
        if (!m_pFade || m_pFade->HasRun()) {
            m_bClosed = true;
            m_pFade = nullptr;
        }
        return;
    }
    // Render takes a missing fade as full opacity, which is the value the fade-in ends on.
    if (m_pFade && m_pFade->HasRun())
        m_pFade = nullptr;

    int32_t nPick = -1;
    // The pick is chosen here but carried out after the loop, since the loop works out m_nHovered
    // anew and would overwrite it.
    if (IsAutoPlay() && !m_bAutoSelected)
        nPick = NextActive(m_nAutoSelection >= 0 ? m_nAutoSelection : m_nCurrentIndex);

    const float fFadeTime = GetSetting("map_location_fade_time");
    GetSetting("map_location_highlight_fade_time");
    GetSetting("map_location_click_fade_time");
    const bool bTouch = IsTouch();
    // With touch input the name plates take a finger as tall as the plate sprite.
    int32_t nStretch = 0;
    if (bTouch && !m_nameRects.empty()) {
        const CIntRect& first = m_nameRects.front();
        // A sprite 60 high over a plate 40 high adds (60 - 40) / 2 = 10 above and 10 below. The
        // lower limit of 0 keeps a plate taller than the sprite from shrinking.
        nStretch = std::max(0, (GetSpriteHeight("location_name") - (first.bottom - first.top)) / 2);
    }
    const Engine::CRefPtr<CQuestTutorial> pTutorial = m_pHost != nullptr ? m_pHost->GetTutorial() : nullptr;
    const int32_t nTutorialLocation = pTutorial ? pTutorial->GetStepMapLocation() : -1;
    m_nHovered = -1;
    for (size_t n = 0; n < m_locations.size(); ++n) {
        CChapterMapLocation& location = *m_locations[n];
        const auto i = static_cast<int32_t>(n);
        const bool bMayHover = !pTutorial || pTutorial->CanClickMapLocation(i);
        // The hint anchor is set again in each Update while the tutorial step points at this
        // location, so it follows a changed view matrix.
        if (nTutorialLocation == i) {
            const Engine::Geometry::CPoint anchor = GetLocationScreenPos(i);
            m_pHost->SetHintAnchor(anchor.x, anchor.y);
        }
        // The plate is the one from the last Render; before the first one it is empty. Stretching
        // changes the height alone, so an empty rectangle keeps zero width and still contains no
        // point.
        CIntRect name = m_nameRects[n];
        name.top -= nStretch;
        name.bottom += nStretch;
        const bool bHovered = location.m_bActive && bMayHover && (location.IsInArea(x, y) || Inside(name, x, y));
        // The loop does not stop at a hit, so where locations overlap the one with the highest
        // index is hovered.
        if (bHovered)
            m_nHovered = i + 1;
        float& fHighlight = m_highlights[n];
        // A rise starts only at exactly 0 and a fall only at exactly 1, and either runs to its end
        // even if the pointer has moved on. A short touch of the pointer thus gives a whole rise
        // followed by a whole fall, with one sound.
        if (fHighlight == 0.0f && bHovered && !m_rising[n] && !m_falling[n]) {
            m_pHost->PlayInterfaceSound("location_target");
            m_rising[n] = true;
        }
        if (fHighlight == 1.0f && !m_rising[n] && !m_falling[n] && !bHovered)
            m_falling[n] = true;
        // With a fade time of 0.2 and a step of 0.05 the highlight moves by 0.25 per Update and
        // needs about four of them.
        const float fDelta = static_cast<float>(fStep) / fFadeTime;
        if (m_rising[n]) {
            fHighlight += fDelta;
            // Setting exactly 1 is needed, because the fall is triggered by a comparison with 1.0f
            // that an overshot value would miss.
            if (fHighlight >= 1.0f) {
                fHighlight = 1.0f;
                m_rising[n] = false;
            }
        }
        if (m_falling[n]) {
            fHighlight -= fDelta;
            if (fHighlight <= 0.0f) {
                fHighlight = 0.0f;
                m_falling[n] = false;
            }
        }
        fHighlight = std::clamp(fHighlight, 0.0f, 1.0f);
        // The stamp's clock starts with the complete flag and stops at 10; Render uses its first
        // second.
        if (location.m_bComplete)
            location.m_fCompleteTime =
                std::clamp(location.m_fCompleteTime + static_cast<float>(fStep), 0.0f, 10.0f);
    }
    if (m_nHovered > 0 && m_pHost != nullptr && m_pHost->GetGameApplication() != nullptr &&
        m_pHost->GetGameApplication()->GetGameGraphics() != nullptr)
        m_pHost->GetGameApplication()->GetGameGraphics()->SetCursor(kHandCursor);
    // OnClick takes whatever m_nHovered holds, so the automatic pick poses as a hovered location,
    // index plus one. m_bAutoSelected limits this to one pick until ResetHighlights.
    if (nPick >= 0) {
        m_nHovered = nPick + 1;
        m_nAutoSelection = nPick;
        m_bAutoSelected = true;
        OnClick();
    }
}

void CChapterMap::OnClick()
{
    if (m_bClicked || m_nHovered <= 0)
        return;
    m_pHost->PlayInterfaceSound("location_push");
    // Set before the host is told, so a click arriving during that call is ignored.
    m_bClicked = true;
    m_pHost->OnMapLocationClicked();
    const double dTime = GetFadeTime();
    // Replaces a fade-in that may still be running and starts from full opacity.
    m_pFade = Engine::CRefPtr<Engine::CTweenFloatBase>(
        new Engine::CTweenFloatAccelDecel(Engine::CRefPtr<Engine::CTweenNode>(m_pTweens.Get()), 1.0f, 0.0f, 0.0,
                                          dTime, 0.0, 0.0));
    // Clicked and hovered numbers count from 1, while the tutorial is given the index from 0.
    m_nClickedLocation = m_nHovered;
    if (const Engine::CRefPtr<CQuestTutorial> pTutorial = m_pHost->GetTutorial())
        pTutorial->OnMapLocationClicked(m_nHovered - 1);
}

Engine::Geometry::CPoint CChapterMap::GetLocationScreenPos(int32_t nIndex) const
{
    const PlaceSDK::CPlaceObject& object = *m_locations.at(static_cast<size_t>(nIndex))->m_pObject;
    const Engine::Geometry::CVector2 point = m_pHost->GetDesignToScreen().TransformPoint(
        {object.GetTransform().position.x, object.GetTransform().position.y});
    return {RoundHalfUp(point.x), RoundHalfUp(point.y)};
}

CChapterMap::SSizes CChapterMap::GetSizes() const
{
    SSizes sizes;
    if (!IsTouch())
        return sizes;
    const int32_t nClass = m_pHost->GetGameApplication()->GetDeviceProfile();
    const bool bLarge = nClass == 3 || nClass == 4;
    if (nClass == 1) {
        sizes.nTitleMargin = 50;
        sizes.nTitleLift = 4;
        sizes.nMargin = 38;
        sizes.nMinWidth = 85;
        sizes.name = {-29, 9};
        sizes.count = {-16, -15};
        sizes.stamp = {-10, -25};
    } else if (nClass == 2) {
        // Class 2 changes the text and stamp offsets alone; margins, lift and minimum width stay
        // as on desktop.
        sizes.name = {-14, 6};
        sizes.count = {-10, -10};
        sizes.stamp = {-2, -25};
    } else {
        // Classes 3 and 4 get the tighter margins, other classes the desktop ones. The title
        // margin of 100 stays for both.
        sizes.nTitleLift = bLarge ? 0 : 6;
        sizes.nMargin = bLarge ? 50 : 75;
        sizes.nMinWidth = bLarge ? 110 : 170;
        sizes.name = {-23, 9};
        sizes.count = {-16, -7};
        sizes.stamp = {0, 0};
    }
    return sizes;
}

void CChapterMap::Render()
{
    if (!m_pPlace)
        return;
    const bool bTouch = IsTouch();
    // Desktop fades by drawing the parts at this opacity. Touch draws them at full opacity and
    // covers them with black instead: a fade of 0.25 means opacity 0.25 on desktop and an overlay
    // of 0.75 on touch.
    const float fFade = m_pFade ? m_pFade->GetValue() : 1.0f;
    const float a = bTouch ? 1.0f : fFade;
    const SSizes sizes = GetSizes();

    DrawLayer("bg", a);
    if (!bTouch)
        for (size_t n = 0; n < m_locations.size(); ++n)
            if (m_locations[n]->m_bActive && m_highlights[n] != 0.0f)
                DrawPicture(static_cast<int32_t>(n), m_highlights[n] * a);
    for (const char* pLayer : {"bg2", "new_location"})
        if (m_pPlace->FindLayer(pLayer) != nullptr)
            DrawLayer(pLayer, a);

    // The title on its plate.
    const int32_t nChapter = m_pHost->GetChapterId() + 1;
    // Chapter numbers in text ids count from 1: chapter id 0 asks for CHAPTER1_MAP_TITLE.
    const CString& title = GetText(CString::Format("CHAPTER%i_MAP_TITLE", nChapter));
    const CIntRect titleRect =
        PlaceSDK::PlaceObjectScreenRect(m_pPlace->GetObject(LayerOf(*m_pPlace, "title"), "title")->GetObject());
    const float fTitleWidth = MeasureText(title);
    const int32_t cTitle = (titleRect.left + titleRect.right) / 2;
    // The plate follows the text's width, not the place object's: around a centre of 400, a title
    // 180 wide with a margin of 100 gives 210 to 590.
    DrawPlate("map_title",
              {static_cast<int32_t>(static_cast<float>(cTitle) - fTitleWidth / 2.0f - static_cast<float>(sizes.nTitleMargin)),
               titleRect.top,
               static_cast<int32_t>(static_cast<float>(cTitle) + fTitleWidth / 2.0f + static_cast<float>(sizes.nTitleMargin)),
               titleRect.bottom},
              a);
    DrawText(title, {titleRect.left, titleRect.top - sizes.nTitleLift, titleRect.right, titleRect.bottom - sizes.nTitleLift},
             a);

    // Must run before the stamps, which are placed by the plate rectangles it fills in.
    RenderNames(a);

    // The stamps of the locations left behind pop in over their first second.
    for (size_t n = 0; n < m_locations.size(); ++n) {
        const CChapterMapLocation& location = *m_locations[n];
        if (location.m_bActive)
            continue;
        const float t = std::clamp(location.m_fCompleteTime, 0.0f, 1.0f);
        // An ease-out that overshoots: the scale is 0 at t = 0, about 1.09 at t = 0.5 and 1 at t =
        // 1. An unfinished location stays at t = 0, so its opacity is 0 and no stamp is drawn.
        const float s = 1.0f + (t - 1.0f) * (t - 1.0f) * (2.70158f * (t - 1.0f) + 1.70158f);
        const CIntRect& name = m_nameRects[n];
        if (t * a > 0.001f)
            DrawStamp(static_cast<float>(name.left + sizes.nMargin + 16 + sizes.stamp.x),
                      static_cast<float>(name.top + 20 + sizes.stamp.y), s, t * a);
    }
    if (m_pPlace->FindLayer("tutorial") != nullptr)
        DrawLayer("tutorial", 1.0f);
    // Drawn last, so that the black covers the whole map including the tutorial layer.
    if (bTouch)
        DrawOverlay(1.0f - fFade);
}

void CChapterMap::RenderNames(float a)
{
    // A place without locations names none; its "names" layer is not looked for.
    if (m_locations.empty())
        return;
    const SSizes sizes = GetSizes();
    const bool bTouch = IsTouch();
    const int32_t nChapter = m_pHost->GetChapterId() + 1;
    const PlaceSDK::CPlaceLayer& names = LayerOf(*m_pPlace, "names");
    for (size_t n = 0; n < m_locations.size(); ++n) {
        const CChapterMapLocation& location = *m_locations[n];
        // Cleared first, so a location that loses its plate does not stay hoverable where the
        // plate used to be.
        m_nameRects[n] = CIntRect{};
        if (!location.m_bActive && !location.m_bComplete)
            continue;
        const CIntRect object = PlaceSDK::PlaceObjectScreenRect(*names.GetObject(static_cast<int32_t>(n)));
        // The text goes by the game's location number, counted from 0, and not by the index in the
        // layer.
        const CString& text =
            GetText(CString::Format("CHAPTER%i_MAP_LOCATION%i", nChapter, location.m_nGameLocation));
        const float W = std::max(MeasureText(text), static_cast<float>(sizes.nMinWidth));
        const float c = static_cast<float>((object.left + object.right) / 2);
        // The extra 40 on the left makes room for the count. With centre 400, width 170 and margin
        // 75 the plate runs from 400 - 85 - 75 - 40 = 200 to 400 + 85 + 75 = 560.
        const CIntRect plate{static_cast<int32_t>(c - W / 2.0f - static_cast<float>(sizes.nMargin) - 40.0f),
                             object.top + 12, static_cast<int32_t>(c + W / 2.0f + static_cast<float>(sizes.nMargin)),
                             object.bottom + 12};
        m_nameRects[n] = plate;
        const float fProgress = location.GetAppearProgress();
        const bool bPopping = location.m_pAppear && fProgress < 1.0f;
        // Opacity runs twice as fast as the movement and is full at half the pop-in: progress 0.25
        // gives 0.5.
        const float f = bPopping ? std::clamp(2.0f * fProgress, 0.0f, 1.0f) : 1.0f;
        if (bPopping) {
            // The curve is read backwards: at progress 0 it is 1, so the plate starts at scale 2,
            // turned by -0.5 radians. At 0.5 it is about -0.09, a scale near 0.91, and it settles
            // at scale 1 without a turn.
            const float e = PopCurve(1.0f - std::clamp(fProgress, 0.0f, 1.0f));
            BeginPop(static_cast<float>((plate.left + plate.right) / 2), static_cast<float>((plate.top + plate.bottom) / 2),
                     1.0f + e, -e / 2.0f);
        }
        if (f * a > 0.001f) {
            DrawPlate(location.m_bActive ? "location_name" : "location_name_disabled", plate, f * a);
            if (!bTouch)
                DrawPlate("location_name_active", plate, m_highlights[n] * a * f);
        }
        // Moving just the left edge by 40 shifts the centred name 20 to the right, away from the
        // count.
        DrawText(text, {object.left + sizes.name.x + 40, object.top + sizes.name.y, object.right + sizes.name.x,
                        object.bottom + sizes.name.y},
                 f * a);
        // The count has at least two digits, so 3 is drawn as 03. A completed location shows none.
        if (location.m_bActive && !location.m_bComplete) {
            const int32_t x = plate.left + sizes.nMargin + sizes.count.x;
            const int32_t y = plate.top + sizes.count.y;
            DrawText(CString::Format("%02i", location.m_nCount), {x, y, x + 40, y + 40}, f * a);
        }
        // Without this the pop-in's transform would stay in force for the plates and stamps drawn
        // afterwards.
        if (bPopping)
            EndPop();
    }
}

// No number of locations is written, so reading needs a map with the same locations in the same
// order as the one saved.
void CChapterMap::Serialize(CArchive& archive)
{
    for (const Engine::CRefPtr<CChapterMapLocation>& pLocation : m_locations) {
        if (archive.IsWriting()) {
            archive.WriteBool(pLocation->m_bComplete);
            continue;
        }
        pLocation->m_bComplete = archive.ReadBool();
        // One second is where the stamp's pop-in ends, so a loaded stamp does not pop in again.
        if (pLocation->m_bComplete)
            pLocation->m_fCompleteTime = 1.0f;
    }
}

// --- Drawing through the application ---

namespace {

Engine::Graphics::CGraphics* GraphicsOf(const PlaceSDK::CPlaceFile& place) { return place.GetGraphics(); }

uint32_t White(float fAlpha)
{
    // Opacity goes into the top byte, rounded: 0.5 gives 127.5 + 0.5 = 128, that is 0x80FFFFFF.
    return (static_cast<uint32_t>(std::clamp(fAlpha, 0.0f, 1.0f) * 255.0f + 0.5f) << 24) | 0xFFFFFFu;
}

}  // namespace

void CChapterMap::DrawLayer(const char* pName, float fAlpha)
{
    m_pPlace->RenderLayer(LayerOf(*m_pPlace, pName), 0.0f, 0.0f, fAlpha);
}

void CChapterMap::DrawPicture(int32_t nIndex, float fAlpha)
{
    PlaceSDK::CPlaceLayerInstance* pLayer = m_pPlace->GetLayer("locations_pic");
    const PlaceSDK::CPlaceObject* pObject = pLayer->GetLayer()->GetObject(nIndex);
    Engine::Graphics::CGraphics* pGraphics = GraphicsOf(*m_pPlace);
    if (pGraphics == nullptr || fAlpha <= 0.001f)
        return;
    // The index finds the object, but its instance is looked up by name, so pictures in this layer
    // need distinct names.
    if (PlaceSDK::CPlaceObjectInstance* pInstance = pLayer->FindObject(pObject->GetName().CStr())) {
        Engine::Graphics::CDrawContext context(pGraphics);
        m_pPlace->RenderObject(*pInstance, context, 0.0f, 0.0f, fAlpha);
        context.Flush();
    }
}

void CChapterMap::DrawPlate(const char* pSprite, const CIntRect& rect, float fAlpha)
{
    // An opacity this small would round to a zero alpha byte in White anyway.
    if (fAlpha <= 0.001f)
        return;
    Engine::CGameApplication* pApp = m_pHost->GetGameApplication();
    Engine::Graphics::CSpriteInstance* pInstance = m_pHost->GetCommonSpriteFile()->GetAnimSpriteTexture(pSprite);
    if (pApp != nullptr && pInstance != nullptr)
        pApp->DrawSpriteStrip(rect, White(fAlpha), *pInstance);
}

void CChapterMap::DrawText(const CString& text, const CIntRect& box, float fAlpha)
{
    Engine::Graphics::CGraphics* pGraphics = GraphicsOf(*m_pPlace);
    const Engine::CRefPtr<Engine::Graphics::CFont> pFont = m_pHost->GetDialogFont();
    if (fAlpha <= 0.001f || pGraphics == nullptr || !pFont)
        return;
    // The opacity is a setting of the shared graphics object, so it is put back to 1 after the
    // text; otherwise later drawing would inherit it.
    pGraphics->SetGlobalAlpha(std::clamp(fAlpha, 0.0f, 1.0f));
    Engine::Graphics::CTextRenderer renderer(pGraphics);
    renderer.SetFont(pFont);
    Engine::Graphics::DrawTextUtf8(renderer, static_cast<float>(box.left), static_cast<float>(box.top), text,
                                   static_cast<float>(box.right - box.left), static_cast<float>(box.bottom - box.top),
                                   0x21, 4);
    pGraphics->SetGlobalAlpha(1.0f);
}

void CChapterMap::DrawStamp(float x, float y, float fScale, float fAlpha)
{
    Engine::Graphics::CGraphics* pGraphics = GraphicsOf(*m_pPlace);
    Engine::Graphics::CSpriteInstance* pStamp = m_pHost->GetCommonSpriteFile()->GetAnimSpriteTexture("complete");
    if (pGraphics == nullptr || pStamp == nullptr)
        return;
    Engine::Graphics::CDrawContext context(pGraphics);
    Engine::Graphics::DrawSpriteScaledCentered(context, *pStamp, {x, y}, fScale, fScale, White(fAlpha), 0);
    context.Flush();
}

void CChapterMap::DrawOverlay(float fAlpha)
{
    if (Engine::CGameApplication* pApp = m_pHost->GetGameApplication())
        pApp->DrawBlackOverlay(fAlpha);
}

void CChapterMap::BeginPop(float x, float y, float fScale, float fAngle)
{
    Engine::Graphics::CGraphics* pGraphics = GraphicsOf(*m_pPlace);
    if (pGraphics == nullptr)
        return;
    // There is one slot for the saved transform, so pop-ins cannot be nested: a second BeginPop
    // would overwrite what EndPop has to restore.
    m_savedTransform = pGraphics->GetTransform();
    const float fCos = std::cos(fAngle) * fScale;
    const float fSin = std::sin(fAngle) * fScale;
    // About the point: move it to the origin, scale and turn, move it back; then what was in force.
    Engine::Geometry::CMatrix23 pop;
    pop.a = fCos;
    pop.b = -fSin;
    pop.c = fSin;
    pop.d = fCos;
    // The offsets keep the given point in place. For scale 2, no turn and the point (100, 50) they
    // are -100 and -50: (100, 50) maps to itself and (110, 50) to (120, 50).
    pop.tx = x - fCos * x + fSin * y;
    pop.ty = y - fSin * x - fCos * y;
    pGraphics->SetTransform(Engine::Geometry::CMatrix23::Multiply(m_savedTransform, pop));
}

void CChapterMap::EndPop()
{
    if (Engine::Graphics::CGraphics* pGraphics = GraphicsOf(*m_pPlace))
        pGraphics->SetTransform(m_savedTransform);
}

float CChapterMap::MeasureText(const CString& text) const
{
    Engine::Graphics::CGraphics* pGraphics = GraphicsOf(*m_pPlace);
    const Engine::CRefPtr<Engine::Graphics::CFont> pFont = m_pHost->GetDialogFont();
    // A width of 0 makes RenderNames fall back on the minimum plate width.
    if (pGraphics == nullptr || !pFont)
        return 0.0f;
    Engine::Graphics::CTextRenderer renderer(pGraphics);
    renderer.SetFont(pFont);
    // Uses the same 0x21 as DrawText; the two must stay alike for the plate to fit the text as
    // drawn.
    return Engine::Graphics::MeasureText(renderer, text, 1024.0f, 0x21).x;
}

int32_t CChapterMap::GetSpriteHeight(const char* pName) const
{
    return Engine::Graphics::SpriteFrameHeight(-1, *m_pHost->GetCommonSpriteFile()->GetAnimSpriteTexture(pName));
}
