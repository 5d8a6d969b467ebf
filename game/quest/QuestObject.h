#pragma once
// The interactive objects of a chapter, as far as the logic controllers, the chapter load and the hint search use
// them: made from object blocks and found by their block.

#include "game/quest/QuestLocationController.h"
#include "game/quest/QuestObjectBlockSettings.h"

// The interactive object of an object block.
class CQuestObject : public CQuestLogicController, protected SQuestObjectBlockSettings {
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
    // included) and, with a polygon, inside it (even-odd); on the small touch screens an enlarged click rectangle of
    // its place object (the chapter load's) takes the place of both.
    virtual bool HitTest(const Engine::Geometry::CVector2& point) const;
    // The same for a rectangle: it overlaps the bounds and, with a polygon, the polygon (a corner inside, crossing
    // edges, or the polygon's first point inside the rectangle); or the enlarged click rectangle.
    virtual bool Overlaps(const Engine::Geometry::CRect& rect) const;
    // The place object's enlarged click rectangle in the scene; null when it keeps its own.
    const Engine::Geometry::CRect* GetTouchHitArea() const;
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

    // --- What the chapter load, the game part and the dialogs change ---
    // What the object block and the game settings give the object at creation; the chapter load takes the object's
    // own values, fills in what its block names and hands them back once.
    using SBlockSettings = SQuestObjectBlockSettings;
    SBlockSettings GetBlockSettings() const;
    void ApplyBlockSettings(const SBlockSettings& settings);
    // The object block the object stands for, and the location whose place holds its place object.
    void BindObjectBlock(LogicSDK::CLogicBlock* pBlock) { m_pObjectBlock = pBlock; }
    LogicSDK::CLogicBlock* GetObjectBlock() const { return m_pObjectBlock; }
    void SetLocation(CQuestLocationController* pLocation) { m_pLocation = pLocation; }
    CQuestLocationController* GetLocation() const { return m_pLocation; }
    // The object becomes an item that goes into the inventory, shown with the given cursor.
    void MakeInventoryItem(int32_t nCursorType);
    // A counter's object: the part counts towards it.
    void AddPart(CQuestObject* pPart);
    CQuestObject* GetCounterOwner() const { return m_pCounterOwner; }
    const std::vector<CQuestObject*>& GetParts() const { return m_parts; }
    void SetActive(bool bActive) { m_bActive = bActive; }
    bool IsActive() const { return m_bActive; }
    // A disabled object no longer takes the pointer; the action's disable puts its outline out at once.
    void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    void DisableAndHideOutline();
    bool IsEnabled() const { return m_bEnabled; }
    // A fade of the game part's object animations runs on the object.
    void SetAnimating(bool bAnimating) { m_bAnimating = bAnimating; }
    bool IsAnimating() const { return m_bAnimating; }
    // Hidden-object scenes: the scene's init blocks enable the item, and the item found in the list.
    void SetEnabledByInit(bool bEnabled) { m_bEnabledByInit = bEnabled; }
    bool IsEnabledByInit() const { return m_bEnabledByInit; }
    // A classic hidden object the player found (its pickup, or the settle of the shown list); saved.
    void SetFound(bool bFound) { m_bFound = bFound; }
    bool IsFound() const { return m_bFound; }
    // The object becomes an entry of its location's hidden-object list under the list's name.
    void MakeHOItem(const Engine::CString& name);
    // The pickup: the item went into the inventory panel, a notebook page was taken, and the object is picked up
    // (an item of a hidden-object list keeps its first pickup state) and left out of the hint search.
    void SetInInventory(bool bInInventory) { m_bInInventory = bInInventory; }
    bool IsInInventory() const { return m_bInInventory; }
    void MarkNotebookPageTaken() { m_bNotebookPageTaken = true; }
    bool IsNotebookPageTaken() const { return m_bNotebookPageTaken; }
    void MarkPickedUp();
    uint8_t GetPickupState(int32_t nIndex) const { return m_nPickupState[nIndex]; }
    // A restored chapter state: the object is picked up (and out of the hint search) or not.
    void RestorePickedUp(bool bPickedUp);
    void SetExcluded(bool bExcluded) { m_bExcluded = bExcluded; }
    bool IsExcluded() const { return m_bExcluded; }
    // The object waits to be put into a puzzle, showing the given visual state when it is; once put, nothing waits
    // any more.
    void WaitForPut(int32_t nPendingVisual);
    void ClearPutReady();
    bool IsPutReady() const { return m_bPutReady; }
    int32_t GetPendingVisual() const { return m_nPendingVisual; }
    // Touch input: the finger is over the object, or the hovers of the last touch are dropped.
    void MarkTouchHover() { m_bTouchHover = true; }
    void ClearTouchHover();
    bool HasTouchHover() const { return m_bTouchHover; }
    float GetTouchHover() const { return m_fTouchHover; }
    // Touch input, where the pointer's hover would light the outline: an active object's outline lights up once
    // and goes out again (the update runs the blink).
    void BlinkOutline();
    // A speaking person shows (its message names it): its picture fades in over the person fade time, and out
    // again once it no longer shows.
    void SetPersonShown(bool bShown) { m_bPersonShown = bShown; }
    bool IsPersonShown() const { return m_bPersonShown; }
    // The outline's light (0 out .. 1 full).
    void SetHighlightAlpha(float fAlpha) { m_fHighlightAlpha = fAlpha; }
    float GetHighlightAlpha() const { return m_fHighlightAlpha; }
    void SetInCombineSlot(bool bInSlot) { m_bInCombineSlot = bInSlot; }
    bool IsInCombineSlot() const { return m_bInCombineSlot; }
    // The cheat that lights every hint target at once.
    void LightHintGlow() { m_fHintGlow = 1.0f; }
    float GetHintGlow() const { return m_fHintGlow; }
    // The hint arrow aims again from the screen's edges.
    void ForgetHintPoint() { m_bHintPointCached = false; }
    void CacheHintPoint(const Engine::Geometry::CVector2& point);
    bool IsHintPointCached() const { return m_bHintPointCached; }
    // What the block set at creation.
    int32_t GetCursorType() const { return m_nCursorType; }
    bool IsInventoryItem() const { return m_bInventoryItem; }
    bool IsClassicHiddenObject() const { return m_bClassicHiddenObject; }
    bool IsPickupHintAlways() const { return m_bPickupHintAlways; }
    const Engine::CString& GetName() const { return m_name; }
    bool IsPerson() const { return m_bPerson; }
    bool IsHeroPerson() const { return m_bHeroPerson; }
    bool IsNoteBook() const { return m_bNoteBook; }
    bool IsInLocation0() const { return m_bInLocation0; }
    bool IsSelectedObjectAboveCursor() const { return m_bSelectedObjectAboveCursor; }
    bool IsObjectDragApply() const { return m_bObjectDragApply; }
    bool CanObjectDrag() const { return m_bObjectCanDrag; }
    bool AreMessagesDisabled() const { return m_bDisableMessages; }
    bool SkipsIfInventoryObjectApplied() const { return m_bSkipIfInventoryObjectApplied; }
    bool AlwaysShowsCounter() const { return m_bAlwaysShowCounter; }
    bool HidesHover() const { return m_bDontShowHover; }
    bool CanCheckNextObject() const { return m_bCanCheckNextObject; }
    bool HidesNotebook() const { return m_bDontShowNotebook; }
    bool ShowsNotebookGlim() const { return m_bShowNotebookGlim; }
    bool CrossFadesOnPickup() const { return m_bCrossFadeOnPickup; }
    bool IsPersonFlipped() const { return m_bPersonFlip; }
    PlaceSDK::CPlaceLayerInstance* GetPersonLayer() const { return m_pPersonLayer; }
    PlaceSDK::CPlaceObjectInstance* GetPickupPicture() const { return m_pPickupPicture; }
    const std::vector<PlaceSDK::CPlaceObject*>& GetOutlines() const { return m_outlines; }
    float GetPersonFadeTime() const { return m_fPersonFadeTime; }
    float GetStrokeFadeSpeed() const { return m_fStrokeFadeSpeed; }

