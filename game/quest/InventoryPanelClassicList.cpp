// The classic word list of a hidden-object scene: where its entries stand, how its words, counts and strokes are
// drawn from the location's list, and the particle strokes that run along a spline over a found word.

#include "game/quest/InventoryPanel.h"

#include "engine/app/GameApplication.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/values/GameSettings.h"
#include "game/minigames/Stroke.h"
#include "game/part/QuestObjectHost.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>

using Engine::Geometry::CPoint;

namespace {

// This is only the height of the text box given with each word and count. Rows are spaced by
// LayoutClassicHiddenList, so changing it does not move them.
constexpr float kListBoxHeight = 768.0f;
constexpr int32_t kListLayoutFlags = Engine::Graphics::CTextRenderer::kAlignCentre;
constexpr uint32_t kListDrawFlags = Engine::Graphics::DRAW_FILTER;

// One active object is enough to give a group an entry, and an empty group has none.
// DrawClassicHiddenList counts active objects with the same test, and the two must agree or the
// entry numbers from GetClassicListSlot would point at other words than the ones drawn. The group
// must hold no null pointers.
bool IsListedGroup(const std::vector<CQuestObject*>& group)
{
    return std::any_of(group.begin(), group.end(), [](const CQuestObject* pObject) { return pObject->IsActive(); });
}

// Touch input on one of the two small devices.
bool IsPhoneLayout(CPartGame* pPart, int32_t* pDevice = nullptr)
{
    // A null part yields a null application, so the layout falls back to the non-phone one.
    Engine::CGameApplication* pApp = pPart != nullptr ? QuestObjectHostOf(*pPart).GetApplication() : nullptr;
    if (pApp == nullptr || !pApp->IsTouchInputEnabled())
        return false;
    // The profile is handed out for any touch device, even when the result is false: with profile
    // 3 the caller gets 3 and false. Without touch input pDevice is left untouched, so callers
    // must initialise it.
    const int32_t nDevice = pApp->GetDeviceProfile();
    if (pDevice != nullptr)
        *pDevice = nDevice;
    return nDevice == 1 || nDevice == 2;
}

// The line height of a font as the list spaces its rows: its height times its sprite scale, truncated.
int32_t ListLineHeight(const Engine::Graphics::CFont* pFont)
{
    // A line height of 25 at scale 0.5 gives 12, not 12.5. A missing font gives 0.
    return pFont != nullptr ? static_cast<int32_t>(static_cast<float>(pFont->GetLineHeight()) * pFont->GetSpriteScale())
                            : 0;
}

// Puts the opacity in the top byte over white: 1.0 becomes 255 and 0.5 becomes 127. The clamp
// matters because the list's opacity may exceed 1, and an unclamped value would spill out of the
// byte.
uint32_t WhiteAt(float fOpacity)
{
    return (static_cast<uint32_t>(std::clamp(static_cast<int32_t>(fOpacity * 255.5f), 0, 255)) << 24) | 0xFFFFFFu;
}

// Returns null for a negative or too large index, which lets callers choose their own default when
// a location's arrays are shorter than its list. The pointer is good only until the vector
// changes.
template <class T>
const T* At(const std::vector<T>& values, int32_t nIndex)
{
    return nIndex >= 0 && static_cast<size_t>(nIndex) < values.size() ? &values[static_cast<size_t>(nIndex)] : nullptr;
}

// The panel's effects come from the game part's created effects; each file draws only its own instances.
void DrawCreatedEmitter(IQuestObjectHost& part, const Engine::CGlimEmitterInstance* pEmitter)
{
    if (pEmitter != nullptr)
        part.RenderCreatedEmitter(pEmitter);
}

}  // namespace

// --- Layout ---

int32_t CInventoryPanel::GetClassicListColumnWidth() const
{
    // Throwing on zero or less protects the division below and also the modulo in
    // LayoutClassicHiddenList, which asks for the column width before it starts its loop.
    const int32_t nPerRow = Settings().GetInt("classic_hidden_items_per_row");
    if (nPerRow <= 0)
        throw Engine::CException("CInventoryPanel::LayoutClassicHiddenList(...) : FAILED : Bad items per row %d",
                                 nPerRow);
    // Phones measure from the panel's left edge, but the right edge is the cell area's in both
    // cases. With left 100, right 900 and 4 per row, a column is 200 wide.
    const int32_t nLeft = IsPhoneLayout(m_pPartGame) ? m_PanelRect.left : m_CellRect.left;
    return (m_CellRect.right - nLeft) / nPerRow;
}

