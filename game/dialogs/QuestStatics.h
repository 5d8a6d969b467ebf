#pragma once
// The non-clickable controls of the quest dialogs: texts with margins and line spacing, texts squeezed into a line
// limit, panels and bubbles stretched around their texts, item pictures that sway and breathe (the hidden-object
// result and the combine slots), and a row of icons taken from a place group.

#include "engine/controls/Static.h"
#include "engine/reflection/TypeNode.h"

#include <cstdint>

namespace Engine::Graphics {
class CSpriteInstance;
}

namespace PlaceSDK {
class CPlaceGroupObject;
}

// A static drawing its place sprite (or an owner's picture) and its text at margins with a line step.
class CPuzzleStatic : public Engine::Controls::CStatic {
    QV_CLASS_TYPE_NODE(CPuzzleStatic, Engine::Controls::CStatic)
public:
    CPuzzleStatic();
    // The static's words, then "new_line_step", "text_left_margin" and "text_top_margin" when present.
    void ParseStyle() override;
    // The line step the text is drawn with: the own step, or, when compressing, 0 until the text of the measured
    // height runs past m_nMaxLines lines of the line height, then minus that excess times the ratio in pixels.
    int32_t GetTextLineStep(float fMeasuredHeight, float fLineHeight) const;
    // The owner's picture at the origin, else the animated frame, else the place sprite at the control's alpha;
    // then the text.
    void Draw(Engine::Controls::CPaintContext& context) override;
    // The place object's current frame (the last when beyond its frames) centred in the client rectangle; the
    // object's frame comes back afterwards.
    virtual void DrawAnimated(Engine::Controls::CPaintContext& context);

    // From now on the place object's current animation frame draws, centred in the client rectangle.
    void ShowPlaceAnimation() { m_bAnimated = true; }
    bool IsAnimated() const { return m_bAnimated; }
    int32_t GetLineStep() const { return m_nLineStep; }
    int32_t GetLineInterval() const { return m_nLineInterval; }
    bool IsCompressing() const { return m_bCompress; }
    int32_t GetMaxLines() const { return m_nMaxLines; }
    // A picture given by an owner, drawn instead of the place sprite; a shared instance of a file the owner holds
    // (null: the place sprite draws).
    void SetPicture(Engine::Graphics::CSpriteInstance* pSprite) { m_pSprite = pSprite; }
    Engine::Graphics::CSpriteInstance* GetPicture() const { return m_pSprite; }

protected:
    // The text in the box shifted by the margins, with the style's flags and the line step (compressed when asked).
    void DrawStaticText(Engine::Controls::CPaintContext& context, const Engine::Geometry::CIntRect& box);

    bool m_bCompress = false;
    int32_t m_nMaxLines = 100;
    float m_fCompressRatio = 0.0f;

private:
    // Draws the place object's current animation frame centred in the client rectangle.
    bool m_bAnimated = false;
    // Extra line spacing for the text renderer; -1 keeps the renderer's own.
    int32_t m_nLineStep = -1;
    int32_t m_nTextLeftMargin = 0;
    int32_t m_nTextTopMargin = 0;
    // The place object's "new_line_interval"; -1 when it gives none.
    int32_t m_nLineInterval = -1;
    Engine::Graphics::CSpriteInstance* m_pSprite = nullptr;
};

// A static whose long texts are squeezed into "MaxLines" lines by "NextLineCompressRatio".
class CPuzzleVerticalCompressStatic : public CPuzzleStatic {
    QV_CLASS_TYPE_NODE(CPuzzleVerticalCompressStatic, CPuzzleStatic)
public:
    CPuzzleVerticalCompressStatic() { m_bCompress = true; }
    void ParseStyle() override;
};

// A horizontal three-piece bubble with an optional tail toward a person, drawn around the text.
class CPuzzleBaloonStatic : public CPuzzleStatic {
    QV_CLASS_TYPE_NODE(CPuzzleBaloonStatic, CPuzzleStatic)
public:
    // Where the tail stands: 0 none, 1 at one third, 2 at two thirds (the middle with m_bTailCentre).
    int32_t GetTailCentre(int32_t nWidth) const;
    // Left piece, the middle stretched to the tail (when there is one) and on to the right piece; then the text.
    void Draw(Engine::Controls::CPaintContext& context) override;

    // The tail toward the person: nPos as GetTailCentre reads it, bCentre for the middle instead of two thirds.
    void SetTail(int32_t nPos, bool bCentre)
    {
        m_nTailPos = nPos;
        m_bTailCentre = bCentre;
    }
    int32_t GetTailPos() const { return m_nTailPos; }
    // The pieces, shared instances of a sprite file the owner holds: the tail toward the left person (tail 1) and
    // toward the right one (tail 2).
    void SetPieces(Engine::Graphics::CSpriteInstance* pLeft, Engine::Graphics::CSpriteInstance* pMiddle,
                   Engine::Graphics::CSpriteInstance* pRight, Engine::Graphics::CSpriteInstance* pTail1,
                   Engine::Graphics::CSpriteInstance* pTail2)
    {
        m_pLeft = pLeft;
        m_pMiddle = pMiddle;
        m_pRight = pRight;
        m_pTail1 = pTail1;
        m_pTail2 = pTail2;
    }
    // The tail piece drawn for the position (1 the first, else the second).
    Engine::Graphics::CSpriteInstance* GetTailPiece(int32_t nPos) const { return nPos == 1 ? m_pTail1 : m_pTail2; }

private:
    int32_t m_nTailPos = 0;
    bool m_bTailCentre = false;
    Engine::Graphics::CSpriteInstance* m_pLeft = nullptr;
    Engine::Graphics::CSpriteInstance* m_pRight = nullptr;
    Engine::Graphics::CSpriteInstance* m_pMiddle = nullptr;
    Engine::Graphics::CSpriteInstance* m_pTail1 = nullptr;
    Engine::Graphics::CSpriteInstance* m_pTail2 = nullptr;
};

