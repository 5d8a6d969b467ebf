/*
 * Runs a small text balloon through its life: laid out from two layer objects, stood at a point,
 * faded in and out. Appear and StartHiding just raise flags; Update turns them into a fade tween,
 * reads the opacity from it and settles the flags at its end, and Draw paints at that opacity.
 * Refresh, FitToText and PlaceAt must run in that order, since they work on the same two
 * rectangles. The free functions build the HUD menu's caption and step it, with the dialog keeping
 * the hover ids and the delay.
 */
#include "game/dialogs/QuestInventoryHint.h"

#include "engine/controls/BaseControl.h"
#include "engine/core/Exception.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/values/GameSettings.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestDialogs.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"

#include <algorithm>
#include <cmath>

namespace {

Engine::Geometry::CIntRect ObjectRect(const PlaceSDK::CPlaceLayer& layer, int32_t nIndex)
{
    return Engine::Controls::CBaseControl::PlaceObjectRect(*layer.GetObject(nIndex));
}

}  // namespace

CQuestInventoryHint::CQuestInventoryHint(Engine::Graphics::CGraphics* pGraphics, PlaceSDK::CPlaceLayer* pLayer)
    : m_pLayer(pLayer), m_pGraphics(pGraphics)
{
    // Refresh reads objects 0 and 1 without a check of its own, so the layer must keep both for
    // the caption's life.
    if (pLayer == nullptr || pLayer->GetObjectCount() < 2)
        throw Engine::CException(
            "CQuestInventoryHint::CQuestInventoryHint(...) : FAILED : Layer '%s' needs a balloon and a text object",
            pLayer != nullptr ? pLayer->GetName().CStr() : "");
    m_rcBalloon = ObjectRect(*pLayer, 0);
    m_rcText = ObjectRect(*pLayer, 1);
}

CQuestInventoryHint::~CQuestInventoryHint() = default;

void CQuestInventoryHint::Setup(Engine::Graphics::CSprFile* pSprites, Engine::Graphics::CFont* pFont,
                                int32_t nTextFlags, int32_t nTipStyle)
{
    m_Balloon.Setup(nTipStyle, m_pGraphics, m_rcBalloon, pSprites, pFont);
    m_nTextFlags = nTextFlags;
}

void CQuestInventoryHint::Refresh()
{
    // The balloon comes first because the text is measured from its corner: a balloon at (100, 50)
    // and a text at (110, 60) give a text offset of (10, 10). Starting from the layer again keeps
    // one frame's fitting and placing out of the next.
    m_rcBalloon = ObjectRect(*m_pLayer, 0);
    const Engine::Geometry::CIntRect text = ObjectRect(*m_pLayer, 1);
    m_rcText = {text.left - m_rcBalloon.left, text.top - m_rcBalloon.top, text.right - m_rcBalloon.left,
                text.bottom - m_rcBalloon.top};
}

void CQuestInventoryHint::FitToText()
{
    m_Balloon.FitToText(m_rcBalloon, m_rcText, m_rcButton, m_nTextFlags, true, false);
}

void CQuestInventoryHint::PlaceAt(int32_t x, int32_t y)
{
    m_Balloon.PlaceAtAnchor(m_rcBalloon, m_rcButton, m_rcText, false, !m_bNoMirror, true, x, y);
}

void CQuestInventoryHint::Appear(const Engine::CString& text)
{
    SetText(text);
    // Transparent until the tween supplies values. The caller should wait for IsIdle, because
    // Update makes no new tween while an old one is still held.
    m_fOpacity = 0.0f;
    m_bIdle = false;
    m_bAppearing = true;
    m_bActive = true;
}

void CQuestInventoryHint::StartHiding()
{
    m_bShown = false;
    m_bHiding = true;
}

void CQuestInventoryHint::DropTip()
{
    if (m_Balloon.GetTipStyle() != CBalloonFrame::TIP_NONE)
        m_Balloon.SetTipStyle(CBalloonFrame::TIP_NONE);
}

void CQuestInventoryHint::Update(double fNow, double fElapsed)
{
    const double d = m_fFadeTime < 0.0001f ? 0.75 : m_fFadeTime;
    if (!m_pFade && m_bAppearing)
        m_pFade = MakeFadeTween(0.0f, 1.0f, fNow + m_fFadeDelay, d, 0.0, 1.0, fNow);
    // The duration shrinks with the opacity left: from 0.4 with a fade time of 1, the fade out
    // takes 0.4 seconds.
    if (!m_pFade && m_bHiding)
        m_pFade = MakeFadeTween(m_fOpacity, 0.0f, fNow, d * m_fOpacity, 1.0, 0.0, fNow);
    // Checked before the tween is updated, so a fade that ends in this call is settled no earlier
    // than the next one; m_fOpacity keeps the last value read.
    if (m_pFade && IsFadeTweenOver(*m_pFade)) {
        if (m_bHiding) {
            m_bIdle = true;
            m_bShown = false;
        }
        // With both flags up, after a hide asked for during a fade in, this block runs last and
        // the caption counts as shown.
        if (m_bAppearing) {
            m_bIdle = false;
            m_bShown = true;
        }
        m_bAppearing = false;
        m_bHiding = false;
        m_pFade = nullptr;
    }
    if (m_pFade) {
        m_pFade->Update(fNow, fElapsed);
        m_fOpacity = m_pFade->GetValue();
    }
}

