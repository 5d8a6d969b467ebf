#pragma once
// The text and picture labels of the main menu and the extras screens: a sprite of the owner's, else the place
// object's sprite (floating on a sine path when asked), else the caption with an optional bullet. The variants draw
// bullet lists, a page mark, a zoomed label, a nine-piece frame and two animated headlines; CMenuExtrasStatic is the
// extras' picture carousel.

#include "engine/controls/Static.h"
#include "engine/graphics/TextEffects.h"
#include "game/dialogs/menu/MenuControlExt.h"

#include <vector>

class CMenuStatic : public Engine::Controls::CStatic, public CMenuControlExt {
    QV_CLASS_TYPE_NODE(CMenuStatic, Engine::Controls::CStatic, CMenuControlExt)
public:
    CMenuStatic();
    ~CMenuStatic() override;

    // The static's text words, then "text_width", "floating_x", "floating_y", "position_center" (the float runs at one
    // cycle a second whatever "floating_speed" says).
    void ParseStyle() override;
    // Refused while fully transparent.
    bool OnLButtonDown(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode) override;
    void Update(double fNow, double fElapsed) override;
    void Draw(Engine::Controls::CPaintContext& context) override;
    Engine::Geometry::CPoint GetContentSize(bool bWithMargins) override;

    // The static shows the owner's sprite (not owned) at the frame, centred, in place of its own picture and caption.
    void ShowSprite(Engine::Graphics::CSpriteInstance* pSprite, int32_t nFrame)
    {
        m_pSprite = pSprite;
        m_nSpriteFrame = nFrame;
    }
    // The owner's sprite, null while the static shows its own; the frame it is shown at.
    Engine::Graphics::CSpriteInstance* GetSprite() const { return m_pSprite; }
    int32_t GetSpriteFrame() const { return m_nSpriteFrame; }
    // The caption (after its bullet) starts that far right of the client's left edge.
    void IndentCaption(int32_t nIndent) { m_nBulletGap = nIndent; }
    int32_t GetCaptionIndent() const { return m_nBulletGap; }

protected:
    // The caption's packed colour at the static's opacity.
    uint32_t GetCaptionColour() const;

private:
    Engine::Graphics::CSpriteInstance* m_pSprite = nullptr;
    int32_t m_nBulletGap = 0;
    int32_t m_nSpriteFrame = 0;
    int32_t m_nFloatX = 0;
    int32_t m_nFloatY = 0;
    float m_fFloatPhase = 0.0f;
    bool m_bSpriteDrawFlag = false;
};

// A list of lines, some with a bullet text before them; a line "~" is a spacer.
class CMenuStaticWithBulletText : public CMenuStatic {
    QV_CLASS_TYPE_NODE(CMenuStaticWithBulletText, CMenuStatic)
public:
    void Draw(Engine::Controls::CPaintContext& context) override;
    // The vertical step after a line of height fHeight (a spacer, half a line, when bSpacer) with the font's two line
    // gaps.
    static float GetLineStep(float fHeight, bool bSpacer, float fLineGaps);

private:
    std::vector<Engine::CString> m_vLines;
    std::vector<bool> m_vBulleted;
    Engine::CString m_sBullet;
};

// The mark of the first page, at the left edge of its client rectangle (no screen turns the page).
class CMenuPageMarkStatic : public CMenuStatic {
    QV_CLASS_TYPE_NODE(CMenuPageMarkStatic, CMenuStatic)
public:
    void Draw(Engine::Controls::CPaintContext& context) override;
};

// A label no screen zooms: it draws as a plain menu static.
class CMenuStaticWithZoom : public CMenuStatic {
    QV_CLASS_TYPE_NODE(CMenuStaticWithZoom, CMenuStatic)
};

class CMenuStaticResizable : public CMenuStatic {
    QV_CLASS_TYPE_NODE(CMenuStaticResizable, CMenuStatic)
public:
    void Draw(Engine::Controls::CPaintContext& context) override;
};

// A headline whose glyphs drop from half a screen above and bounce in, one every 0.06 s.
class CMenuStaticCompleteText : public CMenuStatic {
    QV_CLASS_TYPE_NODE(CMenuStaticCompleteText, CMenuStatic)
public:
    void Update(double fNow, double fElapsed) override;
    void Draw(Engine::Controls::CPaintContext& context) override;

private:
    Engine::Graphics::CBounceTextEffect m_BounceEffect{0.06f, 2.0f, 5.0f, 1.0f, 0.0f, 30.0f, 0.2f};
};