// The picture of a hidden-object result: it sways and breathes about its base scale.
class CPuzzleHOResultStatic : public CPuzzleStatic {
    QV_CLASS_TYPE_NODE(CPuzzleHOResultStatic, CPuzzleStatic)
public:
    void Update(double fNow, double fElapsed) override;
    // The scale at the time: base + sin(0.35 pi t) * pulse.
    float GetPulseScale() const;
    // The shadow (the next frame, or the last) below and right of the current frame, both swaying and breathing.
    void Draw(Engine::Controls::CPaintContext& context) override;
    // The picture breathes about fBase by fPulse.
    void SetBreathing(float fBase, float fPulse)
    {
        m_fBaseScale = fBase;
        m_fScalePulse = fPulse;
    }
    float GetBaseScale() const { return m_fBaseScale; }
    float GetScalePulse() const { return m_fScalePulse; }
    // The time of the last update.
    double GetTime() const { return m_dTime; }

private:
    double m_dTime = 0.0;
    float m_fBaseScale = 0.9f;
    float m_fScalePulse = 0.1f;
};

// An item slot of the combine dialog: the item's picture, and over it the flash picture while the flash (lowered by
// the elapsed time, 0..1) is above 0.
class CQuestCombineStatic : public CPuzzleStatic {
    QV_CLASS_TYPE_NODE(CQuestCombineStatic, CPuzzleStatic)
public:
    void Update(double fNow, double fElapsed) override;
    // The flash picture's alpha: sin(flash * pi), so a full flash peaks half a second in and lasts one second.
    float GetFlashAlpha() const;
    // The flash picture while it runs, then the item's picture swaying and breathing (frame 0 of a two-frame
    // sprite, else frame 1).
    void Draw(Engine::Controls::CPaintContext& context) override;
    // The scale at the time: base + sin(0.35 pi t) * pulse.
    float GetPulseScale() const;
    // The item breathes about fBase by fPulse.
    void SetBreathing(float fBase, float fPulse)
    {
        m_fBaseScale = fBase;
        m_fScalePulse = fPulse;
    }
    float GetBaseScale() const { return m_fBaseScale; }
    float GetScalePulse() const { return m_fScalePulse; }
    // A full flash starts (1, running out over a second of updates).
    void StartFlash() { m_fFlash = 1.0f; }
    // What is left of the flash, 0..1.
    float GetFlash() const { return m_fFlash; }
    // The flash picture, given by the owner: a shared instance of a file it holds.
    void SetFlashPicture(Engine::Graphics::CSpriteInstance* pSprite) { m_pFlashSprite = pSprite; }
    // The time of the last update.
    double GetTime() const { return m_dTime; }

private:
    double m_dTime = 0.0;
    float m_fBaseScale = 0.7f;
    float m_fScalePulse = 0.1f;
    float m_fFlash = 0.0f;
    Engine::Graphics::CSpriteInstance* m_pFlashSprite = nullptr;
};

// A three-piece panel across the client rectangle; its text is laid out wider than the panel by its own width, about
// the first client rectangle the static was drawn in.
class CPuzzleResizableStatic : public CPuzzleStatic {
    QV_CLASS_TYPE_NODE(CPuzzleResizableStatic, CPuzzleStatic)
public:
    void Draw(Engine::Controls::CPaintContext& context) override;
    // The client rectangle of the first draw; all 0 before it.
    const Engine::Geometry::CIntRect& GetFirstClient() const { return m_rcFirstClient; }

private:
    Engine::Geometry::CIntRect m_rcFirstClient;
};

// A row of icons over a background: the first m_nIconCount sprite objects of a place group, each centred on its own
// rectangle, all moved by the offset; the last 20 pixels toward the right and bottom take no clicks.
class CQuestCrystalMenu : public CPuzzleStatic {
    QV_CLASS_TYPE_NODE(CQuestCrystalMenu, CPuzzleStatic)
public:
    // Throws "Incompatible region type in '%s', SpriteObject requested" for an icon that is no sprite object.
    void Draw(Engine::Controls::CPaintContext& context) override;
    int32_t HitTestClient(int32_t x, int32_t y) override;
    // Past the place object's scaled size plus the offset, less 20 pixels, in x or in y.
    bool IsPointOutside(int32_t x, int32_t y) const;
    // The icons: the first nCount sprite objects of the group (the owner's place), moved by the offset.
    void ShowIcons(PlaceSDK::CPlaceGroupObject* pIcons, int32_t nCount, float fOffsetX, float fOffsetY)
    {
        m_pIcons = pIcons;
        m_nIconCount = nCount;
        m_fOffsetX = fOffsetX;
        m_fOffsetY = fOffsetY;
    }

private:
    // Given by the owner; not owned (its place is the owner's).
    PlaceSDK::CPlaceGroupObject* m_pIcons = nullptr;
    // The background plays its animation.
    bool m_bAnimated2 = false;
    int32_t m_nIconCount = 0;
    float m_fOffsetX = 0.0f;
    float m_fOffsetY = 0.0f;
    bool m_bFlag = false;
};