void CQuestInventoryHint::Draw(Engine::Graphics::CDrawContext& context)
{
    Engine::Graphics::CGraphics* pGraphics = context.m_pGraphics;
    if (pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(std::clamp(m_fOpacity, 0.0f, 1.0f));
    if (m_bActive && m_fOpacity != 0.0f) {
        m_Balloon.Draw(context, m_rcBalloon, {0, 0, m_rcBalloon.right - m_rcBalloon.left,
                                              m_rcBalloon.bottom - m_rcBalloon.top});
        if (m_Balloon.GetFont() && pGraphics != nullptr) {
            const int32_t nBalloonWidth = m_rcBalloon.right - m_rcBalloon.left;
            const int32_t nBalloonHeight = m_rcBalloon.bottom - m_rcBalloon.top;
            const int32_t nTextWidth = m_rcText.right - m_rcText.left;
            const int32_t nTextHeight = m_rcText.bottom - m_rcText.top;
            // Just the text's size is used, not its position: a balloon at 100, 200 wide, with a
            // text 120 wide puts x at 100 + 100 - 60 = 140.
            const auto x = static_cast<int32_t>(static_cast<float>(m_rcBalloon.left) +
                                                static_cast<float>(nBalloonWidth) * 0.5f -
                                                static_cast<float>(nTextWidth) * 0.5f);
            const auto y = static_cast<int32_t>(static_cast<float>(m_rcBalloon.top) +
                                                static_cast<float>(nBalloonHeight) * 0.5f -
                                                static_cast<float>(nTextHeight) * 0.5f);
            Engine::Graphics::CTextRenderer renderer(context);
            renderer.SetFont(m_Balloon.GetFont());
            Engine::Graphics::DrawTextUtf8(renderer, static_cast<float>(x), static_cast<float>(y),
                                           m_Balloon.GetText(), static_cast<float>(nTextWidth),
                                           static_cast<float>(nTextHeight), m_nTextFlags, 4);
        }
        // Queued drawing goes out while the global alpha still holds the caption's opacity.
        if (pGraphics != nullptr)
            context.Flush();
    }
    if (pGraphics != nullptr)
        pGraphics->SetGlobalAlpha(1.0f);
}

void CreateHudHoverCaption(CQuestMenuDlg& dialog, Engine::Graphics::CGraphics* pGraphics, PlaceSDK::CPlaceLayer* pLayer,
                           Engine::Graphics::CSprFile* pSprites, Engine::Graphics::CFont* pFont,
                           const CGameSettings& settings)
{
    // The reference holds the caption from the start, so a throw further down releases it.
    Engine::CRefPtr<CQuestInventoryHint> pCaption(new CQuestInventoryHint(pGraphics, pLayer));
    pCaption->Setup(pSprites, pFont, 33, CBalloonFrame::TIP_NONE);
    // Read before the caption is handed over, so that a missing setting leaves the dialog as it was.
    const float fDelay = settings.GetFloat("quest_hint_start_time");
    // Required as the other two, though nothing places the caption by it.
    (void)settings.GetFloat("quest_hint_offset");
    pCaption->SetFadeTime(settings.GetFloat("quest_hint_fade_time"));
    // The first fade out, which the caption needs to become idle, starts from opacity 1; being
    // inactive, it draws nothing meanwhile.
    pCaption->Deactivate();
    dialog.TakeHoverCaption(pCaption, fDelay);
}

void UpdateHudHoverCaption(CQuestMenuDlg& dialog, double fNow, double fElapsed, const SHudCaptionFrame& frame)
{
    CQuestInventoryHint* pCaption = dialog.GetHoverCaption().Get();
    if (pCaption == nullptr)
        return;
    pCaption->SetNoMirror(false);
    // A message balloon may have left the caption's frame with a tail; without one the caption has none.
    if (!frame.bMessageBalloonLive)
        pCaption->DropTip();
    if (dialog.GetHoverId() != dialog.GetCaptionHoverId()) {
        dialog.RestartCaptionDelay();
        pCaption->StartHiding();
    }
    if (dialog.GetHoverId() != 0 && !frame.text.IsEmpty()) {
        dialog.RunCaptionDelay(static_cast<float>(fElapsed));
        // The delay restarts throughout a fade out, so it is counted from the end of that fade.
        if (pCaption->IsHiding())
            dialog.RestartCaptionDelay();
        if (dialog.GetCaptionTimer() <= 0.0f && pCaption->IsIdle() && frame.bCaptionsAllowed &&
            !frame.bMessageBalloonLive) {
            dialog.RestartCaptionDelay();
            // The text is taken here and nowhere else in this step; a change while the same button
            // stays hovered does not reach a caption already up.
            pCaption->Appear(frame.text);
        }
        // A caption fading out stays where it last stood instead of following the pointer to the
        // next button.
        if (!pCaption->IsHiding()) {
            pCaption->Refresh();
            pCaption->FitToText();
            pCaption->PlaceAt(static_cast<int32_t>(std::lround(frame.fPointerX)),
                              static_cast<int32_t>(std::lround(frame.fPointerY)));
        }
    }
    // Held back during a fade in, because Update clears both flags when that fade ends and a hide
    // asked for meanwhile goes with them. The hover ids still differ then, so the check above asks
    // for the hide again.
    if (!pCaption->IsAppearing())
        dialog.CaptionTakesHover();
    // Runs last, so an appearance or a hide decided above gets its tween in the same frame.
    pCaption->Update(fNow, fElapsed);
}
