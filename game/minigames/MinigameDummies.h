#pragma once
// The wig dummies mini-game: the player dresses a row of dummies with wigs. The movable parts wait in a scrolling
// strip under the board (four slots in view, two arrows). A click on a slot picks its part up, the part follows the
// pointer as its strip icon and the next click drops it. On its own dummy (the one its "QuestObject" names) a part
// locks with a short flash; on another dummy that may take it, it sits as it would on its own and can be clicked
// off again, back into the strip; anywhere else it flies back to its slot along the scene's "fly_curve". A dummy
// holds one part of each "PartType", and a part of type 8 needs one of type 2 there first. A help button opens a
// panel that blocks the board until its close button is clicked. With every part locked the scene's
// "final_action" plays once and the game is complete.
//
// The scene place gives the layers "bg" ("clip", "inventory_rect", "fly_curve" and one hidden object per part,
// named after its icon), "inventory" (the icons), "buttons" ("button_left", "button_right"), "quest" (the dummies'
// regions) and "help" (a group with a "dlg" and its buttons, and "button_help"). Sounds are the game's own:
// "chapter2/location_quillmere_hall/minigame_wigs_correct", "..._wrong" and "..._scroll".

#include "engine/core/Polyline.h"
#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/Spline.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"
#include "game/minigames/MiniGame.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine::Graphics {
class CDrawContext;
class CSpriteInstance;
}  // namespace Engine::Graphics

namespace PlaceSDK {
class CPlaceObject;
class CPlaceObjectInstance;
}  // namespace PlaceSDK

class CMinigameDummies : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMinigameDummies, CMiniGame)

public:
    class CPart;
    class CDummy;
    class CHelpButton;
    class CHelpPanel;
    class CPartStrip;
    class CStripSlot;
    class CStripArrow;

    // The part types the rules know.
    static constexpr int32_t kTypeBase = 2;
    static constexpr int32_t kTypeUnder = 5;
    static constexpr int32_t kTypeTop = 8;
    // A part whose scene object has no "PartType".
    static constexpr int32_t kNoType = -1;

    static constexpr const char* kCorrectSound = "chapter2/location_quillmere_hall/minigame_wigs_correct";
    static constexpr const char* kWrongSound = "chapter2/location_quillmere_hall/minigame_wigs_wrong";
    static constexpr const char* kScrollSound = "chapter2/location_quillmere_hall/minigame_wigs_scroll";

    explicit CMinigameDummies(Engine::CGameApplication* pApp);
    ~CMinigameDummies() override;

    // The base's load, then the clip rectangle, the strip with the parts, its arrows, the dummies and the help.
    void Load() override;
    // The base's step, then (unless busy or won) the final animation or the help, the carried part, clicks on the
    // board and the strip, and the strip's and the flashes' steps.
    void StepUpdate(double fTime, double fStep) override;
    // The board clipped to "clip": the layer "bg", the parts the game draws, the strip, the carried part, the help.
    void Render() override;
    // The base's, then the parts, dummies, carried part, strip, help button and help panel go.
    void CloseDialogs() override;

    // The part that follows the pointer; empty when none.
    Engine::CRefPtr<CPart> GetDraggedPart() const { return m_pDraggedPart; }
    // The part leaves its slot in the player's hand and follows the pointer.
    void PickUp(const Engine::CRefPtr<CPart>& pPart) { m_pDraggedPart = pPart; }

    // The dummy may take the part: no part of its type sits there, and a type-8 part needs a type-2 one.
    bool CanPlace(const CDummy& dummy, const CPart& part) const;
    // Draw order among the parts the game draws: last on top.
    void BringToFront(const CPart& part);
    void SendToBack(const CPart& part);
    // Types 2 and 8 go on top, type 5 underneath.
    void ApplyDrawOrder(const CPart& part);
    // Every part locked: all scene objects shown and the final animation started.
    void CheckWin();
    // "final_action" played once over its own length; without it the game completes at once.
    void StartFinalAction();

    // The pointer in game coordinates.
    Engine::Geometry::CVector2 PointerPosition() const;

    // What the game's records share: a tween on the group; the sprite a sprite object shows (null for another
    // kind or an unbound sprite); the scale that shows its current frame at the object's own size on screen; the
    // tween has run out.
    static Engine::CRefPtr<Engine::CTweenFloatAccelDecel> NewTween(const Engine::CRefPtr<CTweenGroup>& pTweens,
                                                                   float fFrom, float fTo, double dDuration,
                                                                   double dAccel, double dDecel);
    static Engine::Graphics::CSpriteInstance* SpriteOf(const PlaceSDK::CPlaceObjectInstance* pObject);
    static Engine::Geometry::CVector2 SpriteScale(const PlaceSDK::CPlaceObjectInstance& object);
    static bool IsTweenOver(const Engine::CTweenFloatAccelDecel& tween);
    // The rectangle holds the point, edges included.
    static bool RectHolds(const Engine::Geometry::CRect& rect, float x, float y);

    const std::vector<Engine::CRefPtr<CPart>>& GetParts() const { return m_parts; }
    const std::vector<Engine::CRefPtr<CDummy>>& GetDummies() const { return m_dummies; }
    const Engine::CRefPtr<CPartStrip>& GetStrip() const { return m_pStrip; }
    const Engine::CRefPtr<CHelpPanel>& GetHelpPanel() const { return m_pHelpPanel; }
    const Engine::CRefPtr<CHelpButton>& GetHelpButton() const { return m_pHelpButton; }
    const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetFinalTween() const { return m_pFinalTween; }
    // False when the "bg" layer has no "clip": the board is drawn unclipped.
    bool HasClip() const { return m_bHasClip; }
    const Engine::Geometry::CRect& GetClipRect() const { return m_clipRect; }

