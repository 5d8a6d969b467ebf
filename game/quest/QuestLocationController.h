#pragma once
// The controller of a chapter's location or hidden-object scene: made from a location block by the chapter load,
// it holds the location's places, its hidden-object list, hints shown in it and its scenes.

#include "engine/core/AffineDecompose.h"
#include "engine/core/Color.h"
#include "engine/core/Matrix23.h"
#include "engine/core/Point.h"
#include "engine/core/Polyline.h"
#include "engine/core/Rect.h"
#include "engine/core/Spline.h"
#include "engine/core/Referenced.h"
#include "engine/core/Vector.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/logic/QuestLogicController.h"
#include "game/dialogs/screens/ScenePlayer.h"
#include "game/quest/QuestHintMarker.h"
#include "game/quest/QuestLogicObject.h"
#include "game/quest/TweenParallelGroup.h"
#include "sdk/particles/host/GlimEmitterInstance.h"
#include "sdk/place/PlaceFile.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Engine {
class CRandom;
}

namespace Engine::Graphics {
class CSprFileHolder;
class CSpriteInstance;
}

namespace LogicSDK {
class CLogicBlock;
class CLogicConnector;
}  // namespace LogicSDK

namespace PlaceSDK {
class CLineBatch;
class CPlaceFile;
class CPlaceLayerInstance;
class CPlaceObject;
class CPlaceObjectInstance;
}  // namespace PlaceSDK

class CQuestLocationController;
class CQuestObject;

// What a location block sets on its location; the chapter load fills it in once.
struct SLocationBlockSettings {
    PlaceSDK::CPlaceObjectInstance* m_pMapMarker = nullptr;
    bool m_bCutscene = false;
    bool m_bCanBeAboveInventory = false;
    float m_fForceCrossFadeTime = -1.0f;
    bool m_bSimpleCrossFade = false;
    bool m_bExitOnEmptyClick = false;
    bool m_bZoomInOnCrossFade = false;
    bool m_bHasZoomPoint = false;
    float m_afZoomPoint[2] = {0.0f, 0.0f};
    bool m_bEnabledAtStart = false;
};

// The controller of one location or hidden-object scene.
class CQuestLocationController : public CQuestLogicController, protected SLocationBlockSettings {
    QV_CLASS_TYPE_NODE(CQuestLocationController, CQuestLogicController)
public:
    CQuestLocationController(CPartGame* pPartGame, LogicSDK::CLogicBlock* pBlock)
        : CQuestLogicController(pPartGame), m_pBlock(pBlock)
    {
    }
    // The location of a place file as the chapter load makes it; its block is bound later.
    CQuestLocationController(CPartGame* pPartGame, PlaceSDK::CPlaceFile* pPlace, bool bHiddenObjectScene);
    ~CQuestLocationController() override;

    // Sets the block's reached flag.
    void Activate(const CLogicActivation& activation) override;
    // Takes the location's logic block; a second block is logged as a duplicate (by the names of the two blocks'
    // logic layers) and wins.
    void SetBlock(LogicSDK::CLogicBlock* pBlock);
    // The location's own scene player, made on first use over the game part's place files.
    CScenePlayer& GetScenePlayer();
    // Plays the sub-scene on the location's player and records the play with the game part.
    virtual void PlayScene(const Engine::CString& name, PlaceSDK::CPlaceFile& place, bool bEndless, bool bLimit,
                           double fLimit, const SScenePlayOptions& options, double fStartTime);
    // A scene (a blocking one only, when asked) plays on the location's player.
    virtual bool IsScenePlaying(bool bBlockingOnly) const;
    void SetName(const Engine::CString& name) { m_name = name; }
    const Engine::CString& GetName() const { return m_name; }
    // A new counted reference to the place.
    Engine::CRefPtr<PlaceSDK::CPlaceFile> GetPlace() const;
    bool IsHiddenObjectScene() const { return m_bHiddenObjectScene; }

