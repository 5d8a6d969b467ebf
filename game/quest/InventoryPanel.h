#pragma once
// The inventory panel, as far as the hint search and the chapter load use it: the items with their quest objects,
// the tests of the hidden-object lists, bringing items into view, and the panel's place on screen with the files and
// fonts it draws with.

#include "engine/core/Point.h"
#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/Spline.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"
#include "engine/scene/Tween.h"
#include "sdk/particles/host/GlimEmitterInstance.h"

#include <cstdint>
#include <optional>
#include <vector>

class CArchive;
class CGameSettings;
class CPartGame;
class CQuestInventoryHint;
class CQuestLocationController;
class CQuestObject;

namespace Engine::Graphics {
class CDrawContext;
class CFont;
class CGraphics;
class CSprFile;
class CSpriteInstance;
class CTextRenderer;
}  // namespace Engine::Graphics

namespace PlaceSDK {
class CPlaceFile;
}

class CInventoryPanel : public Engine::CReferenced {
public:
    struct SItem {
        // The object shown in the cell (for a composite, the composite: its quest object counts its parts and
        // tells whether it is assembled).
        CQuestObject* m_pObject = nullptr;
        // The hover zoom pulse is growing.
        bool m_bZoomIn = false;
        // The zoom pulse (0..1), the shadow's opacity in the cell, and the offset in cells the item is drawn to the
        // right of its cell while it glides into place.
        float m_fZoom = 0.0f;
        float m_fShadowAlpha = 1.0f;
        float m_fSlide = 0.0f;
    };
    // An effect the panel keeps until it has played out: on a cell, or on an entry of the classic list.
    struct SEffect {
        Engine::CRefPtr<Engine::CGlimEmitterInstance> pEmitter;
        bool bInList = false;
    };

    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    CInventoryPanel() = default;
    // The panel of the game part over the game place, with the game sprite file (held weakly) and the fonts of the
    // hidden-object lists and of the item labels.
    CInventoryPanel(CPartGame* pPartGame, PlaceSDK::CPlaceFile* pGamePlace, Engine::Graphics::CSprFile* pGameSprites,
                    Engine::Graphics::CFont* pHOWhiteFont, Engine::Graphics::CFont* pHOYellowFont,
                    Engine::Graphics::CFont* pItemFont);
    ~CInventoryPanel() override;

    // Lays out the row of cells from the game place's layer "game" (LayoutCells); the panel's rectangle is the row
    // with its menus. A layer "inventory", when the place has one, gives the panel's rectangle (its object
    // "inventory") and the coin counter's (its object "coins") instead.
    void Layout();
    int32_t GetHeight() const
    {
        const Engine::Geometry::CRect rcPanel = GetScreenRect();
        return static_cast<int32_t>(rcPanel.bottom - rcPanel.top);
    }

    void SetHOWhiteFont(Engine::Graphics::CFont* pFont);
    void SetHOYellowFont(Engine::Graphics::CFont* pFont);
    void SetItemFont(Engine::Graphics::CFont* pFont);
    void SetTextFont(Engine::Graphics::CFont* pFont);
    void SetGameSprites(Engine::Graphics::CSprFile* pSprites);
    Engine::Graphics::CFont* GetTextFont() const { return m_pTextFont.Get(); }
    Engine::Graphics::CSprFile* GetGameSprites() const { return m_pGameSprites.Get(); }

