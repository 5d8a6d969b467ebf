/*
 * Draws the menu's labels and runs the extras' picture carousel. Update advances the clocks (float
 * phase, text effects, fade and slide tweens) and Draw turns their present state into sprites and
 * glyphs, so the motion depends on Update being called with the elapsed seconds. The label
 * variants replace Draw and, where they animate text, extend Update, passing their effect to a
 * short-lived caption object. In the carousel a fade, a drag and a slide exclude one another:
 * ShowNext and BeginDrag set the state, Drag turns a release into a slide, and Update retires
 * finished tweens and picks the picture that remains.
 */
#include "game/dialogs/menu/MenuStatic.h"

#include "engine/controls/DesktopManager.h"
#include "engine/controls/PaintContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/menu/MenuDrawing.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using Engine::Geometry::CIntRect;
using Engine::Geometry::CPoint;

namespace {

constexpr uint32_t kMenuStaticWhite = 0xFFFFFFFFu;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

Engine::Graphics::CSpriteInstance* PlaceSpriteInstance(const Engine::Controls::CBaseControl& control)
{
    PlaceSDK::CPlaceSpriteObject* pSprite = control.GetPlaceSprite();
    return pSprite != nullptr ? pSprite->GetSpriteInstance() : nullptr;
}

// A new eased tween on the caller's clock (its start is the delay).
Engine::CRefPtr<Engine::CTweenFloatAccelDecel> MakeTween(float fFrom, float fTo, double dDelay, double dDuration,
                                                         double dAccel, double dDecel)
{
    return Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(
        new Engine::CTweenFloatAccelDecel(nullptr, fFrom, fTo, dDelay, dDuration, dAccel, dDecel));
}

// The comparison is strict, so a tween started at 10.0 for 0.5 s still counts as running at
// exactly 10.5 and ends at the first update after it.
bool MenuStaticHasEnded(const Engine::CTweenFloatAccelDecel& tween)
{
    return tween.m_dStartTime + tween.m_dDuration < tween.m_dCurrentTime;
}

}  // namespace

CMenuStatic::CMenuStatic() : CMenuControlExt(false) { m_Color = {1.0f, 1.0f, 1.0f, 1.0f}; }

CMenuStatic::~CMenuStatic() = default;

void CMenuStatic::ParseStyle()
{
    Engine::Controls::CStatic::ParseStyle();
    if (m_pPlaceObject == nullptr)
        return;
    // The settings live on the place object; without one the float distances keep their default of
    // 0 and the label stands still.
    const PlaceSDK::CPlaceObject& object = *m_pPlaceObject;
    ReadTextWidth();
    ReadIntSetting("floating_x", m_nFloatX);
    ReadIntSetting("floating_y", m_nFloatY);
    if (object.HasProperty("position_center"))
        SetPositionCentre(object.GetBoolProperty("position_center"));
}

bool CMenuStatic::OnLButtonDown(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode)
{
    // An opacity of exactly zero refuses the click; a label that is partly faded still passes it
    // to the base class.
    if (GetAlpha() == 0.0f)
        return false;
    return Engine::Controls::CStatic::OnLButtonDown(x, y, nModifiers, nHitCode);
}

void CMenuStatic::Update(double fNow, double fElapsed)
{
    UpdateEffect(fNow, fElapsed);
    // The phase is in seconds and grows even when no float distance is set, as Draw multiplies it
    // by the distances later.
    m_fFloatPhase += static_cast<float>(fElapsed);
}

uint32_t CMenuStatic::GetCaptionColour() const
{
    return Engine::Graphics::ScaleColorAlpha(Engine::CColor::Pack(m_Color), GetAlpha());
}

CPoint CMenuStatic::GetContentSize(bool bWithMargins)
{
    CPoint size{m_rcWindow.right - m_rcWindow.left, m_rcWindow.bottom - m_rcWindow.top};
    if (GetPlaceSprite() == nullptr) {
        // The indent is taken off the width for measuring and added back afterwards: with a text
        // width of 300 and an indent of 20 the text is measured at 280, then widened by 20. A
        // label with a place sprite keeps its window size instead.
        MeasureMenuText(GetFont().Get(), m_sText, GetTextWidth() - m_nBulletGap, true, size, m_nStyle);
        size.x += m_nBulletGap;
    }
    return AddMargins(size, bWithMargins);
}