    // The object is completed: an item the scene's list found, or one a puzzle used up.
    bool IsDone() const { return m_bDone; }
    void MarkDone() { m_bDone = true; }
    // Null when the block names no object of a loaded place.
    PlaceSDK::CPlaceObjectInstance* GetPlaceObject() const { return m_pPlaceObject; }
    // The object's hit rectangle in the scene.
    const Engine::Geometry::CRect& GetBounds() const { return m_bounds; }
    // A lever's or slider's knob reaches past its place object: the hit rectangle grows by the half height above
    // and below.
    void GrowBoundsVertically(float fHalf);
    bool IsCoin() const { return m_bCoin; }
    bool IsHovered() const { return m_bHovered; }
    bool IsClickPending() const { return m_bClickPending; }
    bool IsPrepared() const { return m_bPrepared; }
    bool HidesAfterLoad() const { return m_bHideAfterLoad; }
    bool IsHOItem() const { return m_bHOItem; }
    // A restored hidden-object list: the object is one of its items again.
    void MarkHOItem() { m_bHOItem = true; }
    PlaceSDK::CPlaceObjectInstance* GetSecondObject() const { return m_pSecondObject; }
    bool KeepsSecondObject() const { return m_bKeepSecondObject; }
    bool CanBeHiddenInHO() const { return m_bCanBeHiddenInHO; }
    int32_t GetOrderKey() const { return m_nOrderKey; }
    // The hit area as bound: whether the place object is an emitter, the polygon and the tracked position.
    bool IsEmitter() const { return m_bEmitter; }
    bool HasPolygon() const { return m_bHasPolygon; }
    const Engine::Geometry::CPolyline& GetPolygon() const { return m_polygon; }
    const Engine::Geometry::CVector2& GetTrackedPosition() const { return m_trackedPosition; }
    // The parts counter: parts put, whether all were once, its alpha and flash.
    int32_t GetPartsCounter() const { return m_nPartsCounter; }
    bool ArePartsComplete() const { return m_bPartsComplete; }
    float GetCounterAlpha() const { return m_fCounterAlpha; }
    float GetCounterFlash() const { return m_fCounterFlash; }
    CQuestObject* GetCoveringObject() const { return m_pCoveringObject; }
    float GetPersonAlpha() const { return m_fPersonAlpha; }
    // The effects: the one on the object's cell, the item's own and whether that draws above the item.
    const Engine::CRefPtr<Engine::CGlimEmitterInstance>& GetAttachedEffect() const { return m_pAttachedEffect; }
    const Engine::CRefPtr<Engine::CGlimEmitterInstance>& GetInventoryEmitter() const { return m_pInventoryEmitter; }
    bool IsInventoryEmitterAbove() const { return m_bInventoryEmitterAbove; }