private:
    // The part's entry in the draw order; the end when it has none.
    std::vector<Engine::CRefPtr<CPart>>::iterator FindPartEntry(const CPart& part);
    // The released part goes onto the first dummy under it that may take it, or back to its slot.
    void DropDraggedPart();
    // The first part on a wrong dummy under the point goes back into the strip.
    void TakePartOff(const Engine::Geometry::CVector2& point);
    // Steps 1 to 8 of the help; true when the panel is shown and the step ends there.
    bool UpdateHelp(const Engine::Geometry::CVector2& point, bool bReleased, bool bHeld, double fTime, double fStep);
    void ReadHelpLayer();
    // The application's cursor becomes the pointer (kind 12), on the desktop and the device.
    void ShowPointerCursor();

    std::vector<Engine::CRefPtr<CPart>> m_parts;
    std::vector<Engine::CRefPtr<CDummy>> m_dummies;
    Engine::CRefPtr<CPartStrip> m_pStrip;
    Engine::CRefPtr<CPart> m_pDraggedPart;
    Engine::CRefPtr<CHelpPanel> m_pHelpPanel;
    Engine::CRefPtr<CHelpButton> m_pHelpButton;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pFinalTween;
    Engine::Geometry::CRect m_clipRect;
    bool m_bHasClip = false;
};

// One movable part: its look on its own dummy (the hidden object of "bg") and its icon of "inventory".
class CMinigameDummies::CPart : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CMinigameDummies::CPart, Engine::CReferenced)

public:
    // Reads the scene object's rectangle, outline, "PartType" and "QuestObject"; throws "Can't find setting named
    // '%s'" for a "PartType" the place does not define.
    CPart(CMinigameDummies& game, PlaceSDK::CPlaceObjectInstance& sceneObject, PlaceSDK::CPlaceObjectInstance& icon);
    ~CPart() override;

    // Only a part on a dummy is hit: inside the scene rectangle centred on the position, then inside the outline.
    bool HitTest(float x, float y) const;
    // The icon while carried or flying; the scene picture on a wrong dummy; the additive flash.
    void Draw(Engine::Graphics::CDrawContext& context) const;
    void SetPosition(float x, float y);
    // Up from 0 to 1 in a quarter second, then down again.
    void StartFlash();
    void UpdateFlash();
    // The part sits on the dummy at the point (the dummy is not asked whether it takes it).
    void SitOn(const Engine::CRefPtr<CDummy>& pDummy, const Engine::Geometry::CVector2& position);
    // On its own dummy: its scene object shows, it locks and flashes.
    void Lock();
    // Off its dummy (or refused by one): it belongs to no dummy.
    void TakeOff();
    // A slot of the strip holds it, or no longer does.
    void EnterStrip() { m_bInStrip = true; }
    void LeaveStrip() { m_bInStrip = false; }
    // The scene object shows, as every one does at the win.
    void ShowSceneObject();
    const Engine::CString& GetQuestObject() const { return m_questObject; }
    // The icon's width times its x scale, rounded: the width of the part's slot.
    float IconWidth() const;

    // The scene object of "bg" and the icon of "inventory".
    PlaceSDK::CPlaceObjectInstance* GetSceneObject() const { return m_pSceneObject; }
    PlaceSDK::CPlaceObjectInstance* GetIcon() const { return m_pIcon; }
    bool IsInStrip() const { return m_bInStrip; }
    bool IsLocked() const { return m_bLocked; }
    bool IsOnDummy() const { return m_bOnDummy; }
    // The dummy it sits on; empty when none.
    const Engine::CRefPtr<CDummy>& GetDummy() const { return m_pDummy; }
    // The scene object's outline and rectangle, where the content put them.
    const Engine::Geometry::CPolyline& GetOutline() const { return m_outline; }
    const Engine::Geometry::CRect& GetSceneRect() const { return m_sceneRect; }
    // The centre it is drawn at.
    const Engine::Geometry::CVector2& GetPosition() const { return m_position; }
    int32_t GetPartType() const { return m_nPartType; }
    // The flash runs, at its current brightness (0 to 1).
    bool IsFlashing() const { return m_bFlashing; }
    float GetFlash() const { return m_fFlash; }