// The zoom-in effect of the description: each glyph shrinks from four times its size, in shuffled order.
class CDescZoomEffect : public Engine::Graphics::CTextEffect {
public:
    CDescZoomEffect();
    Engine::Geometry::CVector2 GetScale(float fProgress, int32_t nIndex) override;
    float GetAlpha(float fProgress, int32_t nIndex) override;
    float GetAngle(float /*fProgress*/, int32_t /*nIndex*/) override { return 0.0f; }
};

// A description that zooms in, twice over, once "effect_delay" has passed.
class CMenuStaticCompleteDescText : public CMenuStatic {
    QV_CLASS_TYPE_NODE(CMenuStaticCompleteDescText, CMenuStatic)
public:
    void ParseStyle() override;
    void Update(double fNow, double fElapsed) override;
    void Draw(Engine::Controls::CPaintContext& context) override;
    // The effects run (and the text shows) from this moment on.
    bool HasStarted() const { return m_dElapsed >= m_dEffectDelay; }
    // The first of the two zoom effects drawn one over the other.
    const CDescZoomEffect& GetFirstEffect() const { return m_EffectA; }

private:
    CDescZoomEffect m_EffectA;
    CDescZoomEffect m_EffectB;
    double m_dEffectDelay = 0.0;
    double m_dElapsed = 0.0;
};

// The extras' carousel over the frames of one sprite: cross-fades, drags that spring back or slide on, and the
// automatic advance after a pause.
class CMenuExtrasStatic : public Engine::Controls::CStatic, public CMenuControlExt {
    QV_CLASS_TYPE_NODE(CMenuExtrasStatic, Engine::Controls::CStatic, CMenuControlExt)
public:
    CMenuExtrasStatic();
    ~CMenuExtrasStatic() override;

    void ShowNext(bool bForward);
    void Drag(bool bReleased, int32_t x, int32_t y, double fTime, double fElapsed);
    void BeginDrag(float x, float y);
    void Update(double fNow, double fElapsed) override;
    void Draw(Engine::Controls::CPaintContext& context) override;

    // The carousel starts over on these pictures (not owned) at the first, with no fade, slide or drag running.
    void ShowPictures(Engine::Graphics::CSpriteInstance* pPictures);
    // Every 2 s of rest the next picture comes (5 s after a slide).
    void SetAutoAdvance(bool bAutoAdvance) { m_bAutoAdvance = bAutoAdvance; }

    Engine::Graphics::CSpriteInstance* GetPictures() const { return m_pPictures; }
    // The picture shown (or fading in); the one it replaced, -1 before the first change.
    int32_t GetCurrent() const { return m_nCurrent; }
    int32_t GetPrevious() const { return m_nPrevious; }
    // A cross-fade was asked for and starts at the next update; a cross-fade runs; a drag runs; a slide runs.
    bool IsFadeRequested() const { return m_bFadeRequested; }
    bool IsCrossFading() const { return static_cast<bool>(m_pFadeTween); }
    bool IsDragging() const { return m_bDragging; }
    bool IsSlidingPictures() const { return static_cast<bool>(m_pSlideTween); }

private:
    int32_t m_nCurrent = 0;
    int32_t m_nPrevious = -1;
    Engine::Graphics::CSpriteInstance* m_pPictures = nullptr;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pFadeTween;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pSlideTween;
    bool m_bSlideRight = false;
    bool m_bSwitchAfterSlide = false;
    bool m_bFadeRequested = false;
    bool m_bInset = false;
    bool m_bDragging = false;
    Engine::Geometry::CPoint m_ptDragStart;
    Engine::Geometry::CPoint m_ptDragOffset;
    bool m_bAutoAdvance = false;
    double m_dAutoPause = -1.0;
    double m_dAutoInterval = 2.0;

    int32_t FrameCount() const;
    int32_t FrameWidth() const;
    // The frame one step away, wrapping.
    int32_t Neighbour(int32_t nFrame, int32_t nStep) const;
};
