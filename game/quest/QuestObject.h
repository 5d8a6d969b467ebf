#pragma once
// The interactive objects of a chapter and the controllers of its locations, as far as the logic controllers, the
// chapter load and the hint search use them: made from object and location blocks and found by their block.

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
#include "game/part/ScenePlayer.h"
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


// The controller of one location or hidden-object scene.
class CQuestLocationController : public CQuestLogicController {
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
    // Something plays that the player waits for.
    virtual bool IsBusy() const { return m_bBusy; }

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
    // The location is one of this location's related locations.
    bool IsRelatedLocation(const CQuestLocationController* pLocation) const;
    // The location's link to the location it opens over is alive.
    bool IsWindowLocation() const { return m_pWindowParent != nullptr; }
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
    // A hidden-object scene whose items show as pictures rather than as a word list.
    bool IsPictureScene() const { return m_bHiddenObjectScene && m_classicHiddenObjects.empty(); }
    // On small devices: the hidden-object panel's level (0 closed .. 1 open).
    float m_fHoPanelLevel = 0.0f;
    // The coin panel's expansion (0 minimized .. 1 expanded).
    float m_fCoinPanelExpansion = 0.0f;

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
    std::vector<Engine::CRefPtr<CQuestHintMarker>> m_hintMarkers;
    std::vector<Engine::CRefPtr<Engine::CGlimEmitterInstance>> m_activePlaces;
    // Emitters of released markers while they fade out over half a second.
    std::vector<SFadingEffect> m_fadingEffects;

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
    bool m_bLocationFlag = false;
    // Presses on nothing and cursor freezes in this location, for the chapter's statistics.
    int32_t m_nEmptyClicks = 0;
    int32_t m_nFreezes = 0;

    LogicSDK::CLogicBlock* m_pBlock = nullptr;
    bool m_bHiddenObjectScene = false;
    // Null for a location made from its block alone.
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    Engine::CString m_name;
    Engine::CString m_hoLogicFile;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pBackgroundPlace;
    std::vector<CQuestLocationController*> m_relatedLocations;
    // The hidden-object items still to find, and whether the location shows them as its own list.
    std::vector<CQuestObject*> m_itemsToFind;
    bool m_bItemListFlag = false;
    // The location this one opens over as a window; null when the link is gone.
    CQuestLocationController* m_pWindowParent = nullptr;
    Engine::CRefPtr<CQuestLogicObject> m_pActiveLogicObject;
    // The periodic hint sparkle: the object it shows on (null for none), whether it was forced, and in touch input
    // the index of the next candidate in turn. The sparkle is the object's active place, in the second style when
    // forced; it replaces the one before.
    void ShowSparkle(CQuestObject* pObject, bool bForced);
    CQuestObject* m_pSparkleObject = nullptr;
    bool m_bSparkleForced = false;
    int32_t m_nSparkleCounter = 0;
    // Touch input: the view's visible rectangle when a window opened over the location.
    Engine::Geometry::CRect m_savedViewRect;
    bool m_bViewRectSaved = false;
    // The puzzle that finished, until it has closed.
    Engine::CRefPtr<CQuestLogicObject> m_pClosingLogicObject;
    // The ways out of the location: the object to click and its value.
    std::vector<std::pair<CQuestObject*, int32_t>> m_exits;
    // The hints shown now: object and value.
    std::vector<std::pair<const CQuestObject*, intptr_t>> m_shownHints;
    bool m_bBusy = false;
    // What the location block sets.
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
    // The location is complete (its location-complete dialog comes once it is entered).
    bool m_bWon = false;
    // The hidden-object scene: its action-object controller, its classic hidden objects and whether it plays.
    CQuestLogicController* m_pHOController = nullptr;
    std::vector<CQuestObject*> m_classicHiddenObjects;
    bool m_bHOIndexZero = false;
    bool m_bHOPlaying = false;
    bool m_bPictureHidden = false;
    double m_fHOPlayTime = 0.0;
    int32_t m_nHOHintsUsed = 0;
    // The window locations that open over this one, and the location this one opens in.
    std::vector<CQuestLocationController*> m_windowLocations;
    CQuestLocationController* m_pParentLocation = nullptr;
    Engine::CRefPtr<CScenePlayer> m_pScenePlayer;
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
    // The object heads a group whose counter overlay shows.
    bool IsHOEntryAnimating(const CQuestObject* pObject) const;
    // The listed number of the group holding the object, -1 when no listed group holds it.
    int32_t FindHOEntry(const CQuestObject* pObject) const;
    // The name of the logic layer that holds the block; empty without one.
    static Engine::CString LayerNameOf(const LogicSDK::CLogicBlock* pBlock);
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