int32_t CInventoryPanel::GetClassicListLineHeight() const { return ListLineHeight(m_pHOWhiteFont.Get()); }

// Fills m_ListEntries with the top left corner of each entry's column box, m_nVisibleInList of
// them in reading order, followed by one extra position in the middle. Drawing, hit centres and
// stroke effects all index this array by entry number, so it must be laid out again when the
// rectangles, fonts or page size change.
void CInventoryPanel::LayoutClassicHiddenList()
{
    const CGameSettings& settings = Settings();
    // Required although the rows follow from the page size.
    (void)settings.GetInt("classic_hidden_rows_count");
    const int32_t nPerRow = settings.GetInt("classic_hidden_items_per_row");
    const int32_t nColumn = GetClassicListColumnWidth();
    const int32_t nLineHeight = GetClassicListLineHeight();
    // A height in pixels wins over the factor. The factor multiplies the line height and is
    // truncated, so 1.5 with a line of 21 gives 31.
    const int32_t nRowHeight =
        settings.Find("classic_hidden_row_height_pixels") != nullptr
            ? settings.GetInt("classic_hidden_row_height_pixels")
            : static_cast<int32_t>(settings.GetFloat("classic_hidden_row_height") * static_cast<float>(nLineHeight));
    const int32_t nDelta =
        settings.Find("classic_hidden_delta_y") != nullptr ? settings.GetInt("classic_hidden_delta_y") : 0;

    int32_t nRowStart = m_CellRect.left;
    int32_t y = nDelta + 7;
    int32_t nDevice = 0;
    if (IsPhoneLayout(m_pPartGame, &nDevice)) {
        // IsPhoneLayout returned true, so both the part and its application exist here.
        Engine::CGameApplication* pApp = QuestObjectHostOf(*m_pPartGame).GetApplication();
        Engine::Graphics::CSprFile* pSprites = m_pGameSprites.Get();
        if (pSprites == nullptr)
            throw Engine::CException("CInventoryPanel::LayoutClassicHiddenList(...) : FAILED : No game sprites");
        const float fPanel = static_cast<float>(
            Engine::Graphics::SpriteFrameHeight(-1, *pSprites->GetAnimSpriteTexture("iphone-ho-inventory")));
        const float fScreen =
            pApp->GetGraphics() != nullptr ? static_cast<float>(pApp->GetGraphics()->m_videoMode.m_nHeight) : 0.0f;
        const float fTranslation =
            static_cast<float>(static_cast<int32_t>(QuestObjectHostOf(*m_pPartGame).GetHudTransform().ty));
        y = static_cast<int32_t>(fScreen + fPanel / 2.0f - fTranslation - fPanel -
                                 1.5f * static_cast<float>(nRowHeight) - static_cast<float>(nLineHeight) / 2.0f);
        if (nDevice == 1)
            y -= 2;
        nRowStart = m_PanelRect.left + 10;
    } else if (nDevice != 0) {
        // Reached with touch input on a profile other than 1 and 2, where only the top margin
        // differs from the default.
        y = nDelta + 11;
    }

    m_ListEntries.clear();
    int32_t x = nRowStart;
    for (int32_t i = 0; i < m_nVisibleInList; ++i) {
        m_ListEntries.push_back({x, y});
        x += nColumn;
        // With 3 per row, entries 0 to 2 share a row and entry 3 starts the next one at the left.
        if ((i + 1) % nPerRow == 0) {
            x = nRowStart;
            y += nRowHeight;
        }
    }
    // The extra position has index m_nVisibleInList and is halfway between the first and last
    // corners: (100, 7) and (500, 67) give (300, 37). On an empty page it is simply the row start,
    // so the array is never empty after a layout.
    const CPoint first = m_ListEntries.empty() ? CPoint{nRowStart, y} : m_ListEntries.front();
    const CPoint last = m_ListEntries.empty() ? first : m_ListEntries.back();
    m_ListEntries.push_back({(first.x + last.x) / 2, (first.y + last.y) / 2});
}

