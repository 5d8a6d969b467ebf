#pragma once
// The small balloon that names what the pointer rests on: the inventory panel's item caption and the HUD menu's
// button caption. It lays its balloon out around its text, stands it at the pointer and fades in and out; owners
// decide when it appears and what it says.

#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/reflection/TypeNode.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/BalloonFrame.h"

#include <cstdint>

namespace Engine::Graphics {
class CDrawContext;
class CFont;
class CGraphics;
class CSprFile;
}  // namespace Engine::Graphics

namespace PlaceSDK {
class CPlaceLayer;
}

class CGameSettings;
class CQuestMenuDlg;

class CQuestInventoryHint : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CQuestInventoryHint, Engine::CReferenced)
public:
    // The balloon and text rectangles are the screen rectangles of the layer's first two objects; a layer with
    // fewer throws.
    CQuestInventoryHint(Engine::Graphics::CGraphics* pGraphics, PlaceSDK::CPlaceLayer* pLayer);
    ~CQuestInventoryHint() override;

    // The balloon's setup with the balloon rectangle as its metrics; the text flags are kept for the text.
    void Setup(Engine::Graphics::CSprFile* pSprites, Engine::Graphics::CFont* pFont, int32_t nTextFlags,
               int32_t nTipStyle);
    void SetText(const Engine::CString& text) { m_Balloon.SetText(text); }
    // Both rectangles read again from the layer, the text's made relative to the balloon's top-left.
    void Refresh();
    // The balloon sized for its text (at least the minimum width, no button).
    void FitToText();
    // The balloon stood at the anchor: it mirrors at the screen's middle unless m_bNoMirror, its tail side in y
    // toward the anchor.
    void PlaceAt(int32_t x, int32_t y);
    // The fade in (after the delay) or out (from where it stands, in that share of the fade time); the flags tell
    // when one has finished.
    void Update(double fNow, double fElapsed);
    // The balloon and its text box centred in it, at the opacity through the graphics' global alpha, which is 1
    // again afterwards.
    void Draw(Engine::Graphics::CDrawContext& context);

    // The caption says the text and fades in from transparent (after the fade delay), drawing again.
    void Appear(const Engine::CString& text);
    // The caption no longer counts as shown and fades out from where it stands.
    void StartHiding();
    // The caption no longer counts as shown, so that it may appear again; it keeps its opacity.
    void MarkHidden() { m_bShown = false; }
    // The caption stops drawing until it appears again.
    void Deactivate() { m_bActive = false; }
    // A tail a message balloon left on the frame goes.
    void DropTip();
    // Seconds of a full fade; 0.75 when below 0.0001.
    void SetFadeTime(float fSeconds) { m_fFadeTime = fSeconds; }
    float GetFadeTime() const { return m_fFadeTime; }
    // Seconds a fade in waits before it starts.
    void SetFadeDelay(float fSeconds) { m_fFadeDelay = fSeconds; }
    // PlaceAt keeps the balloon unmirrored at either side of the screen's middle.
    void SetNoMirror(bool bNoMirror) { m_bNoMirror = bNoMirror; }

    // The fade in runs; the fade out runs; neither runs and the caption is out; the fade in has ended.
    bool IsAppearing() const { return m_bAppearing; }
    bool IsHiding() const { return m_bHiding; }
    bool IsIdle() const { return m_bIdle; }
    bool IsShown() const { return m_bShown; }
    // The caption draws (at its opacity).
    bool IsActive() const { return m_bActive; }
    float GetOpacity() const { return m_fOpacity; }
    int32_t GetTextFlags() const { return m_nTextFlags; }
    const CBalloonFrame& GetBalloon() const { return m_Balloon; }
    // The balloon's screen rectangle; the text's, relative to the balloon once refreshed.
    const Engine::Geometry::CIntRect& GetBalloonRect() const { return m_rcBalloon; }
    const Engine::Geometry::CIntRect& GetTextRect() const { return m_rcText; }

private:
    CBalloonFrame m_Balloon;
    Engine::Geometry::CIntRect m_rcBalloon;
    Engine::Geometry::CIntRect m_rcText;
    // All zero: the caption has no button.
    Engine::Geometry::CIntRect m_rcButton;
    bool m_bNoMirror = false;
    float m_fOpacity = 1.0f;
    Engine::CRefPtr<Engine::CTweenFloatBase> m_pFade;
    bool m_bAppearing = false;
    bool m_bHiding = false;
    bool m_bIdle = false;
    bool m_bShown = false;
    // Seconds of a full fade; 0.75 when below 0.0001.
    float m_fFadeTime = 1.0f;
    float m_fFadeDelay = 0.0f;
    bool m_bActive = true;
    // The layer it was made from; not owned.
    PlaceSDK::CPlaceLayer* m_pLayer = nullptr;
    int32_t m_nTextFlags = 0;
    // Not owned.
    Engine::Graphics::CGraphics* m_pGraphics = nullptr;
};

// The HUD menu dialog's button caption, made at chapter load on the layer (the common place's "QuestInventoryHint")
// with the sprite file's balloon pieces and the font: an older caption is released, the delay and the fade time come
// from "quest_hint_start_time" and "quest_hint_fade_time" (required, as "quest_hint_offset"), and the caption starts
// hidden.
void CreateHudHoverCaption(CQuestMenuDlg& dialog, Engine::Graphics::CGraphics* pGraphics, PlaceSDK::CPlaceLayer* pLayer,
                           Engine::Graphics::CSprFile* pSprites, Engine::Graphics::CFont* pFont,
                           const CGameSettings& settings);

// What the game part tells the HUD caption's step about the frame.
struct SHudCaptionFrame {
    // The game part's message balloon is on screen.
    bool bMessageBalloonLive = false;
    // The game part lets captions appear now.
    bool bCaptionsAllowed = false;
    // The caption of the hovered button; empty when it has none, which keeps the caption hidden.
    Engine::CString text;
    float fPointerX = 0.0f;
    float fPointerY = 0.0f;
};

// The HUD caption's step, every frame after the dialog's update: a change of the hovered button hides the caption
// and restarts the delay; a button with a caption text held for the delay shows it (when captions are allowed and no
// message balloon is up), and the caption follows the pointer while it is not hiding. Nothing without a caption.
void UpdateHudHoverCaption(CQuestMenuDlg& dialog, double fNow, double fElapsed, const SHudCaptionFrame& frame);