    int32_t m_nCoinCount = 0;
    float m_fCoinPanelTimer = 0.0f;
    float m_fPanelVisibility = 0.0f;
    bool m_bKeepAboveInventory = false;
    float m_fAboveInventoryLevel = 0.0f;
    bool m_bPictureList = false;
    int32_t m_nPageSize = 0;
    int32_t m_nPageCursor = 0;
    bool m_bNewlyOpened = false;
    bool m_bMainSceneStarted = false;
    bool m_bOpen = false;
    bool m_bHOWon = false;
    int32_t m_nListedEntryCount = 0;
    float m_fStrokeEnd = 2.0f;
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
    std::vector<std::pair<PlaceSDK::CPlaceObject*, bool>> m_visibilityRecords;
    Engine::CRefPtr<CTweenGroup> m_pTweenGroup;
    std::vector<CQuestLocationController*> m_subLocations;
    Engine::CRefPtr<Engine::Graphics::CSprFileHolder> m_pSprFiles;
    // --- end of location controller ---
};

// The interactive object of an object block.
class CQuestObject : public CQuestLogicController {
    QV_CLASS_TYPE_NODE(CQuestObject, CQuestLogicController)
public:
    // Reads "ClassicHiddenObject", "PickupHintAlways" and whether the block has an "InventoryPosition".
    CQuestObject(CPartGame* pPartGame, LogicSDK::CLogicBlock* pObjectBlock,
                 PlaceSDK::CPlaceObjectInstance* pPlaceObject);
    // The form content creates by class name; the game part gives it its block and place object.
    explicit CQuestObject(CPartGame* pPartGame) : CQuestObject(pPartGame, nullptr, nullptr) {}

    // A connector fired into the block: its "ConnectorFlags" mark the block reached, show or hide the object (with a
    // fade job when there is a fade time), count the parts put on it, activate or deactivate it and pick it up.
    void Activate(const CLogicActivation& activation) override;

    // --- The notebook ---
    // For a "NoteBook" object: its group becomes a page of the section named after its layer (or fills the page
    // "AddPlaceObjectToPage" names); a show opens that section at its newest pages, a hide closes the notebook, and
    // "SetNoteBookLayer" and "SetNoteBookPage" choose the section and its spread. Nothing for other objects.
    void ActivateNotebook(const CLogicActivation& activation);

