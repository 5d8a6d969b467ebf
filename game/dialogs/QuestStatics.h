#pragma once
// The non-clickable controls of the quest dialogs: texts with margins and line spacing, texts squeezed into a line
// limit, and item pictures that sway and breathe (the hidden-object result and the combine slots).

#include "engine/controls/Static.h"
#include "engine/reflection/TypeNode.h"

#include <cstdint>

namespace Engine::Graphics {
class CSpriteInstance;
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

    // Draws the place object's current animation frame centred in the client rectangle.
    bool m_bAnimated = false;
    // Extra line spacing for the text renderer; -1 keeps the renderer's own.
    int32_t m_nLineStep = -1;
    int32_t m_nTextLeftMargin = 0;
    int32_t m_nTextTopMargin = 0;
    // A picture given by an owner, drawn instead of the place sprite; a shared instance of a file the owner holds.
    Engine::Graphics::CSpriteInstance* m_pSprite = nullptr;
    bool m_bCompress = false;
    int32_t m_nMaxLines = 100;
    float m_fCompressRatio = 0.0f;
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

    int32_t m_nTailPos = 0;
    bool m_bTailCentre = false;
    // Given by owners: shared instances of a sprite file they hold.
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

    double m_dTime = 0.0;
    float m_fBaseScale = 0.7f;
    float m_fScalePulse = 0.1f;
    float m_fFlash = 0.0f;
    // Given by the owner, a shared instance of a file it holds.
    Engine::Graphics::CSpriteInstance* m_pFlashSprite = nullptr;
};