    // Shows a hint on the object (or, without one, on the inventory item the value names) with the visual of that
    // kind (-1: the plain pointer); it stays among the shown hints. An object gets a marker whose tail flies from
    // the hint button; an item of the inventory points at the object it is to be used on (the value, else the
    // target of its hinted use here), the tail passing the item's cell; an item alone gets a marker on its cell.
    virtual void ShowHint(CQuestObject* pObject, intptr_t nValue, int32_t nVisual, bool bFlag);
    // A marker on the item's cell in the inventory.
    void ShowItemHint(CQuestObject& item);
    // A marker with a way-pointing picture ("hint_%i") still shows.
    bool HasHintPictures() const;
    bool IsHintShown(const CQuestObject* pObject, intptr_t nValue) const;
    // A coin went into its place: one fewer to put, and the sound "coin_put".
    virtual void OnCoinPut(CQuestObject* pObject);
    // An item of the hidden-object list was found: it is done, no longer to find, and its listed entry is struck.
    virtual void OnHOItemFound(CQuestObject* pObject);

    // The puzzle open in the location, or null.
    Engine::CRefPtr<CQuestLogicObject> GetActiveLogicObject() const { return m_pActiveLogicObject; }
    void SetActiveLogicObject(CQuestLogicObject* pObject)
    {
        m_pActiveLogicObject = Engine::CRefPtr<CQuestLogicObject>(pObject);
    }
    // The hidden-object logic file of the scene.
    void SetHOLogicFile(const Engine::CString& name) { m_hoLogicFile = name; }
    const Engine::CString& GetHOLogicFile() const { return m_hoLogicFile; }
    // The place the location opens over (its block's "BgPlaceFile"), null when none.
    Engine::CRefPtr<PlaceSDK::CPlaceFile> GetBackgroundPlace() const { return m_pBackgroundPlace; }
    void SetBackgroundPlace(PlaceSDK::CPlaceFile* pPlace)
    {
        m_pBackgroundPlace = Engine::CRefPtr<PlaceSDK::CPlaceFile>(pPlace);
    }
    // The location's link to the location it opens over is alive.
    bool IsWindowLocation() const { return m_pWindowParent != nullptr; }