    // The place object is there and hidden.
    bool IsHidden() const;
    // Whether the object must get ready before its location shows, and the getting ready (a plain object needs
    // none).
    virtual bool NeedsPreparation() const { return false; }
    virtual void PrepareForLocation() { m_bPrepared = true; }
    // The pointer is over the object.
    virtual void OnHover(double fTime, double fStep);
    // The player used the object: the game part applies the selected item to it, or clicks it.
    virtual void OnClick(double fTime, double fStep);
    // Sets the hidden flag of the place object and of a group's members; the inventory emitter stops and goes, and
    // an object in the inventory leaves it. ShowPlaceObject clears the flags.
    void Hide();
    void ShowPlaceObject();
    // The alpha of the place object (a group's members through their recorded alphas), colour kept.
    void SetObjectAlpha(float fAlpha);
    // The alpha of each stroke object (the hover outline), colour kept; it passes through the packed colour, so all
    // four components come out in steps of 1/255.
    void SetAlpha(float fAlpha);
    void RecordMemberAlphas();
    void ClearMemberAlphas() { m_memberAlphas.clear(); }
    bool HasMemberAlphas() const { return !m_memberAlphas.empty(); }
    // The late block properties, read once every object of the chapter exists: the covering object
    // ("ObjectHideInClassicHO", the quest object of that place object), "ApplyForAllHoveredObjects" and
    // "CanBeHiddenInHO".
    virtual void ReadObjectBlock();
    // Not waiting to be put into a puzzle.
    bool IsFree() const { return !m_bPutReady; }
    // --- Input: what the click routing asks of the object ---
    // An active object that is neither fading nor picked up is hit where the point lies on its bounds (edges
    // included) and, with a polygon, inside it (even-odd).
    virtual bool HitTest(const Engine::Geometry::CVector2& point) const;
    // The same for a rectangle: it overlaps the bounds and, with a polygon, the polygon (a corner inside, crossing
    // edges, or the polygon's first point inside the rectangle).
    virtual bool Overlaps(const Engine::Geometry::CRect& rect) const;
    // Once per update step, bCurrent when the object is in the current location (only those follow their place
    // object's transform): the effect, counter, person and stroke fades and the arrival in the inventory.
    virtual void UpdateStep(double fTime, double fStep, bool bCurrent);
    // The mouse button went up this step.
    virtual void OnRelease(double fTime, double fStep, bool bCurrent);
    // The object draws itself instead of being drawn with its place.
    virtual bool HasCustomRender() const;
    // The object's item is shown in the inventory with its effect.
    virtual void CreateInventoryEmitter();

    // The localized text of the block's "ClickMessage".
    void SetClickMessage(const Engine::CString& text) { m_clickMessage = text; }
    const Engine::CString& GetClickMessage() const { return m_clickMessage; }

    // The player may use the object.
    bool m_bActive = true;
    // The object is completed.
    bool m_bDone = false;
    // A done object stays usable.
    bool m_bStaysActive = false;
    // Null when the block names no object of a loaded place.
    PlaceSDK::CPlaceObjectInstance* m_pPlaceObject;
    LogicSDK::CLogicBlock* m_pObjectBlock;
    CQuestLocationController* m_pLocation = nullptr;
    bool m_bClassicHiddenObject = false;
    bool m_bPickupHintAlways = false;
    // An item that goes into the inventory.
    bool m_bInventoryItem = false;
    // The game part keeps the object out of the first sweep of the hint search: once taken, an item lies in the
    // inventory, not in its location (its use is hinted there).
    bool m_bExcluded = false;
    // Waiting to be put into a puzzle, and whether it is a coin.
    bool m_bPutReady = false;
    bool m_bCoin = false;
    // The visual state that waits for the put (0: none).
    int32_t m_nPendingVisual = 0;
    Engine::CString m_clickMessage;
    // Hovered since the game part last looked, and a click that waits for its use.
    bool m_bHovered = false;
    bool m_bClickPending = false;
    bool m_bPrepared = false;
    // The object hides after a restored chapter state, whatever the state says.
    bool m_bHideAfterLoad = false;
    // The periodic hint sparkle always takes the object (whatever its cursor) or never does.
    bool m_bForceSparkle = false;
    bool m_bNoSparkle = false;
    // An item of a hidden-object list the player has collected.
    bool m_bCollected = false;