    // Whether the panel offers the object now, as an item of its location's hidden-object list: in a picture list,
    // its entry's picture shows in the row (IsItemAnimating); in a word list, its word is visible on the page (or
    // the panel marks its group: IsItemGroupMarked).
    bool IsItemAnimating(const CQuestObject* pObject) const;
    bool IsItemGroupMarked(const CQuestObject* pObject) const;
    // Both items come into view: each one outside the shown cells swaps into the first shown cells.
    virtual void BringIntoView(const CQuestObject* pFirst, const CQuestObject* pSecond);
    // Selects the two items as the player combines them.
    virtual void SelectItems(CQuestObject* pFirst, CQuestObject* pSecond);
    // The index of the object's item, -1 when it is not in the inventory.
    int32_t IndexOf(const CQuestObject* pObject) const;
    // The item leaves the inventory (nothing when it is not there): a selection of it drops, its effect stops, the
    // items behind it glide one cell left and objects flying to them aim one cell lower.
    void RemoveItem(const CQuestObject* pObject);
    // Saves or loads the items by the archive's direction: a u32 count, then per item the index of its object among
    // the game part's quest objects (i32; -1 for none, skipped on loading). A count past the data, an index
    // outside the objects or one object saved twice throws before anything changes; the first shown item is kept
    // within the loaded items.
    virtual void Serialize(CArchive& archive, uint32_t nVersion);

    // --- Drawing: the strip's frame, the cells with their items, the pictures flying in and the panel's effects ---
    // Positions are in the panel's space under the graphics transform in force, unless a screen transform is named.
    // The extent of the coin counter's text ("COIN_COUNTER" with 99 and 99) in the list font; nothing drawn. Throws
    // the locale's error when the text is missing.
    virtual Engine::Geometry::CVector2 MeasureCoinCounter();
    // The desktop strip ("inv-top-1", stretched "inv-top-2", "inv-top-3") unless bSkipFrame, and with bWithCentre the
    // centre piece "inv-top-center" at the top of the screen with the coin glint; the centre piece's rectangle is
    // kept as the top centre rectangle. Every piece is moved by the offset.
    virtual void DrawTop(bool bSkipFrame, bool bWithCentre, const Engine::Geometry::CVector2& offset);
    // A three-piece bar ending 5 pixels below the cell row: the middle piece stretched over the row less 200 pixels
    // at each end, the end pieces 45 pixels beyond the row's ends.
    virtual void DrawBar(const char* pLeft, const char* pMiddle, const char* pRight);
    // The phone backgrounds at the panel rectangle's top-left (raised when taller than it): the item row's, after
    // which the top centre rectangle is the panel's centre; the hidden-object list's, moved by (x, y). Then the covers over
    // the row's ends.
    virtual void DrawSmallTop();
    virtual void DrawSmallHoFrame(float x, float y);
    virtual void DrawSmallCovers();
    // The desktop and phone passes, the view moved by (dx, dy): the frame, the row's effects, the items of the shown
    // cells (one more on each side, two on the side a scroll glide comes from) and the covers.
    virtual void DrawItemsDesktop(float dx, float dy);
    virtual void DrawItemsPhone(float dx, float dy);
    // One cell picture: without touch input its shadow frame at the shadow point when the shadow shows, and with
    // bDrawMain the picture frame at the picture point, both centred and scaled by the game's item scale times
    // fScale. The sprite's own frame is restored.
    void DrawItemSprite(bool bDrawMain, int32_t nShadowFrame, int32_t nMainFrame,
                        Engine::Graphics::CSpriteInstance& sprite, float fScale, float fShadowAlpha,
                        const Engine::Geometry::CVector2& shadowPoint, const Engine::Geometry::CVector2& mainPoint);
    // "parts/all" under a composite's picture, a quarter cell below the point, in the numbers font; nothing for an
    // object without parts, with no part put, or complete with its counter faded out.
    void DrawFractionalCount(const Engine::Geometry::CVector2& position, const CQuestObject& object);
    // The pictures of objects flying to their cells and of parts flying in, at their own flight transforms (screen
    // space, under the graphics transform in force).
    virtual void DrawFlyingItems(Engine::Graphics::CDrawContext& context);
    // The object's picture at its flight transform with its tail emitter and its inventory emitter (below or above
    // the picture as the object says); nFrame -1 shows its inventory picture frame.
    void DrawObjectSprite(Engine::Graphics::CSpriteInstance& sprite, CQuestObject& object,
                          Engine::Graphics::CDrawContext& context, int32_t nFrame = -1);
    // The tails of landed flights: those that landed on the classic list (bToList) or on the row.
    void DrawFlightEffects(bool bToList);
    // The last frame of each hidden-object group head whose counter shows, at its list position.
    virtual void DrawHOCounterOverlays(CQuestLocationController* pLocation);
    // The frame an object shows in its cell: 1 for a part of a composite or a sprite of 3 or 4 frames, else 0;
    // and its shadow's frame: 2 for 3 or 4 frames, else the last one. Both kept within the sprite's frames.
    static int32_t InventoryPictureFrame(const CQuestObject& object, int32_t nFrameCount);
    // The frame a dragged item shows: 1 for a part of another object or a sprite of 3 or 4 frames, else 0; the last
    // frame when the sprite has no such frame.
    static int32_t GetDraggedItemFrame(int32_t nFrameCount, bool bPart);
    static int32_t InventoryShadowFrame(int32_t nFrameCount);
    // The dragged item's sprite at the point, scaled, with the draw flags and alpha.
    virtual void DrawDraggedItem(float x, float y, float fScale, uint32_t nFlags, float fAlpha);
    // Moves the shown items by whole pages; the first shown item stays within the items.
    virtual void MovePage(int32_t nDelta);
    void SetNumbersFont(Engine::Graphics::CFont* pFont);

private:
    void DrawItems(bool bPhone, float dx, float dy);
    void DrawDesktopCovers();
    // The phone background of that name at the panel rectangle's top-left moved by (x, y).
    void DrawPhoneBackground(const char* pName, float x, float y);
    // The emitter drawn from whichever of the game part's particle files made it.
    void RenderEmitter(const Engine::CGlimEmitterInstance* pEmitter) const;
    // The particle systems' view record.
    void SetParticleView(const Engine::Geometry::CMatrix23& view) const;
    Engine::Graphics::CSpriteInstance* PanelSprite(const char* pName) const;
    Engine::Graphics::CGraphics* DrawGraphics() const;

public:
    // --- end of drawing ---