    // --- What the chapter load and the game part change ---
    // What the location block sets; the chapter load takes the location's own values, fills in what the block names
    // and hands them back once.
    using SBlockSettings = SLocationBlockSettings;
    SBlockSettings GetBlockSettings() const;
    void ApplyBlockSettings(const SBlockSettings& settings);
    PlaceSDK::CPlaceObjectInstance* GetMapMarker() const { return m_pMapMarker; }
    bool IsCutscene() const { return m_bCutscene; }
    bool CanBeAboveInventory() const { return m_bCanBeAboveInventory; }
    float GetForceCrossFadeTime() const { return m_fForceCrossFadeTime; }
    bool IsSimpleCrossFade() const { return m_bSimpleCrossFade; }
    bool ExitsOnEmptyClick() const { return m_bExitOnEmptyClick; }
    bool ZoomsInOnCrossFade() const { return m_bZoomInOnCrossFade; }
    bool HasZoomPoint() const { return m_bHasZoomPoint; }
    float GetZoomPoint(int32_t nAxis) const { return m_afZoomPoint[nAxis]; }
    bool IsEnabledAtStart() const { return m_bEnabledAtStart; }
    // The point the view zooms to at a window change.
    void SetZoomPoint(float x, float y)
    {
        m_afZoomPoint[0] = x;
        m_afZoomPoint[1] = y;
    }
    // A window location opens over this one: it is one of its windows and sub-locations.
    void AddWindowLocation(CQuestLocationController* pWindow)
    {
        pWindow->m_pParentLocation = this;
        pWindow->m_pWindowParent = this;
        m_windowLocations.push_back(pWindow);
        m_subLocations.push_back(pWindow);
    }
    CQuestLocationController* GetWindowParent() const { return m_pWindowParent; }
    CQuestLocationController* GetParentLocation() const { return m_pParentLocation; }
    const std::vector<CQuestLocationController*>& GetWindowLocations() const { return m_windowLocations; }
    const std::vector<CQuestLocationController*>& GetSubLocations() const { return m_subLocations; }
    // The chapter's statistics: a press on nothing, a cursor freeze.
    void CountEmptyClick() { ++m_nEmptyClicks; }
    void CountFreeze() { ++m_nFreezes; }
    int32_t GetEmptyClicks() const { return m_nEmptyClicks; }
    int32_t GetFreezes() const { return m_nFreezes; }
    // Touch input: the candidate the periodic sparkle takes next of nCount, in turn.
    int32_t NextSparkleIndex(int32_t nCount)
    {
        const int32_t nIndex = m_nSparkleCounter < nCount ? m_nSparkleCounter : 0;
        m_nSparkleCounter = nIndex + 1 < nCount ? nIndex + 1 : 0;
        return nIndex;
    }
    int32_t GetSparkleCounter() const { return m_nSparkleCounter; }
    // Touch input: the view's visible rectangle as a window opens over the location.
    void SaveViewRect(const Engine::Geometry::CRect& rect)
    {
        m_savedViewRect = rect;
        m_bViewRectSaved = true;
    }
    const Engine::Geometry::CRect& GetSavedViewRect() const { return m_savedViewRect; }
    bool IsViewRectSaved() const { return m_bViewRectSaved; }
    // The window's one way out is its back button, for the hint search's walk.
    void SetBackExit(CQuestObject* pBackButton) { m_exits = {{pBackButton, 0}}; }
    const std::vector<std::pair<CQuestObject*, int32_t>>& GetExits() const { return m_exits; }
    void AddExit(CQuestObject* pObject, int32_t nValue) { m_exits.emplace_back(pObject, nValue); }
    void ClearShownHints() { m_shownHints.clear(); }
    void AddShownHint(const CQuestObject* pObject, intptr_t nValue) { m_shownHints.emplace_back(pObject, nValue); }
    const std::vector<std::pair<const CQuestObject*, intptr_t>>& GetShownHints() const { return m_shownHints; }
    // The coin panel: the first crystal's tip keeps the panel up; a change closes it.
    void KeepPanelUp() { m_fPanelVisibility = 1.0f; }
    void ClosePanel()
    {
        m_fCoinPanelTimer = 0.0f;
        m_fPanelVisibility = 0.0f;
    }
    float GetPanelVisibility() const { return m_fPanelVisibility; }
    void SetPanelVisibility(float fVisibility) { m_fPanelVisibility = fVisibility; }
    void SetCoinPanelTimer(float fTimer) { m_fCoinPanelTimer = fTimer; }
    float GetCoinPanelTimer() const { return m_fCoinPanelTimer; }
    // The hidden-object scene: its action-object controller and index, its classic hidden objects; its play starts
    // with the active listed objects to find and no time or hints used, and stops at the win.
    void SetHOController(CQuestLogicController* pController) { m_pHOController = pController; }
    CQuestLogicController* GetHOController() const { return m_pHOController; }
    void SetHOIndexZero(bool bIndexZero) { m_bHOIndexZero = bIndexZero; }
    bool IsHOIndexZero() const { return m_bHOIndexZero; }
    void ClearClassicHiddenObjects() { m_classicHiddenObjects.clear(); }
    void AddClassicHiddenObject(CQuestObject* pObject) { m_classicHiddenObjects.push_back(pObject); }
    const std::vector<CQuestObject*>& GetClassicHiddenObjects() const { return m_classicHiddenObjects; }
    void StartHOPlay();
    void StopHOPlay() { m_bHOPlaying = false; }
    bool IsHOPlaying() const { return m_bHOPlaying; }
    void CountHOHint() { ++m_nHOHintsUsed; }
    int32_t GetHOHintsUsed() const { return m_nHOHintsUsed; }
    double GetHOPlayTime() const { return m_fHOPlayTime; }
    const std::vector<CQuestObject*>& GetItemsToFind() const { return m_itemsToFind; }
    void SetItemsToFind(const std::vector<CQuestObject*>& items) { m_itemsToFind = items; }
    // The scene's statistics as a restored chapter state gives them.
    void SetHOStatistics(double fPlayTime, int32_t nEmptyClicks, int32_t nFreezes, int32_t nHintsUsed)
    {
        m_fHOPlayTime = fPlayTime;
        m_nEmptyClicks = nEmptyClicks;
        m_nFreezes = nFreezes;
        m_nHOHintsUsed = nHintsUsed;
    }
    bool HasItemsToFind() const { return !m_itemsToFind.empty(); }
    // After a restore: the items found in the restored state are no longer to find.
    void RefreshHiddenObjectList();
    // A hidden-object scene with items still to find.
    bool IsHiddenObjectSceneWithItems() const { return m_bHiddenObjectScene && HasItemsToFind(); }
    // The zoom of a fading window: uniform about the location's zoom point, or without one (x of 0 or less) about
    // the centre of "rect" on "bg", from "location_fade_min_zoom" to 1 along the ease-in-out quadratic or, when
    // asked, the back-ease-out that overshoots before the end. Returns that centre. The centred form always takes
    // the centre of "rect".
    Engine::Geometry::CVector2 GetFadeZoom(Engine::Geometry::CMatrix23& zoom, float fProgress, bool bOvershoot) const;
    Engine::Geometry::CVector2 GetFadeZoomCentred(Engine::Geometry::CMatrix23& zoom, float fProgress,
                                                  bool bOvershoot) const;
    // A finished open puzzle completes its action-object block, whose output connectors fire; the puzzle is kept
    // for its closing.
    void CompleteLogicObject(double fTime, double fStep);
    // The centre of "rect" on the place's "bg" layer; throws when the place lacks it.
    Engine::Geometry::CVector2 WindowRectCenter() const;

