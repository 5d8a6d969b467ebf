/*
 * Provides what menu controls share when drawing: a named sound, a frame of a place sprite, and
 * captions whose glyphs are collected before they are emitted. A caption borrows the paint
 * context's text renderer for its lifetime, setting font, colour and line spacing at the start and
 * resetting collection and spacing at the end. In between, Draw either emits the glyphs through an
 * effect or leaves them pending for Scale or Flush.
 */
#include "game/dialogs/menu/MenuDrawing.h"

#include "engine/app/GameApplication.h"
#include "engine/controls/BaseControl.h"
#include "engine/controls/PaintContext.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/PuzzleDlg.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>

void PlayMenuSound(const Engine::Controls::CBaseControl& control, const char* pName)
{
    Engine::CGameApplication* pApp = GameApplicationOf(control);
    if (pApp == nullptr)
        return;
    // The cast gives null for a missing part as well as for one that is not a sample bank, so both
    // cases stay silent.
    const Engine::CRefPtr<Engine::CReferenced> pPart = pApp->FindSoundPart("common");
    if (auto* pBank = dynamic_cast<Engine::Sound::CSampleBankFile*>(pPart.Get()))
        pBank->PlayFx(pName);
}

void DrawPlaceFrame(const Engine::Controls::CBaseControl& control, Engine::Controls::CPaintContext& context,
                    int32_t nFrame, float fAlpha, bool bPreserveScale)
{
    PlaceSDK::CPlaceSpriteObject* pSprite = control.GetPlaceSprite();
    if (pSprite == nullptr)
        return;
    // A frame past the end is held at the last one: 5 on a three-frame sprite selects 2. The
    // choice stays set on the place sprite after the call.
    if (nFrame >= 0)
        pSprite->SetFrame(std::min(nFrame, std::max(pSprite->GetSpriteFrameCount() - 1, 0)));
    Engine::Graphics::CDrawContext& draw = context.GetDrawContext();
    if (bPreserveScale) {
        if (PlaceSDK::CPlaceObjectInstance* pInstance = pSprite->GetInstance()) {
            // The offset moves the object from its own place rectangle to the control's: with
            // lefts of 100 and 140 it is drawn 40 further right.
            const Engine::Geometry::CIntRect rect = Engine::Controls::CBaseControl::PlaceObjectRect(*pSprite);
            pInstance->Draw(draw, static_cast<float>(-rect.left + control.m_rcClient.left),
                            static_cast<float>(-rect.top + control.m_rcClient.top), true, fAlpha);
        }
    } else if (Engine::Graphics::CSpriteInstance* pInstance = pSprite->GetSpriteInstance()) {
        const Engine::Geometry::CIntRect& client = control.m_rcClient;
        Engine::Graphics::DrawSpriteCenteredAt(draw, *pInstance, (client.left + client.right) / 2,
                                               (client.top + client.bottom) / 2,
                                               Engine::Graphics::ScaleColorAlpha(0xFFFFFFFFu, fAlpha), 4);
    }
    draw.Flush();
}

CMenuCaption::CMenuCaption(const Engine::Controls::CBaseControl& control, Engine::Controls::CPaintContext& context,
                           uint32_t nColour, int32_t nFlags, int32_t nLineSpacing, Engine::Graphics::CFont* pFont)
    : m_context(context), m_renderer(context.GetTextRenderer()), m_nFlags(nFlags)
{
    Engine::CRefPtr<Engine::Graphics::CFont> pUsed = pFont != nullptr ? Engine::CRefPtr<Engine::Graphics::CFont>(pFont)
                                                                      : control.GetFont();
    m_bHasFont = pUsed && pUsed->IsAlive();
    if (!m_bHasFont)
        return;
    m_renderer.SetFont(pUsed);
    m_renderer.m_nColor = nColour;
    m_renderer.m_fLineSpacing = static_cast<float>(nLineSpacing);
}

CMenuCaption::~CMenuCaption()
{
    if (!m_bHasFont)
        return;
    Flush();
    // The renderer outlives the caption, and code that draws text straight through it, such as the
    // bullet list, needs collection to be off again.
    m_renderer.m_bCollect = false;
    m_renderer.m_fLineSpacing = 0.0f;
}

void CMenuCaption::Draw(const Engine::CString& text, const Engine::Geometry::CIntRect& box,
                        Engine::Graphics::CGlyphTransform* pEffect)
{
    if (!m_bHasFont)
        return;
    m_renderer.m_bCollect = true;
    // Glyphs of an earlier Draw are dropped here, even if they are still pending.
    m_renderer.m_Glyphs.clear();
    Engine::Graphics::DrawTextUtf8(m_renderer, static_cast<float>(box.left), static_cast<float>(box.top), text,
                                   static_cast<float>(box.right - box.left), static_cast<float>(box.bottom - box.top),
                                   m_nFlags, 0);
    // Pending means laid out but not yet emitted; clearing it after an effect keeps Scale and
    // Flush from emitting the same glyphs twice.
    m_bPending = true;
    if (pEffect != nullptr) {
        pEffect->Apply(m_renderer.m_Glyphs);
        m_renderer.EmitGlyphs();
        m_bPending = false;
    }
}

void CMenuCaption::Scale(Engine::Graphics::CTextZoom& zoom, const Engine::Geometry::CIntRect& box, float fScale)
{
    if (!m_bHasFont || !m_bPending)
        return;
    zoom.m_fOriginX = static_cast<float>(box.left + box.right) / 2.0f;
    zoom.m_fOriginY = static_cast<float>(box.top + box.bottom) / 2.0f;
    zoom.m_fZoom = fScale;
    zoom.Apply(m_renderer.m_Glyphs);
    m_renderer.EmitGlyphs();
    m_bPending = false;
}

void CMenuCaption::Flush()
{
    if (!m_bHasFont)
        return;
    if (m_bPending) {
        // A default zoom stands in for the effect, so plain captions take the same path of Apply,
        // then EmitGlyphs.
        Engine::Graphics::CTextZoom plain;
        plain.Apply(m_renderer.m_Glyphs);
        m_renderer.EmitGlyphs();
        m_bPending = false;
    }
    m_renderer.m_Glyphs.clear();
    m_context.GetDrawContext().Flush();
}