private:
    Engine::CWeakPtr<CMinigameDummies> m_pGame;
    PlaceSDK::CPlaceObjectInstance* m_pSceneObject;
    PlaceSDK::CPlaceObjectInstance* m_pIcon;
    bool m_bInStrip = true;
    bool m_bLocked = false;
    bool m_bOnDummy = false;
    Engine::Geometry::CPolyline m_outline;
    Engine::Geometry::CVector2 m_position;
    Engine::Geometry::CRect m_sceneRect;
    Engine::CString m_questObject;
    Engine::CRefPtr<CDummy> m_pDummy;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pFlashTween;
    bool m_bFlashing = false;
    float m_fFlash = 0.0f;
    float m_fFlashDuration = 0.0f;
    int32_t m_nPartType = kNoType;
};

// A dummy: an outline of "quest" that takes parts.
class CMinigameDummies::CDummy : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CMinigameDummies::CDummy, Engine::CReferenced)

public:
    explicit CDummy(const PlaceSDK::CPlaceObject& object);
    const Engine::CString& GetName() const { return m_name; }
    const Engine::Geometry::CPolyline& GetOutline() const { return m_outline; }
    const Engine::Geometry::CRect& GetRect() const { return m_rect; }

private:
    Engine::Geometry::CPolyline m_outline;
    Engine::Geometry::CRect m_rect;
    Engine::CString m_name;
};

// A three-state button on a sprite object of "help": 0 normal, 1 hovered, 2 pressed (also the frame drawn).
class CMinigameDummies::CHelpButton : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CMinigameDummies::CHelpButton, Engine::CReferenced)

public:
    explicit CHelpButton(PlaceSDK::CPlaceObjectInstance& object) : m_pObject(&object) {}
    // The count's release stays reachable beside the button's.
    using Engine::CReferenced::Release;

    // The state's frame centred on the object's position, unscaled, at the opacity.
    virtual void Draw(Engine::Graphics::CDrawContext& context, float fAlpha = 1.0f);
    virtual void Reset() { m_nState = 0; }
    virtual void Press(float x, float y);
    virtual void Release(float x, float y);
    // Hovered (state 1) when the point lies in the object's rectangle, edges included; else state 0.
    virtual bool HitTest(float x, float y);
    virtual PlaceSDK::CPlaceObjectInstance* GetObject() const { return m_pObject; }
    int32_t GetState() const { return m_nState; }

private:
    PlaceSDK::CPlaceObjectInstance* m_pObject;
    int32_t m_nState = 0;
};

// The help panel: its background ("dlg") and buttons; while shown the game takes no other input.
class CMinigameDummies::CHelpPanel : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CMinigameDummies::CHelpPanel, Engine::CReferenced)