    // --- The hidden-object list's entry, as the location lays the list out ---
    bool IsHOCounterShown() const { return m_bHOCounterShown; }
    float GetHOCounterAlpha() const { return m_fHOCounterAlpha; }
    const Engine::Geometry::CVector2& GetHOListPosition() const { return m_HOListPosition; }
    float GetHOListScale() const { return m_fHOListScale; }
    // The entry's picture shrinks as its stroke runs (1 whole .. 0 gone).
    void ScaleHOListEntry(float fScale) { m_fHOListScale = fScale; }
    // The entry stands at the position; its counter shows or not.
    void PlaceHOListEntry(const Engine::Geometry::CVector2& position) { m_HOListPosition = position; }
    void ShowHOCounter(bool bShown) { m_bHOCounterShown = bShown; }

    // --- The flight to the inventory, as the inventory and the game part follow it ---
    bool IsFlying() const { return m_bFlying; }
    bool IsReturnFlight() const { return m_bReturnFlight; }
    // A selection given up: the item flies back to its cell.
    void MarkFlyingBack() { m_bReturnFlight = true; }
    bool IsAppearingInSlot() const { return m_bAppearInSlot; }
    bool HasExplicitTarget() const { return m_bExplicitTarget; }
    int32_t GetFlightCell() const { return m_nFlightCell; }
    const Engine::Geometry::CVector2& GetFlightTarget() const { return m_FlightTarget; }
    const Engine::Geometry::CVector2& GetFlightStart() const { return m_FlightStart; }
    // The flight lands somewhere else (its list entry moved).
    void RetargetFlight(const Engine::Geometry::CVector2& target) { m_FlightTarget = target; }
    // The cell's effect starts once the flight has landed in it.
    void AwaitCellEffect(int32_t nCell) { m_nPendingCellEffect = nCell; }
    // An item before it left the inventory: the flight and its waiting effect aim one cell to the left.
    void ShiftFlightCellLeft();
    int32_t GetPendingCellEffect() const { return m_nPendingCellEffect; }
    bool IsArrivalPending() const { return m_bArrivalPending; }
    bool HasArrived() const { return m_bArrived; }
    // The path the flight follows, its mirroring and length.
    const Engine::Geometry::CSpline* GetPathSpline() const { return m_pPathSpline; }
    bool IsPathMirrored() const { return m_bPathMirrored; }
    float GetPathLength() const { return m_fPathLength; }
    // Where the flying picture stands now.
    const Engine::Geometry::CAffineParts& GetCurrentTransform() const { return m_CurrentTransform; }
    const Engine::Geometry::CVector2& GetCurrentPosition() const { return m_CurrentPosition; }
    const Engine::Geometry::CVector2& GetCurrentScale() const { return m_CurrentScale; }
    float GetCurrentRotation() const { return m_fCurrentRotation; }
    float GetCurrentAlpha() const { return m_fCurrentAlpha; }
    int32_t GetCollectibleFrame() const { return m_nCollectibleFrame; }
    const Engine::CRefPtr<Engine::CGlimEmitterInstance>& GetTailEmitter() const { return m_pTailEmitter; }
    const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetFlightTween() const { return m_pFlightTween; }
    const Engine::CRefPtr<CTweenParallelGroup>& GetPulseGroup() const { return m_pPulseGroup; }
    const std::vector<Engine::CRefPtr<Engine::CTweenFloatAccelDecel>>& GetPulseTweens() const { return m_PulseTweens; }

