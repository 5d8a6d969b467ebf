#pragma once
// What the menu controls share when they draw: their captions through the paint context's text renderer with a
// glyph effect, frames of their place object's sprite at an opacity, and the menu sounds.

#include "engine/core/Rect.h"
#include "engine/core/String.h"

#include <cstdint>

namespace Engine::Controls {
class CBaseControl;
class CPaintContext;
}  // namespace Engine::Controls
namespace Engine::Graphics {
class CFont;
class CGlyphTransform;
class CTextRenderer;
class CTextZoom;
}  // namespace Engine::Graphics

// Plays the effect through the application's common sound part; nothing without one.
void PlayMenuSound(const Engine::Controls::CBaseControl& control, const char* pName);

// Frame nFrame (-1: the current one) of the control's place sprite at the opacity: with the object's own transform
// when bPreserveScale, else centred on the client rectangle. Nothing for a control without a place sprite.
void DrawPlaceFrame(const Engine::Controls::CBaseControl& control, Engine::Controls::CPaintContext& context,
                    int32_t nFrame, float fAlpha, bool bPreserveScale);

// One caption laid out with its glyphs kept: Draw lays it out in a box through an effect (or as it is), Scale lays
// out the same glyphs once more scaled about the box's centre. The glyphs are queued when the caption goes.
class CMenuCaption {
public:
    // The control's font (or pFont), the colour and the layout flags; without a live font nothing is drawn.
    CMenuCaption(const Engine::Controls::CBaseControl& control, Engine::Controls::CPaintContext& context,
                 uint32_t nColour, int32_t nFlags, int32_t nLineSpacing, Engine::Graphics::CFont* pFont = nullptr);
    ~CMenuCaption();
    CMenuCaption(const CMenuCaption&) = delete;
    CMenuCaption& operator=(const CMenuCaption&) = delete;

    // Lays the text out in the box; the effect (when given) is applied and the glyphs are queued.
    void Draw(const Engine::CString& text, const Engine::Geometry::CIntRect& box,
              Engine::Graphics::CGlyphTransform* pEffect);
    // The glyphs laid out by Draw without an effect, scaled by fScale about the box's centre, then queued.
    void Scale(Engine::Graphics::CTextZoom& zoom, const Engine::Geometry::CIntRect& box, float fScale);
    // Draws what is queued.
    void Flush();
    bool HasFont() const { return m_bHasFont; }

private:
    Engine::Controls::CPaintContext& m_context;
    Engine::Graphics::CTextRenderer& m_renderer;
    int32_t m_nFlags;
    bool m_bHasFont = false;
    bool m_bPending = false;
};