void CMenuStatic::Draw(Engine::Controls::CPaintContext& context)
{
    // One full sine cycle per second; a distance of 8 swings the picture between 8 pixels either
    // side of its resting place.
    const float fWave = std::sin(kTwoPi * m_fFloatPhase);
    const float fx = m_nFloatX != 0 ? static_cast<float>(m_nFloatX) * fWave : 0.0f;
    const float fy = m_nFloatY != 0 ? static_cast<float>(m_nFloatY) * fWave : 0.0f;
    Engine::Graphics::CDrawContext& draw = context.GetDrawContext();
    if (m_pSprite != nullptr) {
        // At least one frame is assumed because the clamp below needs an upper bound that is not
        // under 0.
        const int32_t nFrames = std::max(Engine::Graphics::SpriteFrameCount(*m_pSprite), 1);
        m_pSprite->m_Item.m_nFrame = std::clamp(m_nSpriteFrame, 0, nFrames - 1);
        Engine::Graphics::DrawSpriteCentered(
            draw, *m_pSprite,
            Engine::Geometry::CVector2{static_cast<float>(m_rcClient.left + m_rcClient.right) / 2.0f + fx,
                                       static_cast<float>(m_rcClient.top + m_rcClient.bottom) / 2.0f},
            Engine::Graphics::ScaleColorAlpha(kMenuStaticWhite, GetAlpha()), m_bSpriteDrawFlag ? 5u : 4u);
        draw.Flush();
        // The owner's sprite replaces everything else, so neither the place sprite nor the caption
        // is reached.
        return;
    }
    if (PlaceSDK::CPlaceSpriteObject* pSprite = GetPlaceSprite()) {
        // The base class has a frame member of the same name, and the qualified name picks that
        // one rather than the frame given to ShowSprite. A negative value leaves the sprite's
        // frame as it is.
        if (Engine::Controls::CStatic::m_nSpriteFrame >= 0)
            pSprite->SetFrame(std::min(Engine::Controls::CStatic::m_nSpriteFrame,
                                       std::max(pSprite->GetSpriteFrameCount() - 1, 0)));
        if (PlaceSDK::CPlaceObjectInstance* pInstance = pSprite->GetInstance()) {
            const CIntRect rect = PlaceObjectRect(*pSprite);
            pInstance->Draw(draw, static_cast<float>(m_rcClient.left - rect.left) + fx,
                            static_cast<float>(m_rcClient.top - rect.top) + fy, true, GetAlpha());
            draw.Flush();
        }
    }
    // The caption is drawn over the place sprite as well, since the branch above does not return.
    // Without an appear effect its glyphs stay pending until the caption's destructor flushes
    // them.
    CMenuCaption caption{*this, context, GetCaptionColour(), MenuTextFlags(m_nStyle), 0};
    if (!caption.HasFont())
        return;
    const int32_t x = m_rcClient.left + m_nBulletGap;
    caption.Draw(m_sText, {x, m_rcClient.top, m_rcClient.right, m_rcClient.bottom}, GetAppearEffect());
}

float CMenuStaticWithBulletText::GetLineStep(float fHeight, bool bSpacer, float fLineGaps)
{
    return (bSpacer ? fHeight / 2.0f : fHeight) - fLineGaps;
}

void CMenuStaticWithBulletText::Draw(Engine::Controls::CPaintContext& context)
{
    const Engine::CRefPtr<Engine::Graphics::CFont> pFont = GetFont();
    if (!pFont || !pFont->IsAlive())
        return;
    // Text goes straight to the shared renderer without a caption object, so font and colour are
    // set here.
    Engine::Graphics::CTextRenderer& renderer = context.GetTextRenderer();
    renderer.SetFont(pFont);
    renderer.m_nColor = GetCaptionColour();
    const float fGaps = pFont->GetLeading();
    const auto fLeft = static_cast<float>(m_rcClient.left);
    const auto fWidth = static_cast<float>(m_rcClient.right - m_rcClient.left);
    auto y = static_cast<float>(m_rcClient.top);
    // Carries the height of the last text line from one pass to the next, because a spacer has no
    // text of its own to measure.
    float fLineHeight = 0.0f;
    for (size_t i = 0; i < m_vLines.size(); ++i) {
        const Engine::CString& line = m_vLines[i];
        const bool bSpacer = line == "~";
        if (!bSpacer) {
            float fOffset = 0.0f;
            // The index is checked first because the list of bullet flags may be shorter than the
            // list of lines.
            if (i < m_vBulleted.size() && m_vBulleted[i]) {
                Engine::Graphics::DrawTextUtf8(renderer, fLeft, y, m_sBullet, fWidth, 0.0f, 0, 0x44);
                // The text starts after the bullet and loses its width: in a 200 wide client a
                // bullet of 12 leaves 188 for the line.
                fOffset = Engine::Graphics::MeasureText(renderer, m_sBullet, fWidth, 0).x;
            }
            fLineHeight = Engine::Graphics::MeasureText(renderer, line, fWidth - fOffset, 0x140).y;
            Engine::Graphics::DrawTextUtf8(renderer, fLeft + fOffset, y, line, fWidth - fOffset, fLineHeight, 0x40, 0);
        } else if (fLineHeight == 0.0f) {
            // A spacer ahead of the first text line has no height to inherit, so the font's scaled
            // line height serves.
            fLineHeight = static_cast<float>(pFont->GetLineHeight()) * pFont->GetSpriteScale();
        }
        y += GetLineStep(fLineHeight, bSpacer, fGaps - pFont->GetLeading());
    }
    context.GetDrawContext().Flush();
}