void CInventoryPanel::RelayoutClassicHiddenList()
{
    // Without a part or an application the earlier positions are kept.
    if (m_pPartGame != nullptr && QuestObjectHostOf(*m_pPartGame).GetApplication() != nullptr)
        LayoutClassicHiddenList();
}

// --- Slots ---

int32_t CInventoryPanel::GetClassicListSlot(const CQuestLocationController* pLocation,
                                            const CQuestObject* pObject) const
{
    // Counts only listed groups, so if the second of three groups has no active object, an object
    // of the third gets entry 1. An inactive object in a listed group still gets that group's
    // entry. An object that is not found gets the number of listed groups, and a null location
    // gives 0, so the result alone does not prove that the object is in the list.
    int32_t nEntry = 0;
    if (pLocation == nullptr)
        return nEntry;
    for (const std::vector<CQuestObject*>& group : pLocation->GetHOGroups()) {
        if (!IsListedGroup(group))
            continue;
        if (std::find(group.begin(), group.end(), pObject) != group.end())
            return nEntry;
        ++nEntry;
    }
    return nEntry;
}

bool CInventoryPanel::GetClassicListEntryCenter(int32_t nEntry, const CQuestLocationController* pLocation,
                                                CPoint& centre) const
{
    // The output is reset first, so a caller that ignores a false result does not keep an old
    // point.
    centre = {};
    const CPoint* pEntry = At(m_ListEntries, nEntry);
    if (pEntry == nullptr) {
        // A scene that lists more entries than the page and the centre position has no place for the rest.
        if (nEntry >= 0 && std::find(m_listOverflowLogged.begin(), m_listOverflowLogged.end(), pLocation) ==
                               m_listOverflowLogged.end()) {
            // Each location is remembered by its pointer, which keeps the per-draw calls from
            // repeating the message. A negative entry fails without a message.
            m_listOverflowLogged.push_back(pLocation);
            Engine::CLogger::GetInstance().Printf(
                "CInventoryPanel: the word list of '%s' has entry %d beyond its %d positions",
                pLocation != nullptr ? pLocation->GetName().CStr() : "", nEntry,
                static_cast<int32_t>(m_ListEntries.size()));
        }
        return false;
    }
    centre = {pEntry->x + GetClassicListColumnWidth() / 2, pEntry->y + GetClassicListLineHeight() / 2};
    return true;
}

CPoint CInventoryPanel::GetClassicListSlotCenter(const CQuestLocationController* pLocation,
                                                 const CQuestObject* pObject) const
{
    CPoint centre;
    if (pLocation == nullptr)
        return centre;
    const int32_t nEntry = GetClassicListSlot(pLocation, pObject);
    // A result equal to the number of listed groups means the object was not found. The check is
    // needed because that number can still be a valid index, such as the extra middle position,
    // and would yield the centre of an unrelated place.
    const auto nListed = std::count_if(pLocation->GetHOGroups().begin(), pLocation->GetHOGroups().end(), IsListedGroup);
    if (nEntry < nListed)
        GetClassicListEntryCenter(nEntry, pLocation, centre);
    return centre;
}

// --- Drawing ---

void CInventoryPanel::DrawListText(Engine::Graphics::CTextRenderer& renderer, const Engine::CString& word,
                                   const Engine::CString& count, const CPoint& position, int32_t nGap)
{
    // The caller must set the renderer's font and colour beforehand, since both the measuring and
    // the drawing use them.
    const float fColumn = static_cast<float>(GetClassicListColumnWidth());
    const float x = static_cast<float>(position.x);
    const float y = static_cast<float>(position.y);
    Engine::Graphics::DrawTextUtf8(renderer, x, y, word, fColumn, kListBoxHeight, kListLayoutFlags, kListDrawFlags);
    if (count.IsEmpty())
        return;
    // The count gets its own column-wide box, moved right by the word's width and the gap: a word
    // 80 wide with gap 20 moves it by 100. Both texts are centred in their boxes, so the gap is
    // not the exact space seen between them.
    const float fWordWidth = Engine::Graphics::MeasureText(renderer, word, fColumn, 0).x;
    Engine::Graphics::DrawTextUtf8(renderer, x + fWordWidth + static_cast<float>(nGap), y, count, fColumn,
                                   kListBoxHeight, kListLayoutFlags, kListDrawFlags);
}