    // Input and pickup state: an item of a hidden-object list, in the inventory, touchable in touch input, passed
    // through by touch drops, letting dragged items reach what lies below it.
    bool m_bHOItem = false;
    bool m_bInInventory = false;
    bool m_bTouchable = false;
    bool m_bPassThrough = false;
    bool m_bLetsItemsPass = false;
    // A notebook page is taken once; the flight back into a cell; the second place object stays at a pickup.
    bool m_bNotebookPageTaken = false;
    bool m_bReturnFlight = false;
    bool m_bKeepSecondObject = false;
    uint8_t m_nPickupState[2] = {0, 0};
    // The place object hidden with the picture at a pickup; null when none.
    PlaceSDK::CPlaceObjectInstance* m_pSecondObject = nullptr;
    // Touch input: the hover the finger gives the object.
    float m_fTouchHover = 0.0f;
    bool m_bTouchHover = false;
    bool m_bHasInventoryEmitter = false;

    // What the object block sets at creation.
    int32_t m_nCursorType = 0;
    bool m_bSelectedObjectAboveCursor = false;
    bool m_bObjectDragApply = false;
    bool m_bObjectCanDrag = false;
    bool m_bDisableMessages = false;
    bool m_bSkipIfInventoryObjectApplied = false;
    bool m_bAlwaysShowCounter = false;
    bool m_bDontShowHover = false;
    bool m_bCanCheckNextObject = false;
    bool m_bNoteBook = false;
    bool m_bDontShowNotebook = false;
    bool m_bShowNotebookGlim = false;
    bool m_bPerson = false;
    bool m_bHeroPerson = false;
    bool m_bCrossFadeOnPickup = false;
    bool m_bInLocation0 = false;
    bool m_bPersonFlip = false;
    PlaceSDK::CPlaceLayerInstance* m_pPersonLayer = nullptr;
    Engine::CString m_name;
    float m_fStrokeFadeSpeed = 1.0f;
    float m_fPersonFadeTime = 0.3f;
    PlaceSDK::CPlaceObjectInstance* m_pPickupPicture = nullptr;
    std::vector<PlaceSDK::CPlaceObject*> m_outlines;
    // Late block properties.
    bool m_bApplyForAllHoveredObjects = false;
    bool m_bCanBeHiddenInHO = false;
    // The counter's object this one is a part of, and the parts of this one.
    CQuestObject* m_pCounterOwner = nullptr;
    std::vector<CQuestObject*> m_parts;
    // Play state.
    bool m_bEnabled = true;
    bool m_bAnimating = false;
    bool m_bEnabledByInit = false;
    bool m_bFound = false;
    // The sort key ComputeSortKey gives: the layer's index in the location's place × 1000 + the index of the
    // object's topmost group in that layer; -1 when the layer is not in the location's place.
    int32_t m_nOrderKey = -1;
    std::vector<PlaceSDK::CPlaceObject*> m_highlightSprites;
    float m_fHighlightAlpha = 0.0f;
    // A speaking person's highlight is on (it fades in and out over 0.3 seconds).
    bool m_bHighlighted = false;
    // The item lies in a slot of the combine panel and is hidden in the inventory meanwhile.
    bool m_bInCombineSlot = false;
    // The picture the item shows in the inventory and in dialogs: its place object's sprite; null without one.
    virtual Engine::Graphics::CSpriteInstance* GetPictureInstance() const;
    // The hint glow over the object (0 none .. 1 full); the hint aids light objects that have highlight sprites.
    float m_fHintGlow = 0.0f;
    bool IsHintTarget() const { return !m_highlightSprites.empty(); }
    // Starts the object's flight along the common place's path "pickup" (nReturn set: "return") to its inventory
    // cell, or to the target point when one is given (x > -1), from where its picture stands or from the given
    // start point, on the tween parent's clock; a fresh flight first pulses.
    virtual void FlyToInventory(Engine::CTweenNode* pGroup, int32_t nCell, int32_t nReturn,
                                const Engine::Geometry::CVector2& target, const Engine::Geometry::CVector2& start);
    bool m_bFlying = false;
    int32_t m_nFlightCell = -1;
    Engine::Geometry::CVector2 m_FlightTarget;
    Engine::Geometry::CVector2 m_FlightStart;
    double m_fFlightStartTime = 0.0;