    // --- Input ---
    // The selection ends: the item flies back into its cell, or (without fly-back) is put there at once.
    virtual void CancelSelection(bool bFlyBack);
    // The panel slides in or out: the classic word list's strip is shown or still fading out, and its opacity
    // (GetListAlpha) is the slide value.
    bool IsSliding() const { return m_bListActive; }
    // Items follow the page on show.
    bool HasItemsAfterPage() const;
    // The selected item locks: it stays selected until it is used.
    bool SelectedItemLocks() const { return m_pSelected != nullptr && m_bSelectionLocks; }

    // --- The item caption: the name of the item the pointer rests on ---
    // Builds the caption from the layer "QuestInventoryHint" of the panel's place with the panel's sprites and the
    // game part's text font, and reads "quest_hint_start_time", "quest_hint_offset" and "quest_hint_fade_time"
    // (required). The caption starts hidden.
    void CreateQuestHint();
    // Once per frame with the pointer in panel space: the item under it pulses and, once the pointer has rested on
    // it for the delay (and no drag scroll runs), the caption shows its name at the pointer on the screen (through
    // the game part's panel-to-screen transform). True when the pointer is over a cell.
    bool OnHover(float x, float y, double fStep);
    // Every drop of the selection hides the caption, whatever it was doing.
    void HideQuestHintOnDrop();
    // --- end of the item caption ---