void CInventoryPanel::DrawClassicHiddenList(CQuestLocationController* pLocation)
{
    if (pLocation == nullptr || m_pPartGame == nullptr || !m_pHOWhiteFont)
        return;
    IQuestObjectHost& part = QuestObjectHostOf(*m_pPartGame);
    Engine::Graphics::CGraphics* pGraphics = part.GetGraphicsDriver();
    if (pGraphics == nullptr)
        return;
    const float fFadeMin = Settings().GetFloat("classic_hidden_text_alpha_fade_min");
    if (!part.GetCommonSpriteFile())
        throw Engine::CException("CInventoryPanel::DrawClassicHiddenList(...) : FAILED : No common sprites");
    Engine::Graphics::CSpriteInstance& stroke = *part.GetCommonSpriteFile()->GetAnimSpriteTexture("stroke");
    const Engine::CLocaleManager& locale = QuestObjectHostOf(*m_pPartGame).GetLocale();

    int32_t nDevice = 0;
    int32_t nGap = 20;
    if (part.IsTouchPlay()) {
        nDevice = part.GetApplication()->GetDeviceProfile();
        nGap = nDevice == 1 ? 15 : nDevice == 2 ? 30 : nGap;
    }
    const int32_t nColumn = GetClassicListColumnWidth();
    const int32_t nLineHeight = GetClassicListLineHeight();
    // Lowers the third font so that its line is centred in the row: lines of 30 and 20 give a
    // shift of 5.
    const int32_t nCentreShift = (nLineHeight - ListLineHeight(m_pItemFont.Get())) / 2;

    Engine::Graphics::CDrawContext context(pGraphics);
    Engine::Graphics::CTextRenderer renderer(context);
    Engine::CRefPtr<Engine::Graphics::CFont> pPlain = m_pHOWhiteFont;
    Engine::CRefPtr<Engine::Graphics::CFont> pAvailable = m_pHOYellowFont ? m_pHOYellowFont : m_pHOWhiteFont;

    // Strokes are collected during the word loop and drawn after it, so that no later word covers
    // them.
    struct SStroke {
        int32_t nEntry;
        float fWordWidth;
        float fWordHeight;
    };
    std::vector<SStroke> strokes;

    if (m_GroupCounts.capacity() < 16)
        m_GroupCounts.reserve(16);
    m_GroupCounts.clear();
    int32_t nEntry = 0;
    for (size_t n = 0; n < pLocation->GetHOGroups().size(); ++n) {
        const std::vector<CQuestObject*>& group = pLocation->GetHOGroups()[n];
        const auto nListed = static_cast<int32_t>(
            std::count_if(group.begin(), group.end(), [](const CQuestObject* pObject) { return pObject->IsActive(); }));
        const auto nLeft = static_cast<int32_t>(std::count_if(
            group.begin(), group.end(), [](const CQuestObject* pObject) { return !pObject->IsPickedUp(); }));
        // One pair is stored per group, unlisted ones included, so m_GroupCounts is indexed by
        // group and not by entry. The second number counts objects not picked up, whether active
        // or not.
        m_GroupCounts.emplace_back(nListed, nLeft);
        if (nListed == 0)
            continue;
        // Two indices run side by side: k counts listed groups and n counts all groups. If group 1
        // is unlisted, group 2 has n = 2 but k = 1. Counts, states and appearance are read by k,
        // availability by n, and mixing them shifts the values to other words.
        const int32_t k = nEntry++;
        CPoint position;
        // Called for its range check and its log message only; the centre it returns is replaced
        // by the corner, which the text boxes need.
        if (!GetClassicListEntryCenter(k, pLocation, position))
            continue;
        position = m_ListEntries[static_cast<size_t>(k)];
        // The entry at the centre position is drawn in the third font.
        const bool bSwitched = k >= m_nVisibleInList && m_pItemFont;
        if (bSwitched) {
            // The fonts stay replaced for the rest of the loop, which affects no later word as
            // long as m_nVisibleInList is unchanged since the layout, because this is the last
            // position.
            pPlain = m_pItemFont;
            pAvailable = m_pItemFont;
        }
        // The first object names the whole group. The group cannot be empty here, since it has an
        // active object.
        const Engine::CString& id = group.front()->GetName();
        const Engine::CString word = id.IsEmpty() ? Engine::CString() : locale.FindString(id);
        const int32_t nCount =
            At(pLocation->GetHOEntryCounts(), k) != nullptr ? *At(pLocation->GetHOEntryCounts(), k) : 0;
        const Engine::CString count = nCount > 1 ? Engine::CString::Format("x%i", nCount) : Engine::CString();

        renderer.SetFont(pPlain);
        // Measured in the plain font, and the stroke keeps this width even if the word is drawn in
        // the other font.
        const Engine::Geometry::CVector2 extent =
            Engine::Graphics::MeasureText(renderer, word, static_cast<float>(nColumn), 0);

        // The default of -1 keeps an entry without a state from fading or getting a stroke.
        const float fState = At(pLocation->GetHOStates(), k) != nullptr ? *At(pLocation->GetHOStates(), k) : -1.0f;
        const float fAppearance =
            At(pLocation->GetHOAppearance(), k) != nullptr ? *At(pLocation->GetHOAppearance(), k) : 1.0f;
        float fOpacity = 1.0f;
        // The fade starts once nothing is left to find and the state has reached 1. With a minimum
        // of 0.3, state 1.4 gives 0.6 and state 1.9 gives 0.3 instead of 0.1.
        if (nCount == 0 && fState >= 1.0f)
            fOpacity = std::min(std::max(fFadeMin, 2.0f - fState), 2.0f);
        fOpacity *= fAppearance;
        if (nCount == 0 && fState >= 1.0f)
            strokes.push_back({k, extent.x, extent.y});

        // Moved only after the stroke was recorded; strokes take the row's middle from the
        // unshifted position.
        if (bSwitched)
            position.y += nCentreShift;
        const float fAvailability = At(pLocation->GetHOAvailability(), static_cast<int32_t>(n)) != nullptr
                                        ? *At(pLocation->GetHOAvailability(), static_cast<int32_t>(n))
                                        : 0.0f;
        const auto drawWith = [&](const Engine::CRefPtr<Engine::Graphics::CFont>& pFont, float fAlpha) {
            renderer.SetFont(pFont);
            renderer.m_nColor = WhiteAt(fAlpha);
            DrawListText(renderer, word, count, position, nGap);
        };
        if (fAvailability < 0.001f) {
            drawWith(pPlain, fOpacity);
        } else if (fAvailability > 0.999f) {
            drawWith(pAvailable, fOpacity);
        } else {
            // Between the two limits the plain word keeps its full opacity and the second font is
            // laid over it: availability 0.25 draws it at a quarter of the word's opacity. The
            // limits save the second drawing when one font would suffice.
            drawWith(pPlain, fOpacity);
            drawWith(pAvailable, fOpacity * fAvailability);
        }
    }

    for (const SStroke& entry : strokes) {
        const CPoint& position = m_ListEntries[static_cast<size_t>(entry.nEntry)];
        // Read without a range check because a stroke is recorded only for a state of at least 1,
        // which the default of -1 rules out.
        const float fState = pLocation->GetHOStates()[static_cast<size_t>(entry.nEntry)];
        const float fAppearance = At(pLocation->GetHOAppearance(), entry.nEntry) != nullptr
                                      ? *At(pLocation->GetHOAppearance(), entry.nEntry)
                                      : 1.0f;
        // Repeats the centring of the word: corner 100, column 200 and word width 80 put the
        // stroke's left end at 160.
        const float fLeft = static_cast<float>(position.x) + static_cast<float>(nColumn / 2) - entry.fWordWidth / 2.0f;
        const float fCentreY = static_cast<float>(position.y + nLineHeight / 2);
        // The first value rises as the word fades: at state 1.4 and full appearance it is 0.4
        // while the word is at 0.6.
        DrawStroke(context, fAppearance * (fState - 1.0f), fState, fLeft, fCentreY, entry.fWordWidth, entry.fWordHeight,
                   stroke);
    }
    // Words and strokes must be flushed before the emitters are rendered, so that the particles
    // come on top of them.
    context.Flush();

    for (const auto* pEmitters : {&m_StrokeEmitters, &m_StrokeEmitters2})
        for (const Engine::CRefPtr<Engine::CGlimEmitterInstance>& pEmitter : *pEmitters)
            DrawCreatedEmitter(part, pEmitter.Get());

    // The coin texts stand over the top strip's centre piece, which the list lifts a little.
    (void)locale.FindString("COIN_COUNTER");
    m_TopCenterRect.top -= 3;
    m_TopCenterRect.bottom -= 3;

    for (const SEffect& effect : m_cellEffects)
        if (effect.bInList)
            DrawCreatedEmitter(part, effect.pEmitter.Get());
    if (part.GetEffectFiles()) {
        // The flight effects are drawn under a default matrix instead of the current view. The
        // driver's transform is put back afterwards, or later effects from these files would be
        // drawn under the wrong one.
        part.GetEffectFiles()->SetTransform(Engine::ViewTransformRecord(Engine::Geometry::CMatrix23()));
        for (const SEffect& effect : m_FlightEffects)
            if (effect.bInList)
                DrawCreatedEmitter(part, effect.pEmitter.Get());
        part.GetEffectFiles()->SetTransform(Engine::ViewTransformRecord(pGraphics->GetTransform()));
    }
}

