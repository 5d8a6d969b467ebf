#pragma once
// The game part's drawing: one frame of the chapter (the locations, the playbacks, the transition overlays, the HUD
// and the inventory, the dialogs, the trophy room, the cursor and the debug aids), read from the game part's state.

#include "engine/core/Matrix23.h"
#include "engine/core/Vector.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CFont;
class CRenderTarget;
}  // namespace Engine::Graphics

namespace PlaceSDK {
class CPlaceFile;
class CPlaceLayer;
}  // namespace PlaceSDK

class CPartGame;
class CQuestLocationController;
class CQuestObject;

// What takes the lines of text of the debug overlay and of the objects' debug labels: the renderer, which draws
// them in the debug font across the back buffer.
class IDebugTextLines {
public:
    virtual ~IDebugTextLines() = default;
    virtual void DrawDebugTextLine(const Engine::CString& text, int32_t nFlags, uint32_t nColour, float fAlpha, float x,
                                   float y) = 0;
};

class CPartRenderer : private IDebugTextLines {
public:
    explicit CPartRenderer(CPartGame& game) : m_game(game) {}
    CPartRenderer(const CPartRenderer&) = delete;
    CPartRenderer& operator=(const CPartRenderer&) = delete;

    // --- Frame rendering and the HUD ---
    // One frame: the locations, the playbacks, the transition overlays, the HUD and inventory, the dialogs, the
    // trophy room, the cursor and the debug aids. Before the chapter start (no current location) the location,
    // transition and hint visuals are left out.
    void Render();
    // What the game part shows over a mini-game that runs over it (the application draws it after the mini-game and
    // its frame): the achievement notices, which the mini-game would otherwise cover.
    void DrawOverlay();
    // A still puzzle fills the screen and nothing around it moves, so the back buffer may be kept (touch input).
    bool IsFrameStatic();
    // The matrices the window transforms write, kept while the render fits a location left in its own way.
    struct SSavedView {
        Engine::Geometry::CMatrix23 view;
        Engine::Geometry::CMatrix23 window;
        Engine::Geometry::CMatrix23 touchBase;
        Engine::Geometry::CMatrix23 zoomedBg;
        Engine::Geometry::CMatrix23 zoomedBgInverse;
        Engine::Geometry::CVector2 offset;
        Engine::Geometry::CVector2 scale;
    };
    SSavedView SaveView() const;
    // The selected item at the pointer (with touch input only while dragged or tapped, and its glow over a target).
    void DrawDraggedItem(bool bTouch);
    void RestoreView(const SSavedView& saved);
    // The layers of the place named as the sub-scene, at the offset and alpha.
    void RenderPlaybackLayers(PlaceSDK::CPlaceFile& place, const Engine::CString& name, float fAlpha, float x, float y);
    void FadeBackButton(float t);
    void DrawWorkspaceBars(PlaceSDK::CPlaceFile& place);
    void DrawTrophyRoom();
    // The strategy guide and its picture over the frame, each darkening what lies beneath.
    void DrawFadingDialogs();
    // The talking character's face, drawn into the shared render target and from there onto the screen: the target
    // cleared to opaque black, the layer drawn into it with its edges blended away, the target as one quad.
    // The character dialog with the talking person's face (its lips moving with the voice) at the dialog's frame.
    void DrawCharacterDialog();
    void ClearCharacterTarget();
    void RenderCharacterLayer(Engine::Graphics::CRenderTarget& target, PlaceSDK::CPlaceLayer& layer);
    void DrawCharacterTarget(Engine::Graphics::CRenderTarget& target, float fAlpha);
    void DrawHudBar();
    void DrawHudBarPc();
    void DrawHudBarSmall();
    // The whole HUD at one global alpha (the small screens' panel up, drawn under the scene's own objects); nothing
    // while the current location plays a flagged scene.
    void DrawHudLayer(float fAlpha, float fHudAlpha);
    void DrawHudDialog(bool bSmall, bool bSliding, bool bTransitionLive, bool bOpeningWindow, float fHudAlpha);
    void DrawHudDialogs(bool bSmall, bool bSliding);
    // An achievements dialog (the list or one achievement's view, opened over the trophy room) is up; on the
    // touch screens' profiles the inventory's dialogs then keep out of its way.
    bool IsAchievementDialogUp() const;
    void DrawInventory(bool bSmall, bool bSliding);
    // The inventory panel's item caption, on the screen.
    void DrawInventoryCaption();
    void DrawInventoryAlignedDialog();
    void DrawHudButtons();
    void DrawSmallDeviceButtons();
    // The location whose hidden-object frame the bar shows: the one being left when it is a hidden-object scene.
    CQuestLocationController* GetHudBarLocation() const;

    // --- Coins ---
    void DrawCoinBoard(float fSlide, float fHeight);
    void DrawCoinCount();
    void DrawCoinCountTouch();
    // The coin count's text in the counter's place of the panel, moved by (dx, dy).
    void DrawCoinText(float dx, float dy, const Engine::CString& text);

    // --- Debug aids ---
    void DrawDebugOverlay(bool bTouch, bool bKeepBackBuffer);
    // The debug view's object labels: each quest object of the current location, last to first, draws its outline
    // and label through the view matrix. With the label filter on, inactive objects and, in a hidden-object scene
    // with items, found ones are left out.
    void DrawObjectLabels();
    // The objects DrawObjectLabels labels, in drawing order.
    std::vector<const CQuestObject*> ObjectsToLabel() const;
    void DrawDebugText(uint32_t nColour, const Engine::CString& text, float fAlpha, Engine::Graphics::CFont* pFont,
                       int32_t nFlags, float x, float y, float fWidth, float fHeight);
    // Where the lines of the debug overlay and of the object labels go: the renderer's own drawing, unless they were
    // sent to another taker (null: drawn again).
    IDebugTextLines& GetDebugTextLines() { return *m_pDebugTextLines; }
    void SetDebugTextLines(IDebugTextLines* pLines) { m_pDebugTextLines = pLines != nullptr ? pLines : this; }

    // --- The tutorial's balloon and the cursor ---
    // Whether the render draws the tutorial's balloon at all this frame (not while a map location is the target),
    // and whether it draws it above the HUD (the target lies in the inventory).
    bool GetTutorialOverlay(bool& bAboveHud) const;
    void DrawTutorialOverlay();
    // The crash of a frozen pointer at the place it froze.
    void DrawCursorCrash();

private:
    // A mini-game runs over the game part.
    bool IsMiniGameOpen() const;
    // The achievement notices, when there are any.
    void DrawNotices();
    // The black of a location change's end fade while it runs (before or after the HUD, as the change's HUD-overlay
    // option puts it; never over the dialogs).
    void DrawEndFade();
    // One line in the debug font, across the back buffer.
    void DrawDebugTextLine(const Engine::CString& text, int32_t nFlags, uint32_t nColour, float fAlpha, float x,
                           float y) override;

    CPartGame& m_game;
    IDebugTextLines* m_pDebugTextLines = this;
};