    // --- Cell effects: what a quest object's landing in its cell starts ---
    // The effect "item_inv_quest" starts on the item's cell (nothing past the items); the item's object keeps it
    // as its attached effect.
    virtual void CreateItemEffect(int32_t nIndex);
    // Places the emitter on the cell of the index, or on the classic list's entry of that index, and keeps it until
    // it has finished; a cell's object keeps it as its attached effect.
    void AttachEffect(Engine::CGlimEmitterInstance* pEmitter, bool bInList, int32_t nIndex);
    // Keeps the tail of a landed flight until it has played out; bToList: it landed on the classic list.
    void AddFlightEffect(Engine::CGlimEmitterInstance* pEmitter, bool bToList);
    // --- end of cell effects ---

    // --- The row of cells: layout, geometry, items, scrolling, selection, the step and the landing of parts ---
    // The row from the objects "inventory", "inventory_cell" and "inventory_picture_cell" of the place's layer
    // "game" and the screen width. Throws for a cell without width or height; at least one cell shows.
    void LayoutCells();
    // The centre of the item's cell with its slide and the scroll glide (cell size: the panel's when 0).
    Engine::Geometry::CVector2 GetCellCenter(int32_t nIndex, int32_t nCellWidth = 0, int32_t nCellHeight = 0) const;
    // The same, moved by the drag offset while a touch drag scrolls the row.
    Engine::Geometry::CVector2 GetCellCenterDragged(int32_t nIndex, float fDragOffset, int32_t nCellWidth = 0,
                                                    int32_t nCellHeight = 0) const;
    // The centre of the grid cell counted from the first cell, without scrolling.
    Engine::Geometry::CPoint GetGridCellCenter(int32_t nIndex, int32_t nCellWidth = 0, int32_t nCellHeight = 0) const;
    // The item index under the point of the panel's space, -1 when none (the caller rejects indices past the
    // items): the test runs on the pixel the point lies in, over the shown cells and the cells' height.
    int32_t HitTestCell(float x, float y) const;
    // A screen point in the panel's space through the game part's screen-to-panel transform, rounded half up.
    Engine::Geometry::CPoint ScreenToPanel(const Engine::Geometry::CVector2& screen) const;
    // The cell centre of the object's item on screen (rounded half up); (0, 0) without an item.
    Engine::Geometry::CPoint GetItemScreenPosition(const CQuestObject* pObject) const;
    Engine::Geometry::CPoint GetItemScreenPositionByName(const Engine::CString& blockName) const;
    // The item of the object (of its composite for a part), appended when it has none; isNew is false only when the
    // object had an item of its own.
    int32_t FindOrAddItem(CQuestObject* pObject, bool& bIsNew);
    // Puts the picked-up object into the panel: flying to its cell, or there at once with the cell's effect unless
    // quiet. The item's index.
    int32_t AddItem(CQuestObject* pObject, bool bFly, bool bQuiet);
    // Exchanges two items; both shadows start from 0.
    void SwapItems(int32_t a, int32_t b);
    // One cell along (+1 or -1) with a glide; ignored while a glide runs.
    void Scroll(int32_t nDirection, bool bFast);
    int32_t GetMaxFirstVisible() const;
    // Queues the steps that bring the last items into view.
    void ScrollToEnd();
    bool CanScrollRight() const { return m_nFirstVisible < GetMaxFirstVisible(); }
    // The object becomes the selection (never one in a combine slot), with the sound "hidden_item_select".
    void SelectItem(CQuestObject* pObject, bool bInstantShadow);
    void SelectItemAt(int32_t nIndex);
    // A press on the panel: action 1 cancels the selection, any other picks, swaps or combines the item under the
    // point (panel space).
    void UpdateSelection(int32_t nAction, int32_t x, int32_t y, const CQuestObject* pIgnored, double fTime,
                         double fStep);
    // Both objects reach one action block: the selection drops, the combine views close and both items leave.
    bool TryCombine(CQuestObject* pFirst, CQuestObject* pSecond, double fTime, double fStep);
    // The row's step: scroll queue and glide, finished effects, coin glint, shadows, slides, the classic list's
    // fade, the zoom pulse, the caption and, under touch input, the drag scroll.
    void Update(bool bTapReleased, bool bListShown, bool bAnimateZoom, int32_t x, int32_t y, double fTime,
                double fStep);
    // Every part still flying lands at once.
    void LandPendingParts(double fTime, double fStep);
    // The object flying in joins the parts in flight (once), which LandPendingParts lands at once; the game part
    // takes it out when it is put in place.
    void AddPartInFlight(CQuestObject* pObject);
    void RemovePartInFlight(const CQuestObject* pObject);
    // --- end of the row of cells ---