void CMenuPageMarkStatic::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::Graphics::CSpriteInstance* pSprite = PlaceSpriteInstance(*this);
    if (pSprite == nullptr)
        return;
    Engine::Graphics::DrawSpriteInt(context.GetDrawContext(), *pSprite, m_rcClient.left, m_rcClient.top,
                                    kMenuStaticWhite, 0x44);
    context.GetDrawContext().Flush();
}

void CMenuStaticResizable::Draw(Engine::Controls::CPaintContext& context)
{
    if (Engine::Graphics::CSpriteInstance* pSprite = PlaceSpriteInstance(*this)) {
        DrawNinePatch(*pSprite, context.GetDrawContext(), m_rcClient.left, m_rcClient.top, m_rcClient.right,
                      m_rcClient.bottom);
        context.GetDrawContext().Flush();
    }
}

void CMenuStaticCompleteText::Update(double fNow, double fElapsed)
{
    CMenuStatic::Update(fNow, fElapsed);
    // The bounce stands still while the headline or one of its parents is hidden, so it does not
    // play out unseen.
    if (IsShownInChain(true))
        m_BounceEffect.Advance(fElapsed);
}

void CMenuStaticCompleteText::Draw(Engine::Controls::CPaintContext& context)
{
    // Taken anew at each draw so that a changed video mode is followed: a height of 768 gives 384.
    // Without a desktop or graphics the last amplitude stays.
    if (m_pDesktop != nullptr && m_pDesktop->GetGraphics() != nullptr)
        m_BounceEffect.m_fAmplitude = static_cast<float>(m_pDesktop->GetGraphics()->GetVideoMode().m_nHeight) / 2.0f;
    m_BounceEffect.m_fSettle = 30.0f;
    CMenuCaption caption{*this, context, GetCaptionColour(), 0x21, 0};
    caption.Draw(m_sText, m_rcClient, &m_BounceEffect);
}

CDescZoomEffect::CDescZoomEffect() : CTextEffect(0.05f, 0.4f, 0.0f)
{
    m_bShuffle = true;
    m_nSeed = 0;
}

// The scale is a hyperbola through 4 at progress 0 and 1 at progress 1. Halfway it is (4/3) /
// (5/6) = 1.6, so most of the shrinking comes early, and the constant a keeps the divisor above
// zero at the start.
Engine::Geometry::CVector2 CDescZoomEffect::GetScale(float fProgress, int32_t /*nIndex*/)
{
    constexpr float a = 1.0f / (4.0f - 1.0f);
    const float s = (a + 1.0f) / (a + fProgress);
    return {s, s};
}

// The fifth root makes a glyph visible quickly: at progress 1/32 it already has half its opacity.
float CDescZoomEffect::GetAlpha(float fProgress, int32_t /*nIndex*/) { return std::pow(fProgress, 0.2f); }

// Without the property the delay stays 0 and the text starts at its first draw.
void CMenuStaticCompleteDescText::ParseStyle()
{
    CMenuStatic::ParseStyle();
    if (m_pPlaceObject != nullptr && m_pPlaceObject->HasProperty("effect_delay"))
        m_dEffectDelay = m_pPlaceObject->GetFloatProperty("effect_delay");
}

void CMenuStaticCompleteDescText::Update(double fNow, double fElapsed)
{
    CMenuStatic::Update(fNow, fElapsed);
    if (!IsShownInChain(true))
        return;
    // Time spent hidden does not count towards the delay.
    m_dElapsed += fElapsed;
    if (HasStarted()) {
        m_EffectA.Advance(fElapsed);
        m_EffectB.Advance(fElapsed);
    }
}

void CMenuStaticCompleteDescText::Draw(Engine::Controls::CPaintContext& context)
{
    if (!HasStarted())
        return;
    {
        // The inner block ends the first caption before the second begins, so its destructor
        // flushes it and resets the renderer that both use.
        CMenuCaption caption{*this, context, 0x80FFFFFFu, 0x61, 0};
        caption.Draw(m_sText, m_rcClient, &m_EffectA);
    }
    CMenuCaption caption{*this, context, 0xB3FFFFFFu, 0x61, 0};
    caption.Draw(m_sText, m_rcClient, &m_EffectB);
}