    // --- The flight to the inventory ---
    // The item comes into view at its cell and pulses there, arriving right after the pulse.
    void AppearInCell(int32_t nCell);
    // One step of the flight: true while it goes on; on arrival the picture lands and the arrival waits for the
    // object's next update.
    bool FlightStep();
    // Lands the flight at once (nothing for an item appearing in its cell when bKeepAppearing is set); a flight
    // that has landed and waits to be reported is reported.
    void FinishFlight(bool bKeepAppearing, double fTime, double fStep);
    // Reports a landed flight to the game part (a return flight only ends) and starts its cell's effect.
    void ReportArrival(double fTime, double fStep);
    // The inventory no longer counts the object as animating.
    void StopInventoryAnimation();
    // The map that lays the template from the start to the target, bending to the right of the way (to its left,
    // mirrored, when the target lies left of the start).
    static Engine::Geometry::CMatrix23 FitPath(const Engine::Geometry::CSpline& spline,
                                               const Engine::Geometry::CVector2& start,
                                               const Engine::Geometry::CVector2& target, bool& bMirrored);
    // The length of the template laid by the map, 16 chords per segment.
    static float PathLength(const Engine::Geometry::CSpline& spline, const Engine::Geometry::CMatrix23& fit);
    // The emitter the block names in "InventoryEmitter" follows the item (above it with "InventoryEmitterAbove").
    void EnsureInventoryEmitter();
    // Drops the flight's tweens and path.
    void ResetFlight();
    // The flight's own clock: the parent's current time.
    double FlightClock() const;

    bool m_bAppearInSlot = false;
    bool m_bExplicitTarget = false;
    Engine::Geometry::CAffineParts m_StartTransform;
    Engine::Geometry::CAffineParts m_EndTransform;
    Engine::Geometry::CAffineParts m_CurrentTransform;
    Engine::Geometry::CVector2 m_StartScale{1.0f, 1.0f};
    Engine::Geometry::CVector2 m_EndScale{1.0f, 1.0f};
    float m_fStartRotation = 0.0f;
    float m_fEndRotation = 0.0f;
    float m_fPulseScale = 1.0f;
    Engine::Geometry::CSpline* m_pPathSpline = nullptr;
    Engine::Geometry::CMatrix23 m_PathFit;
    bool m_bPathMirrored = false;
    float m_fPathLength = 0.0f;
    Engine::Geometry::CVector2 m_CurrentPosition;
    Engine::Geometry::CVector2 m_CurrentScale{1.0f, 1.0f};
    float m_fCurrentRotation = 0.0f;
    float m_fCurrentAlpha = 1.0f;
    int32_t m_nCollectibleFrame = -1;
    Engine::CRefPtr<Engine::CGlimEmitterInstance> m_pTailEmitter;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pFlightTween;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pCrossFadeTween;
    Engine::CRefPtr<CTweenParallelGroup> m_pPulseGroup;
    std::vector<Engine::CRefPtr<Engine::CTweenFloatAccelDecel>> m_PulseTweens;

private:
    // The picture that flies: the pickup variant, else the place object; it must be a sprite.
    PlaceSDK::CPlaceObjectInstance* FlyingPicture() const;
    Engine::Geometry::CVector2 ToScreen(const Engine::Geometry::CVector2& panelPoint) const;
    void StartPulse(Engine::CTweenNode* pParent, double dOffset, double q, float fZoom);
    // A collectible's landing: the location counts it; the coins tip or the waiting tutorial step is served.
    void ServeCoinLanding();
    void MarkListEntryFound(bool bRelayout);

public:
    // --- end of the flight to the inventory ---