    // --- The classic word list: the location's HO list shown as words, struck through as they are found ---
    // The list's data (groups, entry states, counts, visible bits) is the location's; the panel keeps the entry
    // positions, the per-group counts of the last draw and the stroke effects.
    // Fills the entry positions from "classic_hidden_*": one page of the list's page size in positions in rows, then the
    // midpoint of the first and the last one for the entry that stays alone.
    void LayoutClassicHiddenList();
    // Lays the list out again after a find; a panel without its game has no list.
    virtual void RelayoutClassicHiddenList();
    // The display entry of the listed group that holds the object; the number of listed groups when none does.
    int32_t GetClassicListSlot(const CQuestLocationController* pLocation, const CQuestObject* pObject) const;
    // The centre of that entry's box; (0, 0) when no listed group holds the object or the entry has no position.
    Engine::Geometry::CPoint GetClassicListSlotCenter(const CQuestLocationController* pLocation,
                                                      const CQuestObject* pObject) const;
    // Words, counts, strokes and the list's effects of the location's listed groups.
    virtual void DrawClassicHiddenList(CQuestLocationController* pLocation);
    // One word in a box of one column and, after the word's width and the gap, its count (when there is one).
    void DrawListText(Engine::Graphics::CTextRenderer& renderer, const Engine::CString& word,
                      const Engine::CString& count, const Engine::Geometry::CPoint& position, int32_t nGap);
    // The effect (and, with "classic_hidden_set_two_line_stroke_emmiters", a second one running backwards) follows
    // a spline of the common place's layer "ClassicHiddeInvGlimSplines" from the centre of entry k.
    void StartStrokeEffect(const Engine::CString& effectName, int32_t nEntry);
    // Every stroke emitter stops and all of them are dropped.
    void ClearStrokeEffects();
    // Moves the stroke emitters along their splines by their entries' states (the panel's step runs it).
    void AdvanceStrokeEffects();
    // A column of the list and the line height of the list's word font.
    int32_t GetClassicListColumnWidth() const;
    int32_t GetClassicListLineHeight() const;
    // The centre of entry k's box; false (and (0, 0)) for an entry without a position, logged once per location.
    bool GetClassicListEntryCenter(int32_t nEntry, const CQuestLocationController* pLocation,
                                   Engine::Geometry::CPoint& centre) const;
    // --- end of the classic word list ---