public:
    explicit CHelpPanel(PlaceSDK::CPlaceObjectInstance& background) : m_pBackground(&background) {}
    using Engine::CReferenced::Release;

    // A button of the panel's group, after its background.
    void AddButton(const Engine::CRefPtr<CHelpButton>& pButton) { m_buttons.push_back(pButton); }
    // Fades in (0 to 1) or out in 0.2 s.
    void Show(bool bVisible, const Engine::CRefPtr<CTweenGroup>& pTweens);
    void Update(double fTime, double fStep);
    // The buttons' operation, only while shown.
    void Hover(float x, float y);
    void Press(float x, float y);
    void Release(float x, float y);
    // Shown and some button named "button_close" is under the point.
    bool IsOverCloseButton(float x, float y);
    // Also while hidden, so that it fades out; nothing shows at alpha 0.
    void Draw(Engine::Graphics::CDrawContext& context);

    bool IsShown() const { return m_bShown; }
    const std::vector<Engine::CRefPtr<CHelpButton>>& GetButtons() const { return m_buttons; }
    // The running fade; empty once it has ended.
    const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetAlphaTween() const { return m_pAlphaTween; }
    float GetAlpha() const { return m_fAlpha; }

private:
    bool m_bShown = false;
    std::vector<Engine::CRefPtr<CHelpButton>> m_buttons;
    PlaceSDK::CPlaceObjectInstance* m_pBackground;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pAlphaTween;
    float m_fAlpha = 0.0f;
};

// One slot of the strip and the flight of its part back to it.
class CMinigameDummies::CStripSlot : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CMinigameDummies::CStripSlot, Engine::CReferenced)

public:
    using CCallback = std::function<void(CStripSlot&)>;

    // The callbacks are told of a click on the slot and of the start and the end of a flight.
    CStripSlot(const Engine::CRefPtr<CPart>& pPart, const Engine::Geometry::CSpline& curve, CCallback onClick,
               CCallback onFlightStarted, CCallback onFlightFinished);

    // The slot and its part move there.
    void SetPosition(float x, float y);
    // The slot alone moves there: its part comes by a flight.
    void MoveSlotTo(const Engine::Geometry::CVector2& position) { m_position = position; }
    // From the part's position to the slot's, 1 s; nothing while it flies already.
    void StartFlight(const Engine::CRefPtr<CTweenGroup>& pTweens);
    // The slot's x to the value in 0.2 s (a running slide is replaced).
    void SlideTo(const Engine::CRefPtr<CTweenGroup>& pTweens, float x);
    // The slot keeps its place while the strip scrolls back, until its slide or the scroll ends.
    void Hold() { m_bHolding = true; }
    void StopHolding() { m_bHolding = false; }
    // The flight's point, then the slide.
    void Update();
    // The icon's on-screen rectangle centred on the slot, edges included.
    bool HitTest(float x, float y) const;
    // The slot was clicked: its owner is told.
    void Click() { m_onClick(*this); }
    void DrawIcon(Engine::Graphics::CDrawContext& context) const;
    bool IsFlying() const { return static_cast<bool>(m_pFlightTween); }
    bool IsSliding() const { return static_cast<bool>(m_pSlideTween); }
    bool IsHolding() const { return m_bHolding; }
    // Where the part is along the curve fitted from the flight's start to its end, at the fraction t.
    Engine::Geometry::CVector2 FlightPoint(float t) const;
    // The same for a flight from the one point to the other.
    Engine::Geometry::CVector2 FlightPoint(const Engine::Geometry::CVector2& start,
                                           const Engine::Geometry::CVector2& end, float t) const;

    const Engine::CRefPtr<CPart>& GetPart() const { return m_pPart; }
    const Engine::Geometry::CVector2& GetPosition() const { return m_position; }
    const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetFlightTween() const { return m_pFlightTween; }
    const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetSlideTween() const { return m_pSlideTween; }
    const Engine::Geometry::CVector2& GetFlightStart() const { return m_flightStart; }
    const Engine::Geometry::CVector2& GetFlightEnd() const { return m_flightEnd; }

private:
    Engine::CRefPtr<CPart> m_pPart;
    CCallback m_onClick;
    CCallback m_onFlightStarted;
    CCallback m_onFlightFinished;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pFlightTween;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pSlideTween;
    Engine::Geometry::CVector2 m_position;
    Engine::Geometry::CSpline m_curve;
    Engine::Geometry::CVector2 m_flightEnd;
    Engine::Geometry::CVector2 m_flightStart;
    // Keeps its place while the strip scrolls back after a removal.
    bool m_bHolding = false;
};

// An arrow of the strip on a sprite object of "buttons": 0 normal, 1 hovered, 2 pressed (also the frame drawn).
class CMinigameDummies::CStripArrow : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CMinigameDummies::CStripArrow, Engine::CReferenced)