    // The picture the item shows in the inventory and in dialogs: its place object's sprite; null without one.
    virtual Engine::Graphics::CSpriteInstance* GetPictureInstance() const;
    // The hint cheat lights the objects that have an outline to light.
    bool IsHintTarget() const { return !m_outlines.empty(); }
    // Starts the object's flight along the common place's path "pickup" (nReturn set: "return") to its inventory
    // cell, or to the target point when one is given (x > -1), from where its picture stands or from the given
    // start point, on the tween parent's clock; a fresh flight first pulses.
    virtual void FlyToInventory(Engine::CTweenNode* pGroup, int32_t nCell, int32_t nReturn,
                                const Engine::Geometry::CVector2& target, const Engine::Geometry::CVector2& start);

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

    // --- end of quest object ---

private:
    // The flight: a return to the item's cell, under way; its inventory cell and whether the item comes into view
    // in it rather than flying there.
    bool m_bReturnFlight = false;
    bool m_bFlying = false;
    int32_t m_nFlightCell = -1;
    bool m_bAppearInSlot = false;
    // The parts put on the object, and the parts counter's visibility.
    int32_t m_nPartsCounter = 0;
    float m_fCounterAlpha = 1.0f;
    // An effect on the object's cell, dropped once it has finished, and the item's own emitter.
    Engine::CRefPtr<Engine::CGlimEmitterInstance> m_pAttachedEffect;
    Engine::CRefPtr<Engine::CGlimEmitterInstance> m_pInventoryEmitter;
    // The inventory cell whose effect starts when the flight lands (-1: none), and a landing that waits for the
    // object's next update to be reported.
    int32_t m_nPendingCellEffect = -1;
    bool m_bArrivalPending = false;

protected:
    // What the widget objects of the quest folder change on themselves.
    // Null when the block names no object of a loaded place.
    PlaceSDK::CPlaceObjectInstance* m_pPlaceObject;
    bool m_bCoin = false;
    // Hovered since the game part last looked, and a click that waits for its use.
    bool m_bHovered = false;
    bool m_bClickPending = false;
    bool m_bPrepared = false;
    // A hover pass reached the object since the last step.
    bool m_bHoverPassed = false;
    // The object's hit rectangle in the scene, rebuilt whenever its place object's transform is read.
    Engine::Geometry::CRect m_bounds{0.0f, 0.0f, 0.0f, 0.0f};

private:
    // The object is completed.
    bool m_bDone = false;
    // A done object stays usable.
    bool m_bStaysActive = false;
    Engine::CString m_clickMessage;
    // The object hides after a restored chapter state, whatever the state says.
    bool m_bHideAfterLoad = false;