    // --- What the panel tells its callers ---
    const std::vector<SItem>& GetItems() const { return m_items; }
    int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }
    // How many items show at once, and the first one shown.
    int32_t GetVisibleCount() const { return m_nVisibleCount; }
    int32_t GetFirstVisible() const { return m_nFirstVisible; }
    // The selection, and the second item of a combination.
    CQuestObject* GetSelected() const { return m_pSelected; }
    CQuestObject* GetSelected2() const { return m_pSelected2; }
    // The selected item is being dragged; its offset from the pointer while it is.
    bool IsItemDragged() const { return m_bItemDragged; }
    const Engine::Geometry::CVector2& GetDragOffset() const { return m_dragOffset; }
    // The panel on screen (the rectangle the place's layer "inventory" gives, else the row with its menus); the
    // cells in the panel's space (the game part's HUD matrix puts them on screen).
    Engine::Geometry::CRect GetScreenRect() const;
    Engine::Geometry::CRect GetInnerRect() const;
    // The coin counter's place in the panel's design coordinates.
    const Engine::Geometry::CIntRect& GetCoinRect() const { return m_rcCoin; }
    // The row's layout: the cells and the row with its menus (panel space), the cell and picture sizes, the
    // pictures a row of the picture list holds with their margin, the upper border and the zoom pulse's speed.
    const Engine::Geometry::CIntRect& GetCellRect() const { return m_CellRect; }
    const Engine::Geometry::CIntRect& GetPanelRect() const { return m_PanelRect; }
    int32_t GetCellWidth() const { return m_nCellWidth; }
    int32_t GetCellHeight() const { return m_nCellHeight; }
    int32_t GetPictureWidth() const { return m_nPictureWidth; }
    int32_t GetPictureHeight() const { return m_nPictureHeight; }
    int32_t GetPictureColumns() const { return m_nPictureColumns; }
    int32_t GetPictureMargin() const { return m_nPictureMargin; }
    int32_t GetUpperBorderHeight() const { return m_nUpperBorderHeight; }
    float GetZoomSpeed() const { return m_fZoomSpeed; }
    // Where the strip's centre piece was drawn last; the word list's draw lifts it.
    const Engine::Geometry::CIntRect& GetTopCenterRect() const { return m_TopCenterRect; }
    // The coin glint's phase (-1 while it waits) and its clock (negative while it waits).
    float GetCoinPhase() const { return m_fCoinPhase; }
    double GetCoinTimer() const { return m_dCoinTimer; }
    // A touch drag scrolls the row.
    bool IsDragScrolling() const { return m_bDragScrolling; }
    // How long the pointer rests on an item before its caption shows.
    float GetHintDelay() const { return m_fHintDelay; }
    // The effects on cells and list entries, and the tails of landed flights.
    const std::vector<SEffect>& GetCellEffects() const { return m_cellEffects; }
    const std::vector<SEffect>& GetFlightEffects() const { return m_FlightEffects; }
    // Items counted while they fly in: a flight adds its object once, its end takes it out.
    void AddFlyingItem(const CQuestObject* pObject);
    void RemoveFlyingItem(const CQuestObject* pObject);
    // The opacity of the word list, saved with the location.
    float GetListAlpha() const { return m_fListAlpha; }
    void SetListAlpha(float fAlpha) { m_fListAlpha = fAlpha; }
    // The entries a word page shows at once, the entries' positions, and per group of the last draw the objects
    // listed and left.
    int32_t GetVisibleInList() const { return m_nVisibleInList; }
    const std::vector<Engine::Geometry::CPoint>& GetListEntries() const { return m_ListEntries; }
    const std::vector<std::pair<int32_t, int32_t>>& GetGroupCounts() const { return m_GroupCounts; }
    // The stroke effects, index for index: forward emitters, backward ones (empty unless asked for), the splines
    // they follow (moved to their entries) and their entries.
    const std::vector<Engine::CRefPtr<Engine::CGlimEmitterInstance>>& GetStrokeEmitters() const
    {
        return m_StrokeEmitters;
    }
    const std::vector<Engine::CRefPtr<Engine::CGlimEmitterInstance>>& GetBackStrokeEmitters() const
    {
        return m_StrokeEmitters2;
    }
    const std::vector<Engine::Geometry::CSpline>& GetStrokeSplines() const { return m_StrokeSplines; }
    const std::vector<int32_t>& GetStrokeEntries() const { return m_StrokeEntries; }

    // The parts flying into the panel, in the order they took off.
    const std::vector<CQuestObject*>& GetPartsInFlight() const { return m_inFlight; }
    // Some item flies in.
    bool HasFlyingItems() const { return !m_flyingItems.empty(); }
    // The item caption, null until CreateQuestHint built it.
    const CQuestInventoryHint* GetQuestHint() const { return m_pQuestHint.Get(); }
    // The cell under the pointer (-1 for none) and the pointer, in the panel's space, as the last hover saw them.
    int32_t GetHoveredCell() const { return m_nHoveredCell; }
    Engine::Geometry::CPoint GetLastPointer() const { return {m_nLastPointerX, m_nLastPointerY}; }
    // The steps of the scroll queue still to run and their direction (+1, -1; 0 when none are queued), and the
    // glide of the last step (null when none runs).
    int32_t GetPendingScrollSteps() const { return m_nPendingScrollSteps; }
    int32_t GetPendingScrollDirection() const { return m_nPendingScrollDir; }
    const Engine::CTweenFloatAccelDecel* GetScrollGlide() const { return m_pScrollTween.Get(); }
    // The classic word list's strip is shown or still fading out.
    bool IsListActive() const { return m_bListActive; }
    // Under touch input: the pointer moved past the drag threshold with the selection held, or let it go without
    // moving (a tap).
    bool IsDragStarted() const { return m_bDragStarted; }
    bool IsTapped() const { return m_bTapped; }

    // --- The selection and its drag, as the game part drives them ---
    // The object goes to the pointer as the selection, without the sound and the tutorial's notice SelectItem gives
    // (an item taken back out of a combine slot).
    void TakeItem(CQuestObject* pObject) { m_pSelected = pObject; }
    // The selection drops where it is: nothing flies back, the drag's marks stay for the caller to end.
    void Deselect() { m_pSelected = nullptr; }
    // The second item of a combination drops.
    void ClearCombination() { m_pSelected2 = nullptr; }
    // The selected item no longer follows the pointer.
    void StopDrag() { m_bItemDragged = false; }
    // The pointer's drag of the selection becomes the item's drag: the item follows the pointer until it drops.
    void StartItemDrag();
    // The pointer moved past the drag threshold with the selection held / let the selection go without moving.
    void MarkDragStarted() { m_bDragStarted = true; }
    void MarkTapped() { m_bTapped = true; }
    // The press on the selection ends where it is, the selection kept: neither a drag nor a tap of it goes on.
    void EndPress() { m_bDragStarted = m_bTapped = false; }
    // The selection and every mark of its drag end where they are (a drag the game cancels): nothing flies back
    // and the caption stays as it is.
    void AbandonDrag();
    // The selected item locks (it stays selected until it is used), or no longer does.
    void LockSelection(bool bLocks) { m_bSelectionLocks = bLocks; }
    // The item caption hides at once (a command of the heads-up display took the player elsewhere).
    void HideLabels();
    // The item caption is hidden at once (a dialog opens over the game).
    void HideQuestHint();
    // The item caption where the panel stood it, on the screen (under the transform in force).
    void DrawQuestHint(Engine::Graphics::CDrawContext& context);

    // --- The row's scrolling and marks, as the game part drives them ---
    // The row shows from its first item at once: queued steps and a glide of the old layout are dropped.
    void ScrollToStart();
    // The object's group counts as marked in the hidden-object list (IsItemGroupMarked), until the marks clear.
    void MarkGroupItem(const CQuestObject* pObject);
    void ClearGroupMarks() { m_markedGroupItems.clear(); }