    // --- As the game part's frame draws the location ---
    // The background place (the one a window opens over) at fBackgroundAlpha unless skipped or the back buffer is
    // kept, then the location's own place at fAlpha unless skipped.
    virtual void Render(float fAlpha, float fBackgroundAlpha, bool bSkipBackground, bool bSkipOwn, bool bHints,
                        bool bCustomRender, bool bKeepBackBuffer);
    // The location alone while the screen zooms to black.
    virtual void RenderZoomed(float fAlpha, bool bCustomRender);
    // The coin panel's expansion (0 minimized .. 1 expanded).
    float GetCoinPanelExpansion() const { return m_fCoinPanelExpansion; }

    // --- Drawing, hint markers, active places and fading effects ---
    // One place's layers, "pickup" and layers named with '@' left out: clipped to "cliprect" of "bg" until its
    // "noclip"; interactive drawing switches each layer's blend, lets objects that draw themselves do so and shows
    // the open (else the finished) puzzle at "render_minigame", skipping what lies between it and "noclip".
    void RenderPlace(PlaceSDK::CPlaceFile& place, float fAlpha, bool bInteractive);
    // A person's own layer in place of its object, centred on it (mirrored with "PersonFlip") at brightness f.
    void RenderPersonLayer(CQuestObject& person, float f, Engine::Graphics::CDrawContext& context);
    // Touch screens: black bands left of, above and right of the place's "workspace" (the band below is the
    // inventory's).
    void RenderWorkspaceMask(PlaceSDK::CPlaceFile& place);
    // A marker at a scene point, its tail flying from the hint button when a source object sends it.
    void AddHintMarkerAt(CQuestObject* pSource, Engine::CTweenNode* pSceneTween, bool bFlyByScene, bool bNoTail,
                         float x, float y);
    // A marker on the object's hint point; the picture "hint_%i" of the index, "hint" for -1.
    void AddHintMarkerForObject(CQuestObject* pTarget, CQuestObject* pSource, Engine::CTweenNode* pSceneTween,
                                bool bFlyByScene, int32_t nHintIndex);
    // Stops and drops every marker and fading effect.
    void ClearHintVisuals();
    // "hint_inv" of the game part's absolute effects at the point.
    Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateInventoryHintEmitter(float x, float y);
    // "active_place" on the object ("active_place_2" under touch input or when asked).
    void ShowActivePlace(CQuestObject* pObject, bool bSecondStyle);
    void ClearActivePlaces();
    // The markers not reached through the back button (that pass draws nothing), each in the common place's
    // picture at its position.
    void RenderHintMarkers(bool bBackButtonPass, float fAlpha);
    // One step of the markers (their hint indices go to the list when given) and the fading effects; whether a
    // marker still shows.
    bool UpdateHintMarkers(double dt, std::vector<int32_t>* pShownHintIndices);
    struct SFadingEffect {
        Engine::CRefPtr<Engine::CGlimEmitterInstance> pEmitter;
        float fAge = 0.0f;
    };
    const std::vector<Engine::CRefPtr<Engine::CGlimEmitterInstance>>& GetActivePlaces() const { return m_activePlaces; }
    const std::vector<Engine::CRefPtr<CQuestHintMarker>>& GetHintMarkers() const { return m_hintMarkers; }
    // Emitters of released markers while they fade out over half a second.
    const std::vector<SFadingEffect>& GetFadingEffects() const { return m_fadingEffects; }

private:
    Engine::CRefPtr<CQuestHintMarker> NewHintMarker() const;
    // The flight's start (the hint button), middle and extra points for a marker a source object sends.
    void SupplyHintFlight(CQuestHintMarker& marker) const;
    void StartHintTail(CQuestHintMarker& marker) const;

public:
    // --- end of drawing, hint markers, active places and fading effects ---