    // --- Quest widget objects: what the paint, erasing and other widget objects share ---
    // Behind a mini-game: the object's step with its location not played.
    virtual void UpdateInactive(double fTime, double fStep) { UpdateStep(fTime, fStep, false); }
    // Draws the object in place of its place object while HasCustomRender holds; a plain object never does.
    virtual void Render(float fAlpha);
    // Under mouse input: a hover pass reached the object since the last step; the step clears the hovered flag
    // when none did.
    void RefreshHover();
    bool m_bHoverPassed = false;
    // The pointer is over the object: the hover pass's flag, or the finger's under touch input.
    bool IsPointerOver() const;
    // Whether a hover puts the object's cursor kind into the game part's pointer kind.
    virtual bool ShowsHoverCursor() const { return true; }
    // The mouse of this step: position and movement in screen pixels, the left button now and in the step before.
    struct SPointer {
        float x = 0.0f, y = 0.0f, dx = 0.0f, dy = 0.0f;
        bool bDown = false, bWasDown = false;
    };
    SPointer ReadPointer() const;
    // The pointer's position taken through the game part's pointer transform into the location's scene.
    Engine::Geometry::CVector2 PointerInScene(const SPointer& pointer) const;
    // The object's hit rectangle in the scene, rebuilt whenever its place object's transform is read.
    Engine::Geometry::CRect m_bounds{0.0f, 0.0f, 0.0f, 0.0f};
    // Reads the place object's transform into the tracked one and rebuilds what depends on it.
    void SyncTransform();
    // The bounds of the place object (the polygon does not widen them here) and the polygon from its region spline;
    // an object whose hit area differs grows or replaces them.
    virtual void OnTransformChanged();
    // --- end of quest widget objects ---

    // --- Quest object: binding, activation, show and hide, hit tests, the frame update, the save, hint points ---
    // Binds the place object: its bounds, tracked transform, emitter flag and, from its region spline flattened
    // with the tolerance 2.0, the polygon, the bounds grown to hold every point of it.
    void BindPlaceObject(PlaceSDK::CPlaceObjectInstance* pPlaceObject);
    // Visible, hide-after-load, active, in-inventory, picked-up, parts counter, parts-complete, counter alpha,
    // HO-counter alpha, found; a load shows or hides the place object (a group's members too).
    bool Serialize(CArchive& ar) override;
    // An active object whose place object is hidden, or whose covering object is active and covers more than half of
    // its bounds.
    bool IsCovered() const;
    // Every part is put on it (a complete counter stays assembled while any part is on it); no parts: true.
    bool IsAssembled() const;
    bool IsPickupWithoutFly() const;
    bool IsPickedUp() const { return m_nPickupState[1] != 0; }
    // Sets m_nOrderKey; the game part sorts a location's objects by it.
    void ComputeSortKey();
    // The game part rebuilds its hint state on its next update.
    void MarkHintsStale();
    void SetAttachedEffect(Engine::CGlimEmitterInstance* pEmitter);
    // The debug view's label "name (AvP)": active 'A' or 'a', hidden 'v' or visible 'V', picked up 'P' or 'p'; its
    // colour (white, green 0 when hidden, yellow when picked up, halved when inactive); and the outline of the bounds
    // and the polygon through the transform.
    Engine::CString GetDebugLabel() const;
    Engine::CColor GetDebugColor() const;
    void DrawDebug(PlaceSDK::CLineBatch& lines, const Engine::Geometry::CMatrix23& transform) const;

    // The point a hint aims at: for an object hidden in hidden-object scenes its position (hidden) or bounds centre;
    // else the reference point, the first control point, or with two the arrow point.
    Engine::Geometry::CVector2 GetHintPoint();
    // Control point n of the place object in the scene, rounded.
    static Engine::Geometry::CPoint GetControlPointScreenPos(const PlaceSDK::CPlaceObject& object, int32_t nIndex);
    // The second control point, pulled back along the line from the first into the screen inset by the hint
    // distances; kept after its first computation.
    Engine::Geometry::CVector2 GetHintArrowPoint(const Engine::Geometry::CVector2& first);
    // An integer point of the bounds inside the polygon, drawn from the object's own generator. An empty polygon is
    // logged; it, and a polygon no draw lands in, give the bounds' centre.
    Engine::Geometry::CPoint GetRandomPointInside() const;
    // The generator of random hint points; seeded from the wall clock at its first use.
    static Engine::CRandom& GetHintRandom();