private:
    std::vector<SItem> m_items;
    int32_t m_nVisibleCount = 7;
    int32_t m_nFirstVisible = 0;
    std::vector<const CQuestObject*> m_flyingItems;
    // Groups marked through MarkGroupItem; the location's own list marks its groups too (see IsItemGroupMarked).
    std::vector<const CQuestObject*> m_markedGroupItems;
    CQuestObject* m_pSelected = nullptr;
    CQuestObject* m_pSelected2 = nullptr;
    // The panel's rectangle as the place's layer "inventory" gives it; none without that layer's object.
    std::optional<Engine::Geometry::CRect> m_placedPanelRect;
    bool m_bItemDragged = false;
    Engine::Geometry::CIntRect m_rcCoin;
    // The row with its menus.
    Engine::Geometry::CIntRect m_PanelRect;
    // The drag started; the selection locks (nothing in the game locks it yet).
    bool m_bDragStarted = false;
    bool m_bSelectionLocks = false;
    // The selected item's offset from the pointer while dragged.
    Engine::Geometry::CVector2 m_dragOffset;
    // Objects flying into the panel.
    std::vector<CQuestObject*> m_inFlight;
    Engine::CRefPtr<CQuestInventoryHint> m_pQuestHint;
    // The cell under the pointer and the pointer, in the panel's space, as the last hover saw them.
    int32_t m_nHoveredCell = -1;
    int32_t m_nLastPointerX = 0;
    int32_t m_nLastPointerY = 0;
    bool m_bTapped = false;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pScrollTween;
    int32_t m_nPendingScrollDir = 0;
    int32_t m_nPendingScrollSteps = 0;
    bool m_bListActive = false;
    float m_fListAlpha = 0.0f;

    const CGameSettings& Settings() const;
    void StartGlide(float fFrom, double dDuration);
    bool IsGlideAlive() const;
    void UpdateTouchDrag(bool bTapReleased, int32_t x, int32_t y);

    // Where the strip's centre piece was drawn last.
    Engine::Geometry::CIntRect m_TopCenterRect;
    // The item caption's delay and the time the pointer has rested, on which object.
    float m_fHintDelay = 0.0f;
    float m_fHintTimer = 0.0f;
    CQuestObject* m_pHintObject = nullptr;
    std::vector<SEffect> m_cellEffects;
    std::vector<SEffect> m_FlightEffects;

    // The row: the drag threshold and the drag scroll, the selection held, the coin glint, the layout's measures
    // and the touch drag's start.
    int32_t m_nDragThreshold = 0;
    bool m_bDragScrolling = false;
    bool m_bSelectionHeld = false;
    float m_fCoinPhase = -1.0f;
    double m_dCoinTimer = -1.0;
    Engine::Geometry::CIntRect m_CellRect;
    int32_t m_nCellWidth = 0;
    int32_t m_nCellHeight = 0;
    int32_t m_nPictureWidth = 0;
    int32_t m_nPictureHeight = 0;
    int32_t m_nMenuWidth = 0;
    int32_t m_nDecorWidth = 0;
    int32_t m_nPictureColumns = 0;
    int32_t m_nPictureMargin = 0;
    int32_t m_nCellCenterY = 3;
    int32_t m_nUpperBorderHeight = 0;
    float m_fZoomSpeed = 0.0f;
    float m_fZoomAmountMax = 0.0f;
    int32_t m_nDragStartX = 0;
    int32_t m_nDragStartY = 0;

    // The classic word list: its page size, entry positions, group counts (room for the usual sixteen groups is
    // kept, so a draw's rebuild allocates nothing) and stroke effects.
    int32_t m_nVisibleInList = 0;
    std::vector<Engine::Geometry::CPoint> m_ListEntries;
    std::vector<std::pair<int32_t, int32_t>> m_GroupCounts;
    std::vector<Engine::CRefPtr<Engine::CGlimEmitterInstance>> m_StrokeEmitters;
    std::vector<Engine::CRefPtr<Engine::CGlimEmitterInstance>> m_StrokeEmitters2;
    std::vector<Engine::Geometry::CSpline> m_StrokeSplines;
    std::vector<int32_t> m_StrokeEntries;
    // Locations already told that their list outgrows the positions, and whether the missing spline layer was.
    mutable std::vector<const CQuestLocationController*> m_listOverflowLogged;
    bool m_bNoStrokeSplinesLogged = false;

    CPartGame* m_pPartGame = nullptr;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pGamePlace;
    Engine::CWeakPtr<Engine::Graphics::CSprFile> m_pGameSprites;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pHOWhiteFont;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pHOYellowFont;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pItemFont;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pTextFont;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pNumbersFont;
};