CMenuExtrasStatic::CMenuExtrasStatic() : CMenuControlExt(false) { m_Color = {1.0f, 1.0f, 1.0f, 1.0f}; }

CMenuExtrasStatic::~CMenuExtrasStatic() = default;

// Never below 1, which keeps the modulo in Neighbour from dividing by zero.
int32_t CMenuExtrasStatic::FrameCount() const
{
    return m_pPictures != nullptr ? std::max(Engine::Graphics::SpriteFrameCount(*m_pPictures), 1) : 1;
}

// Without pictures the width is 0, so Drag clamps the offset to 0 and a release starts no slide.
int32_t CMenuExtrasStatic::FrameWidth() const
{
    return m_pPictures != nullptr ? Engine::Graphics::SpriteFrameWidth(m_nCurrent, *m_pPictures) : 0;
}

int32_t CMenuExtrasStatic::Neighbour(int32_t nFrame, int32_t nStep) const
{
    const int32_t n = FrameCount();
    // The remainder of a negative number is negative in C++, hence the second step: from frame 0
    // of 5 one step back gives -1, then 4.
    return ((nFrame + nStep) % n + n) % n;
}

void CMenuExtrasStatic::ShowPictures(Engine::Graphics::CSpriteInstance* pPictures)
{
    m_pPictures = pPictures;
    m_nCurrent = 0;
    m_nPrevious = -1;
    m_pFadeTween = nullptr;
    m_pSlideTween = nullptr;
    m_bFadeRequested = false;
    m_bDragging = false;
}

void CMenuExtrasStatic::ShowNext(bool bForward)
{
    // A request made while something moves is dropped, not queued.
    if (m_bFadeRequested || m_pFadeTween || m_bDragging || m_pSlideTween)
        return;
    m_nPrevious = m_nCurrent;
    m_bFadeRequested = true;
    // The current picture changes at once, before the fade is visible; the old index is kept for
    // Draw to blend from.
    m_nCurrent = Neighbour(m_nCurrent, bForward ? 1 : -1);
}

void CMenuExtrasStatic::BeginDrag(float x, float y)
{
    if (m_pSlideTween)
        return;
    m_bDragging = true;
    // Grabbing during a fade cancels it and leaves the incoming picture as the current one,
    // whereas a running slide refuses the drag above.
    m_pFadeTween = nullptr;
    m_bFadeRequested = false;
    m_ptDragStart = {static_cast<int32_t>(std::floor(x + 0.5f)), static_cast<int32_t>(std::floor(y + 0.5f))};
}

void CMenuExtrasStatic::Drag(bool bReleased, int32_t x, int32_t y, double fTime, double fElapsed)
{
    if (!m_bDragging)
        return;
    const int32_t nWidth = FrameWidth();
    // The offset stops at one picture width either way, so a drag can bring in no more than the
    // direct neighbour.
    m_ptDragOffset = {std::clamp(x - m_ptDragStart.x, -nWidth, nWidth), y - m_ptDragStart.y};
    if (!bReleased)
        return;
    m_bDragging = false;
    const int32_t dx = m_ptDragOffset.x;
    if (dx == 0)
        return;
    m_bSlideRight = dx > 0;
    // More than half the width is needed to switch. At a width of 300, a release at 160 slides on
    // to 300, while 150 or less springs back to 0.
    m_bSwitchAfterSlide = std::abs(dx) * 2 > nWidth;
    const float fTarget = m_bSwitchAfterSlide ? static_cast<float>(m_bSlideRight ? nWidth : -nWidth) : 0.0f;
    // The slide starts on the caller's clock, so fTime has to run on the same clock as the fNow of
    // Update, which carries it on. Updating it right away prepares it for a draw that comes before
    // the next Update.
    m_pSlideTween = MakeTween(static_cast<float>(dx), fTarget, fTime, 0.25, 0.0, 1.0);
    m_pSlideTween->Update(fTime, fElapsed);
}