    // The connector bits an object reads.
    static constexpr int32_t kFlagActivate = 0x01;
    static constexpr int32_t kFlagDeactivate = 0x02;
    static constexpr int32_t kFlagHide = 0x04;
    static constexpr int32_t kFlagShow = 0x08;
    static constexpr int32_t kFlagPickup = 0x10;
    static constexpr int32_t kFlagAddPart = 0x20;
    static constexpr int32_t kFlagRemovePart = 0x40;

    // The stroke alpha is m_fHighlightAlpha, its rate m_fStrokeFadeSpeed; it blinks up once under touch input.
    bool m_bStrokeBlink = false;
    bool m_bHoveredThisFrame = false;
    // The bound place object is a particle emitter.
    bool m_bEmitter = false;
    // The hit area: bounds (m_bounds) and, from a region spline, the polygon.
    bool m_bHasPolygon = false;
    Engine::Geometry::CPolyline m_polygon;
    // The place object's transform as last seen.
    Engine::Geometry::CVector2 m_trackedPosition;
    float m_fTrackedAngle = 0.0f;
    Engine::Geometry::CVector2 m_trackedZoom;
    Engine::Geometry::CVector2 m_trackedCentre;
    // The parts put on the object, and whether all were once.
    int32_t m_nPartsCounter = 0;
    bool m_bPartsComplete = false;
    // The parts counter's visibility and its flash when a part is put.
    float m_fCounterAlpha = 1.0f;
    float m_fCounterFlash = 0.0f;
    // The hidden-object list's counter for the object, as the location lays the list out.
    bool m_bHOCounterShown = false;
    float m_fHOCounterAlpha = 0.0f;
    Engine::Geometry::CVector2 m_HOListPosition;
    float m_fHOListScale = 1.0f;
    // The quest object whose cover hides this one in classic hidden-object scenes.
    CQuestObject* m_pCoveringObject = nullptr;
    // The character shows (set by the game part's messages) and its picture's alpha.
    bool m_bPersonShown = false;
    float m_fPersonAlpha = 0.0f;
    // An effect on the object's cell, dropped once it has finished; the item's own emitter and whether it draws above
    // the item.
    Engine::CRefPtr<Engine::CGlimEmitterInstance> m_pAttachedEffect;
    Engine::CRefPtr<Engine::CGlimEmitterInstance> m_pInventoryEmitter;
    bool m_bInventoryEmitterAbove = true;
    // The inventory cell whose effect starts when the flight lands (-1: none); the flight has landed and waits for
    // the next update to report it, or has been reported.
    int32_t m_nPendingCellEffect = -1;
    bool m_bArrivalPending = false;
    bool m_bArrived = false;
    // The hint arrow's point, once computed.
    bool m_bHintPointCached = false;
    Engine::Geometry::CVector2 m_HintPoint;
    // --- end of quest object ---

private:
    // The person, show and hide and parts steps of an activation.
    void ActivatePerson(const LogicSDK::CLogicConnector& connector, int32_t nFlags, float& fFadeTime,
                        bool& bShowsPicture);
    void ActivateVisibility(const CLogicActivation& activation, int32_t nFlags, float fFadeTime);
    void ActivateParts(const LogicSDK::CLogicConnector& connector, int32_t nFlags);
    void UpdateStroke(double fStep, bool bHovered);

    std::vector<std::pair<PlaceSDK::CPlaceObject*, float>> m_memberAlphas;
};

// --- Quest widget objects: helpers ---
// The scene position of the place object's control point n (its n-th control-point setting in name order) through
// the object's world matrix; throws when the object has no such point.
Engine::Geometry::CVector2 PlaceObjectPointToWorld(const PlaceSDK::CPlaceObject& object, int32_t n);
// --- end of quest widget objects: helpers ---