    // --- Input: what the frame update and the click routing ask of the location ---
    // A scene that holds the player's input plays on the location's player.
    virtual bool HasFlaggedScene() const;
    // The hint markers the location shows on the object go: shown ones fade out and their emitters move to the
    // fading effects.
    virtual void ClearObjectHints(const CQuestObject* pObject);
    // A byte of the location block whose meaning content decides; an autosave between two locations skips while
    // either has it.
    bool HasLocationFlag() const { return m_bLocationFlag; }
    LogicSDK::CLogicBlock* GetBlock() const { return m_pBlock; }

    // The periodic hint sparkle: the object it shows on (null for none), and in touch input the index of the next
    // candidate in turn. The sparkle is the object's active place; it replaces the one before.
    void ShowSparkle(CQuestObject* pObject);
    CQuestObject* GetSparkleObject() const { return m_pSparkleObject; }
    // Opened by a connector and not completed since.
    bool IsOpen() const { return m_bOpen; }
    // Opened by a connector; saved.
    bool IsNewlyOpened() const { return m_bNewlyOpened; }
    // The location is complete (its location-complete dialog comes once it is entered).
    bool IsWon() const { return m_bWon; }
    // --- Location controller: activation, the step, the open puzzle, the save and the scenes ---
    // Saved with the chapter: open, the saved text, the list's form, complete (m_bWon), newly opened, the HO time and
    // counters, HO won, the HO list's containers, the panel's list opacity, the HO controller's block, the open
    // puzzle with its own data and, under touch input, keep above inventory. A load checks every count against the
    // bytes left and every index against its list: "CQuestLocationController::Serialize(...) : FAILED : Bad saved
    // index %d".
    bool Serialize(CArchive& ar) override;
    // One step of the location on screen: its main scene, the coin panel, the panel's fade, the open puzzle (given
    // the caller's pointer), the above-inventory level, the HO time, the hint markers and the fading effects. The
    // "hint_%i" indices of the markers go to the list when one is given; the answer tells whether a marker still
    // shows.
    bool Update(double fTime, double fStep, bool bUseInput, bool& bButton, float x, float y,
                std::vector<int32_t>* pShownHintIndices = nullptr);
    // Completes the open puzzle when it is done; else hands it the pointer (its own position and button under touch
    // input) and updates it; a puzzle that took the click clears the caller's button.
    void CompleteLogicObject(bool bUseInput, bool& bButton, double fTime, double fStep, float x, float y);
    // The finished puzzle still drawn until the player has left; dropped once no change runs and the location is not
    // the current one.
    Engine::CRefPtr<CQuestLogicObject> GetKeptLogicObject() const { return m_pClosingLogicObject; }
    void ReleaseKeptLogicObject();
    // Records the place objects (groups' children included) that the game part's quest objects drive, with their
    // visibility now; the restore gives each its recorded visibility back, after resetting the scene when asked.
    void CollectPlaceObjects();
    void RestoreObjectVisibility(bool bResetScene);
    // Loads the sprite files the place of this location and of each sub-location lists (nothing when a parent
    // location preloads them); a missing file throws the sprite files' error.
    void PreloadSprites();
    bool IsControlledPlaceObject(const PlaceSDK::CPlaceObject* pObject) const;
    bool IsAboveInventoryVisible() const { return m_fAboveInventoryLevel != 0.0f; }
    // How far the open puzzle shows above the inventory (0 .. 1), and whether the location keeps it there (its
    // layer's "RememberAboveInventory"; saved under touch input).
    float GetAboveInventoryLevel() const { return m_fAboveInventoryLevel; }
    bool KeepsAboveInventory() const { return m_bKeepAboveInventory; }
    // The coins flying to their places, not yet put.
    int32_t GetCoinsToPut() const { return m_nCoinCount; }
    // A coin starts its flight while the location is the current one: one more to put.
    void OnCoinFlightStarted() { ++m_nCoinCount; }
    // The scene "main" has started (PlayMainScene).
    bool IsMainSceneStarted() const { return m_bMainSceneStarted; }
    // The text saved with the location.
    const Engine::CString& GetSavedText() const { return m_savedText; }
    // The place objects CollectPlaceObjects recorded, with their visibility then.
    const std::vector<std::pair<PlaceSDK::CPlaceObject*, bool>>& GetVisibilityRecords() const
    {
        return m_visibilityRecords;
    }
    // The sprite files PreloadSprites loaded; null before, and for a location whose parent preloads.
    const Engine::CRefPtr<Engine::Graphics::CSprFileHolder>& GetPreloadedSprites() const { return m_pSprFiles; }
    // --- The hidden-object list: which objects the scene lists under which names, how far each entry is struck ---
    // Entries are listed while one of their objects is active; states, visible bits, appearance and counts are
    // indexed by the listed number. A state is -1 while the entry waits, runs from 0 to the stroke end (2) while it is
    // struck through, and a count is the number of the entry's objects still to pick.
    // Empties every container of the list.
    void ClearHOList();
    // The object joins the entry of the name (a locale id, which becomes its display name), or starts a new one.
    void AddHOItem(CQuestObject* pObject, const Engine::CString& name);
    // HO time, counters and page start again; the counts and first page (every entry of a picture list) are set;
    // a word list on the two small touch screens is ordered by ShowWordList. Entry states stay.
    virtual void StartHOList(bool bPictureList);
    // Maps the first object of every listed group to its listed number.
    void RebuildHODisplayIndex();
    // The twelve entries of a small touch screen's word list in their fixed pattern by text width; any other count
    // is logged entry by entry and throws (the number is shown in the message).
    void ShowWordList(int32_t nShown);
    // Listed entry nEntry was found: its stroke starts, and an entry with nothing left to find gets its mark. An
    // entry outside the listed ones, or a find after the win, changes nothing.
    void OnHOItemFound(int32_t nEntry);
    // Each listed entry's count becomes its number of objects not picked up.
    void RefreshHOCounts();
    // On entering the location: entries with objects to pick wait, the others are struck (a picture list's are
    // then hidden).
    void ResetHOStates();
    // The next page of a word list (n + 1 entries from the first one not shown).
    void NextWordPage();
    // Some entry is visible and every visible one is struck through.
    bool IsWordPageDone() const;
    // Places a picture list's entries in one row of the inventory panel.
    void LayoutPictureList();
    // Writes the scene's win statistics, stops the panel's strokes and closes the list: finds change nothing after.
    void OnHOWin();
    // One step of the list (availability, appearance, strokes, pages); true while every listed entry is struck (and
    // a word list has shown its last one), when the game part's queued activations run.
    bool UpdateHOList(double fStep);
    // The visible bit of the object's display entry; false outside the listed groups.
    bool IsHOGroupMarked(const CQuestObject* pObject) const;
    // The picture of the object's entry shows in the row: the entry's head has its counter shown and is seen (not
    // faded in or struck to nothing). The offer of a picture list's item.
    bool IsHOEntryAnimating(const CQuestObject* pObject) const;
    // The listed number of the group holding the object, -1 when no listed group holds it.
    int32_t FindHOEntry(const CQuestObject* pObject) const;
    // The name of the logic layer that holds the block; empty without one.
    static Engine::CString LayerNameOf(const LogicSDK::CLogicBlock* pBlock);
    // The list's one form flag, which StartHOList sets and the chapter state saves: a row of pictures instead of a
    // word list. In a hidden-object scene with it (IsPictureListScene) the panel shows the pictures in its row,
    // only the pictures on show offer their items (to a click and to the hint), the page arrows hide and the
    // panel's own input rests.
    bool IsPictureList() const { return m_bPictureList; }
    bool IsPictureListScene() const { return m_bHiddenObjectScene && m_bPictureList; }
    // The list's page, win and containers as the operations above leave them.
    int32_t GetPageCursor() const { return m_nPageCursor; }
    bool IsHOWon() const { return m_bHOWon; }
    int32_t GetListedEntryCount() const { return m_nListedEntryCount; }
    const std::vector<CQuestObject*>& GetHOObjects() const { return m_hoObjects; }
    const std::vector<Engine::CString>& GetHONames() const { return m_hoNames; }
    const std::vector<std::vector<CQuestObject*>>& GetHOGroups() const { return m_hoGroups; }
    const std::vector<float>& GetHOAvailability() const { return m_hoAvailability; }
    const std::vector<float>& GetHOStates() const { return m_hoStates; }
    const std::vector<bool>& GetHOVisible() const { return m_hoVisible; }
    const std::vector<float>& GetHOAppearance() const { return m_hoAppearance; }
    const std::vector<int32_t>& GetHOEntryCounts() const { return m_hoEntryCounts; }
    const std::map<const CQuestObject*, int32_t>& GetHODisplayIndex() const { return m_hoDisplayIndex; }
    // --- end of the hidden-object list ---
    // Scenes: the tween group and the scene player advance; "main" starts once (a place without it fails once).
    void PrepareScenes(std::vector<PlaceSDK::CPlaceFile*>* pTouched, double fTime, double fStep);
    // The location's own clock: the steps it has been shown since its first; 0 before.
    double GetClockTime() const { return m_pTweenGroup ? m_pTweenGroup->GetElapsed() : 0.0; }
    void PlayMainScene();
    bool IsFlaggedScenePlaying() const;
    void FinishRunningScenes();
    void RemoveRunningScenes();
    // The location's playbacks saved or loaded against its place.
    void SerializeScenes(CArchive& ar);

private:
    // How far the coin board is drawn out (0 .. 1).
    float m_fCoinPanelExpansion = 0.0f;
    bool m_bPictureList = false;
    int32_t m_nPageCursor = 0;
    bool m_bHOWon = false;
    int32_t m_nListedEntryCount = 0;
    Engine::CString m_savedText;
    // The HO list: its objects, and per name its group, availability, state, visible bit, appearance and count.
    std::vector<CQuestObject*> m_hoObjects;
    std::vector<Engine::CString> m_hoNames;
    std::vector<std::vector<CQuestObject*>> m_hoGroups;
    std::vector<float> m_hoAvailability;
    std::vector<float> m_hoStates;
    std::vector<bool> m_hoVisible;
    std::vector<float> m_hoAppearance;
    std::vector<int32_t> m_hoEntryCounts;
    std::map<const CQuestObject*, int32_t> m_hoDisplayIndex;

private:
    // The location's state; other layers change it through the operations above.
    // Presses on nothing and cursor freezes in this location, for the chapter's statistics.
    int32_t m_nEmptyClicks = 0;
    int32_t m_nFreezes = 0;
    // The hidden-object items still to find.
    std::vector<CQuestObject*> m_itemsToFind;
    // The location this one opens over as a window; null when the link is gone.
    CQuestLocationController* m_pWindowParent = nullptr;
    // The sparkle's next candidate in turn under touch input.
    int32_t m_nSparkleCounter = 0;
    // Touch input: the view's visible rectangle when a window opened over the location.
    Engine::Geometry::CRect m_savedViewRect;
    bool m_bViewRectSaved = false;
    // The ways out of the location: the object to click and its value.
    std::vector<std::pair<CQuestObject*, int32_t>> m_exits;
    // The hints shown now: object and value.
    std::vector<std::pair<const CQuestObject*, intptr_t>> m_shownHints;
    // The hidden-object scene: its action-object controller, its classic hidden objects and whether it plays.
    CQuestLogicController* m_pHOController = nullptr;
    std::vector<CQuestObject*> m_classicHiddenObjects;
    bool m_bHOIndexZero = false;
    bool m_bHOPlaying = false;
    double m_fHOPlayTime = 0.0;
    int32_t m_nHOHintsUsed = 0;
    // The window locations that open over this one, and the location this one opens in.
    std::vector<CQuestLocationController*> m_windowLocations;
    CQuestLocationController* m_pParentLocation = nullptr;
    std::vector<CQuestLocationController*> m_subLocations;
    // The coin panel's timer and the panel's visibility.
    float m_fCoinPanelTimer = 0.0f;
    float m_fPanelVisibility = 0.0f;

private:
    bool m_bHiddenObjectScene = false;
    Engine::CString m_hoLogicFile;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pBackgroundPlace;
    std::vector<Engine::CRefPtr<CQuestHintMarker>> m_hintMarkers;
    std::vector<Engine::CRefPtr<Engine::CGlimEmitterInstance>> m_activePlaces;
    std::vector<SFadingEffect> m_fadingEffects;
    int32_t m_nCoinCount = 0;
    bool m_bKeepAboveInventory = false;
    float m_fAboveInventoryLevel = 0.0f;
    bool m_bMainSceneStarted = false;
    // The word list's page: the entries it shows at once.
    int32_t m_nPageSize = 0;
    // The state an entry's stroke ends at.
    float m_fStrokeEnd = 2.0f;
    std::vector<std::pair<PlaceSDK::CPlaceObject*, bool>> m_visibilityRecords;
    Engine::CRefPtr<CTweenGroup> m_pTweenGroup;
    Engine::CRefPtr<Engine::Graphics::CSprFileHolder> m_pSprFiles;
    Engine::CRefPtr<CQuestLogicObject> m_pActiveLogicObject;
    // The periodic hint sparkle's object and whether it was forced.
    CQuestObject* m_pSparkleObject = nullptr;
    // The puzzle that finished, until it has closed.
    Engine::CRefPtr<CQuestLogicObject> m_pClosingLogicObject;
    bool m_bLocationFlag = false;
    LogicSDK::CLogicBlock* m_pBlock = nullptr;
    // Null for a location made from its block alone.
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    Engine::CString m_name;
    Engine::CRefPtr<CScenePlayer> m_pScenePlayer;
    bool m_bWon = false;
    bool m_bNewlyOpened = false;
    bool m_bOpen = false;
};