void CMenuExtrasStatic::Update(double fNow, double fElapsed)
{
    UpdateEffect(fNow, fElapsed);
    // The countdown rests while pictures move. The pause has to run out before the interval starts
    // to count, and its initial -1 means that there is none at first.
    if (m_bAutoAdvance && !m_bDragging && !m_pFadeTween && !m_pSlideTween) {
        m_dAutoPause -= fElapsed;
        if (m_dAutoPause < 0.0) {
            m_dAutoInterval -= fElapsed;
            if (m_dAutoInterval < 0.0) {
                m_dAutoInterval = 2.0;
                ShowNext(true);
            }
        }
    }
    // ShowNext has no clock, so the fade starts here, where the time is known. As this follows the
    // automatic advance, its request becomes a tween in the same update.
    if (m_bFadeRequested && !m_pFadeTween) {
        m_pFadeTween = MakeTween(0.0f, 1.0f, fNow, 0.5, 1.0, 1.0);
        m_bFadeRequested = false;
    }
    if (m_pFadeTween) {
        m_pFadeTween->Update(fNow, fElapsed);
        if (MenuStaticHasEnded(*m_pFadeTween))
            m_pFadeTween = nullptr;
    }
    if (m_pSlideTween) {
        m_pSlideTween->Update(fNow, fElapsed);
        if (MenuStaticHasEnded(*m_pSlideTween)) {
            m_pSlideTween = nullptr;
            m_dAutoPause = 5.0;
            // With the interval at 0, the next picture comes as soon as the 5 s pause is over,
            // without another 2 s on top.
            m_dAutoInterval = 0.0;
            // A slide to the right uncovers the picture on the left, hence one step back. The
            // index and the offset change together, so the neighbour that has slid in stays
            // centred as the new current picture.
            if (m_bSwitchAfterSlide)
                m_nCurrent = Neighbour(m_nCurrent, m_bSlideRight ? -1 : 1);
            m_ptDragOffset = {0, 0};
        }
    }
}

void CMenuExtrasStatic::Draw(Engine::Controls::CPaintContext& context)
{
    if (m_pPictures == nullptr)
        return;
    Engine::Graphics::CDrawContext& draw = context.GetDrawContext();
    // The draw context is shared, so its clip state is saved here and put back at the end.
    const bool bSavedClip = draw.m_bClip;
    const float saved[4] = {draw.m_fClipX, draw.m_fClipY, draw.m_fClipWidth, draw.m_fClipHeight};
    if (m_bInset) {
        draw.m_bClip = true;
        draw.m_fClipX = static_cast<float>(m_rcClient.left + 12);
        draw.m_fClipY = static_cast<float>(m_rcClient.top + 12);
        draw.m_fClipWidth = static_cast<float>(m_rcClient.right - m_rcClient.left - 24);
        draw.m_fClipHeight = static_cast<float>(m_rcClient.bottom - m_rcClient.top - 24);
    }
    const int32_t cx = (m_rcClient.left + m_rcClient.right) / 2;
    const int32_t cy = (m_rcClient.top + m_rcClient.bottom) / 2;
    // All the pictures are frames of one sprite instance, so the frame is set anew before each
    // draw.
    const auto picture = [&](int32_t nFrame, int32_t x, float fAlpha) {
        m_pPictures->m_Item.m_nFrame = nFrame;
        Engine::Graphics::DrawSpriteCenteredAt(draw, *m_pPictures, x, cy, Engine::Graphics::ScaleColorAlpha(kMenuStaticWhite, fAlpha),
                                               0x44);
    };
    // The old picture lies beneath at full opacity while the new one fades in over it; between the
    // request and the tween the new one has opacity 0.
    if (m_bFadeRequested || m_pFadeTween) {
        picture(std::max(m_nPrevious, 0), cx, 1.0f);
        picture(m_nCurrent, cx, GetAlpha() * (m_pFadeTween ? m_pFadeTween->GetValue() : 0.0f));
    } else if (m_bDragging || m_pSlideTween) {
        const int32_t dx = m_pSlideTween ? static_cast<int32_t>(m_pSlideTween->GetValue()) : m_ptDragOffset.x;
        const int32_t nWidth = FrameWidth();
        // The neighbour sits one width away on the side being uncovered: with a width of 300 and
        // an offset of 40, the current picture is 40 right of centre and the previous one 260 left
        // of it.
        picture(m_nCurrent, cx + dx, GetAlpha());
        if (dx > 0)
            picture(Neighbour(m_nCurrent, -1), cx + dx - nWidth, GetAlpha());
        else
            picture(Neighbour(m_nCurrent, 1), cx + dx + nWidth, GetAlpha());
    } else {
        picture(m_nCurrent, cx, GetAlpha());
    }
    // Flushed while the carousel's own clip still stands, before the saved one returns.
    draw.Flush();
    draw.m_bClip = bSavedClip;
    draw.m_fClipX = saved[0];
    draw.m_fClipY = saved[1];
    draw.m_fClipWidth = saved[2];
    draw.m_fClipHeight = saved[3];
}
