#pragma once
// Drawing steps the quest controls share: a look of the control's place sprite at an alpha, one frame of a sprite
// instance, a three-piece strip of caps and a tiled middle, and the statics' text with its margins and line step.

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"

#include <cstdint>

namespace Engine::Controls {
class CBaseControl;
class CPaintContext;
}  // namespace Engine::Controls

namespace Engine::Graphics {
class CDrawContext;
class CSpriteInstance;
}  // namespace Engine::Graphics

// Draw flags: the ordinary alpha blend with clamping, and the same tiled.
inline constexpr uint32_t kQuestDrawFlags = 0x44;
inline constexpr uint32_t kQuestTiledDrawFlags = 0x844;
// The text layout's horizontal alignment bits (centre, right, justified); a measure without them gives the text's
// own width.
inline constexpr int32_t kHorizontalAlignment = 0x7;

// The run-time instance of the control's place sprite object; null when the object is no sprite object or shows
// nothing.
Engine::Graphics::CSpriteInstance* PlaceInstanceOf(const Engine::Controls::CBaseControl& control);
// Frames of the instance; 0 without one.
int32_t FrameCountOf(const Engine::Graphics::CSpriteInstance* pInstance);
// Draws what was queued, so that what is queued next lies over it.
void FlushLayer(Engine::Graphics::CDrawContext& dc);
// The control's place object at its place, showing the frame (clamped to the frames) in the control's colour at the
// alpha, drawn at once; the object's own frame and colour come back afterwards.
void DrawPlaceLook(const Engine::Controls::CBaseControl& control, Engine::Graphics::CDrawContext& dc, int32_t nFrame,
                   float fAlpha);
// The frame (clamped) of the instance at (x, y) scaled by (sx, sy); the instance's frame comes back afterwards.
void DrawInstanceFrame(Engine::Graphics::CDrawContext& dc, Engine::Graphics::CSpriteInstance& instance, int32_t nFrame,
                       int32_t x, int32_t y, float sx, float sy, uint32_t nColour, uint32_t nFlags);
// Frames nFirst (left cap), nFirst + 1 (middle) and nFirst + 2 (right cap) across [left, right) at the top: the
// caps at both ends, the middle tiled between them.
void DrawThreePieceStrip(Engine::Graphics::CDrawContext& dc, Engine::Graphics::CSpriteInstance& instance,
                         int32_t nFirst, int32_t nLeft, int32_t nTop, int32_t nRight, uint32_t nColour);
// The control's text in the box with the layout flags, in its colour and font; nothing without a font. A line step
// other than -1 spaces the lines for this text only.
void DrawControlText(const Engine::Controls::CBaseControl& control, Engine::Controls::CPaintContext& context,
                     const Engine::Geometry::CIntRect& box, int32_t nFlags, int32_t nLineStep = -1);
// The colour with its alpha replaced.
Engine::CColor WithAlpha(const Engine::CColor& colour, float fAlpha);