public:
    using CCallback = std::function<void()>;

    CStripArrow(PlaceSDK::CPlaceObjectInstance& object, CCallback onClick);
    // The object's rectangle holds the point, edges included.
    bool Contains(float x, float y) const;
    // Pressed (state 2); the press callback runs.
    void Press();
    // Clicked: back to normal (state 0), then the click callback runs.
    void Click();
    // The pointer over it hovers it (state 1) unless it shows pressed; off it, it is normal.
    void Hover(float x, float y);

    PlaceSDK::CPlaceObjectInstance* GetObject() const { return m_pObject; }
    int32_t GetState() const { return m_nState; }

private:
    PlaceSDK::CPlaceObjectInstance* m_pObject;
    CCallback m_onPress;
    CCallback m_onClick;
    int32_t m_nState = 0;
};

// The strip of parts under the board: a row of slots in "inventory_rect", four in view, scrolled by the arrows.
class CMinigameDummies::CPartStrip : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CMinigameDummies::CPartStrip, Engine::CReferenced)

public:
    // Reads "fly_curve" of "bg" (the place's exception when it is missing).
    CPartStrip(CMinigameDummies& game, const Engine::Geometry::CRect& rect);
    ~CPartStrip() override;

    void SetLeftArrow(PlaceSDK::CPlaceObjectInstance& object);
    void SetRightArrow(PlaceSDK::CPlaceObjectInstance& object);
    // A slot at the end for a part that has none; false when it has one.
    bool AddPart(const Engine::CRefPtr<CPart>& pPart);
    // A slot at the first slot in view (at the end while there are fewer than four) and the part flies there.
    void InsertPart(const Engine::CRefPtr<CPart>& pPart);
    // The part's slot goes and the gap closes.
    void RemovePart(CPart& part);
    Engine::CRefPtr<CStripSlot> FindSlot(const CPart& part) const;

    // A release: the arrows, or a part picked up from its slot.
    void OnClick(float x, float y);
    // A press: an arrow shows pressed and the scroll sound plays.
    void OnPress(float x, float y);
    void Update();
    void Draw(Engine::Graphics::CDrawContext& context);

    // One slot towards the start or the end.
    void ScrollBack();
    void ScrollForward();
    void OnLeftArrow();
    void OnRightArrow();
    // Every slot from the index on slides by the factor of its width to the left (negative: to the right).
    void ShiftSlots(int32_t nFirst, float fFactor);
    Engine::CRefPtr<CStripSlot> CreateSlot(const Engine::CRefPtr<CPart>& pPart);

    void OnSlotClicked(CStripSlot& slot);
    void OnFlightStarted(CStripSlot& slot);
    void OnFlightFinished(CStripSlot& slot);

    CMinigameDummies* GetGame() const { return m_pGame.Get(); }
    Engine::CRefPtr<CTweenGroup> GetTweens() const;
    // The slot's laid-out centre at the current scroll.
    Engine::Geometry::CVector2 SlotCentre(int32_t nIndex, float fWidth) const;

    // The slots in strip order.
    const std::vector<Engine::CRefPtr<CStripSlot>>& GetSlots() const { return m_slots; }
    const Engine::CRefPtr<CStripArrow>& GetLeftArrow() const { return m_pLeftArrow; }
    const Engine::CRefPtr<CStripArrow>& GetRightArrow() const { return m_pRightArrow; }
    // The scroll in slots (0 or negative), where the running scroll goes and the scroll's tween (empty when none).
    float GetScroll() const { return m_fScroll; }
    float GetScrollTarget() const { return m_fScrollTarget; }
    const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetScrollTween() const { return m_pScrollTween; }
    // The slots whose parts fly back to them.
    const std::vector<Engine::CRefPtr<CStripSlot>>& GetFlights() const { return m_flights; }

private:
    std::vector<Engine::CRefPtr<CStripSlot>> m_slots;
    Engine::CRefPtr<CStripArrow> m_pLeftArrow;
    Engine::CRefPtr<CStripArrow> m_pRightArrow;
    Engine::CWeakPtr<CMinigameDummies> m_pGame;
    Engine::Geometry::CRect m_rect;
    float m_fScroll = 0.0f;
    float m_fScrollTarget = 0.0f;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pScrollTween;
    Engine::Geometry::CSpline m_flyCurve;
    std::vector<Engine::CRefPtr<CStripSlot>> m_flights;
};