// --- Stroke effects ---

void CInventoryPanel::StartStrokeEffect(const Engine::CString& effectName, int32_t nEntry)
{
    if (m_pPartGame == nullptr)
        return;
    IQuestObjectHost& part = QuestObjectHostOf(*m_pPartGame);
    CPoint centre;
    // An entry without a position starts nothing, so no emitter is created that could not be
    // placed.
    if (!GetClassicListEntryCenter(nEntry, part.GetPlayerLocation(), centre))
        return;
    const bool bTwo = Settings().GetInt("classic_hidden_set_two_line_stroke_emmiters") != 0;

    // The spline is drawn from the common place's layer of stroke splines; without one no effect runs, and the
    // strike-through goes on alone.
    const PlaceSDK::CPlaceLayerInstance* pLayer =
        part.GetCommonPlaceFile() ? part.GetCommonPlaceFile()->FindLayer("ClassicHiddeInvGlimSplines") : nullptr;
    std::vector<PlaceSDK::CPlaceObject*> splines;
    if (pLayer != nullptr && pLayer->GetLayer() != nullptr) {
        for (int32_t i = 0; i < pLayer->GetLayer()->GetObjectCount(); ++i) {
            PlaceSDK::CPlaceObject* pObject = pLayer->GetLayer()->GetObject(i);
            // Other kinds of object in the layer are skipped. The collected pointers still belong
            // to the layer.
            if (dynamic_cast<PlaceSDK::CPlaceSplineObject*>(pObject) != nullptr)
                splines.push_back(pObject);
        }
    }
    if (splines.empty()) {
        // The flag limits the message to one per panel, however many words are found.
        if (!m_bNoStrokeSplinesLogged) {
            m_bNoStrokeSplinesLogged = true;
            Engine::CLogger::GetInstance().Printf(
                "CInventoryPanel::StartStrokeEffect(...) : no spline in layer 'ClassicHiddeInvGlimSplines'");
        }
        return;
    }
    // A single spline is taken without drawing a random number.
    const size_t nPick =
        splines.size() == 1 ? 0 : static_cast<size_t>(Engine::GetGlobalRandom().Next() % splines.size());
    Engine::Geometry::CSpline spline = PlaceSDK::GetWorldRegion(*splines[nPick]);
    // The length table is rebuilt before the spline is stored, since AdvanceStrokeEffects only
    // reads points from it.
    spline.RebuildLengthTable();

    Engine::CRefPtr<Engine::CGlimEmitterInstance> pForward = part.CreateInventoryEffect(effectName);
    Engine::CRefPtr<Engine::CGlimEmitterInstance> pBackward;
    if (bTwo)
        pBackward = part.CreateInventoryEffect(effectName);
    for (Engine::CGlimEmitterInstance* pEmitter : {pForward.Get(), pBackward.Get()}) {
        if (pEmitter == nullptr)
            continue;
        pEmitter->m_fX = static_cast<float>(centre.x);
        pEmitter->m_fY = static_cast<float>(centre.y);
        pEmitter->m_fZ = 0.0f;
    }
    // Emitters, splines and entries are parallel arrays joined by index. A null emitter is stored
    // as well, because leaving it out would pair later strokes with the wrong spline.
    m_StrokeEmitters.push_back(pForward);
    if (bTwo)
        m_StrokeEmitters2.push_back(pBackward);
    m_StrokeSplines.push_back(std::move(spline));
    m_StrokeEntries.push_back(nEntry);
}