    // Input and pickup state: an item of a hidden-object list.
    bool m_bHOItem = false;
    bool m_bKeepSecondObject = false;
    // The place object hidden with the picture at a pickup; null when none.
    PlaceSDK::CPlaceObjectInstance* m_pSecondObject = nullptr;
    bool m_bHasInventoryEmitter = false;

    // Late block properties.
    bool m_bApplyForAllHoveredObjects = false;
    bool m_bCanBeHiddenInHO = false;
    // The sort key ComputeSortKey gives: the layer's index in the location's place × 1000 + the index of the
    // object's topmost group in that layer; -1 when the layer is not in the location's place.
    int32_t m_nOrderKey = -1;

    Engine::Geometry::CVector2 m_FlightTarget;
    Engine::Geometry::CVector2 m_FlightStart;
    double m_fFlightStartTime = 0.0;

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
    bool m_bPartsComplete = false;
    // The parts counter's visibility and its flash when a part is put.
    float m_fCounterFlash = 0.0f;
    // The object's entry in its location's hidden-object list, as the location lays the list out: its counter shows
    // (fading in while it does), where the entry stands and how far its picture has shrunk.
    bool m_bHOCounterShown = false;
    float m_fHOCounterAlpha = 0.0f;
    Engine::Geometry::CVector2 m_HOListPosition;
    float m_fHOListScale = 1.0f;
    // The quest object whose cover hides this one in classic hidden-object scenes.
    CQuestObject* m_pCoveringObject = nullptr;
    // The character shows (set by the game part's messages) and its picture's alpha.
    bool m_bPersonShown = false;
    float m_fPersonAlpha = 0.0f;
    // The item's own emitter draws above the item.
    bool m_bInventoryEmitterAbove = true;
    // The flight has landed (once landed, an item no longer comes into view in its cell).
    bool m_bArrived = false;
    Engine::Geometry::CVector2 m_HintPoint;

protected:
    // The object's state; other layers change it through the operations above.
    // The player may use the object.
    bool m_bActive = true;
    LogicSDK::CLogicBlock* m_pObjectBlock;
    CQuestLocationController* m_pLocation = nullptr;
    // The game part keeps the object out of the first sweep of the hint search: once taken, an item lies in the
    // inventory, not in its location (its use is hinted there).
    bool m_bExcluded = false;
    // Waiting to be put into a puzzle.
    bool m_bPutReady = false;
    // The visual state that waits for the put (0: none).
    int32_t m_nPendingVisual = 0;
    bool m_bInInventory = false;
    // A notebook page is taken once.
    bool m_bNotebookPageTaken = false;
    uint8_t m_nPickupState[2] = {0, 0};
    // Touch input: the hover the finger gives the object.
    float m_fTouchHover = 0.0f;
    bool m_bTouchHover = false;
    // The counter's object this one is a part of, and the parts of this one.
    CQuestObject* m_pCounterOwner = nullptr;
    std::vector<CQuestObject*> m_parts;
    // Play state.
    bool m_bEnabled = true;
    bool m_bAnimating = false;
    bool m_bEnabledByInit = false;
    bool m_bFound = false;
    float m_fHighlightAlpha = 0.0f;
    // The item lies in a slot of the combine panel and is hidden in the inventory meanwhile.
    bool m_bInCombineSlot = false;
    // The hint glow over the object (0 none .. 1 full); the hint aids light objects that have highlight sprites.
    float m_fHintGlow = 0.0f;
    // The hint arrow's point, once computed.
    bool m_bHintPointCached = false;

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