// Emission is switched off before the references are dropped, since an emitter also held elsewhere
// would otherwise go on emitting. All four arrays are cleared together to keep their indices
// matched.
void CInventoryPanel::ClearStrokeEffects()
{
    for (const auto* pEmitters : {&m_StrokeEmitters, &m_StrokeEmitters2})
        for (const Engine::CRefPtr<Engine::CGlimEmitterInstance>& pEmitter : *pEmitters)
            if (pEmitter)
                pEmitter->m_nEmitting = 0;
    m_StrokeEmitters.clear();
    m_StrokeEmitters2.clear();
    m_StrokeSplines.clear();
    m_StrokeEntries.clear();
}

// Moves the emitters by the same state that DrawClassicHiddenList reads: from 0 to 1 they run
// along the word, and above 1 the word fades and its stroke appears.
void CInventoryPanel::AdvanceStrokeEffects()
{
    if (m_pPartGame == nullptr || !m_bListActive)
        return;
    const CQuestLocationController* pLocation = QuestObjectHostOf(*m_pPartGame).GetPlayerLocation();
    if (pLocation == nullptr || pLocation->GetHOStates().empty())
        return;
    // Backward emitters can be paired by index only if every stroke has one. If some were started
    // with the two-line setting off, the sizes differ and the backward ones are not moved.
    const bool bBackward = m_StrokeEmitters2.size() == m_StrokeEmitters.size();
    for (size_t i = 0; i < m_StrokeEmitters.size() && i < m_StrokeSplines.size() && i < m_StrokeEntries.size(); ++i) {
        const float* pState = At(pLocation->GetHOStates(), m_StrokeEntries[i]);
        CPoint centre;
        // An entry without a state or position leaves its emitters where they were.
        if (pState == nullptr || !GetClassicListEntryCenter(m_StrokeEntries[i], pLocation, centre))
            continue;
        const float s = *pState;
        const Engine::Geometry::CSpline& spline = m_StrokeSplines[i];
        const auto place = [&](Engine::CGlimEmitterInstance* pEmitter, float u, bool bDone) {
            if (pEmitter == nullptr)
                return;
            const Engine::Geometry::CVector3 point = spline.GetPointAt(u);
            // Spline points are offsets from the entry's centre: point (-40, 2) at centre (200,
            // 17) puts the emitter at (160, 19). The centre is fetched on each call, so a new
            // layout carries running strokes along.
            pEmitter->m_fX = static_cast<float>(centre.x) + point.x;
            pEmitter->m_fY = static_cast<float>(centre.y) + point.y;
            if (bDone)
                pEmitter->m_nEmitting = 0;
        };
        // The two emitters run towards each other: at state 0.25 one is at 0.25 and the other at
        // 0.75. Both stop emitting when the state reaches 1.
        place(m_StrokeEmitters[i].Get(), s, s >= 1.0f);
        if (bBackward)
            place(m_StrokeEmitters2[i].Get(), 1.0f - s, 1.0f - s <= 0.0f);
    }
}
