/*
 * Turns sprite draw calls of many parameter shapes into changes on one queued draw item. A push
 * form takes a copy of the instance's item through BeginPush, overwrites the fields its parameters
 * name and lets FinishItem complete it, so a field the form leaves alone keeps the instance's
 * value. Nothing is drawn at that point: the item waits in the quad batch until a flush. The
 * immediate forms wrap a push form in a temporary context, then commit and flush the batch
 * themselves. They share that batch with the ordinary contexts on the same renderer, so they also
 * act on items already waiting there.
 */
#include "engine/graphics/DrawContext.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/graphics/sprites/SpriteInstance.h"

namespace Engine::Graphics {

// ---------------------------------------------------------------------------------------------------------------
// Push variants

namespace {

// Starts a push from the instance's own item; the caller sets its fields, then the item is finished.
template <class TSet>
void Push(CDrawContext& c, const CSpriteInstance& s, TSet set) {
    // The reference points at a slot in the queue and must not be used after FinishItem, which may
    // split the item. FinishItem works on the last appended item, so the setter must not push
    // anything itself: a nested push would take that place and leave this item unfinished.
    CDrawItem& item = c.BeginPush(s);
    set(item);
    // Has to follow the setter, because the defaults and the splitting depend on the flags and
    // window set there. Flags 0x4 hold no blend bit (0x4 & DRAW_BLEND_MASK is 0), so the blend
    // mode is left to the defaults; 0x44 gives 0x40 and names alpha blending itself.
    c.FinishItem();
}

void At(CDrawItem& i, float x, float y) {
    i.m_fX = x;
    i.m_fY = y;
}

// These are factors, not sizes: 2 doubles the sprite. A size in units goes through Window instead.
void Scale(CDrawItem& i, float sx, float sy) {
    i.m_fScaleX = sx;
    i.m_fScaleY = sy;
}

// A negative width or height selects the frame's own size, so callers can pass -1 through. A size
// larger than the frame makes the item tiled, and the flags then decide what the other tiles show.
void Window(CDrawItem& i, float sx, float sy, float w, float h) {
    i.m_fSourceX = sx;
    i.m_fSourceY = sy;
    i.m_fWidth = w;
    i.m_fHeight = h;
}

// Exact up to 16777216 (2 to the 24th); larger magnitudes can be rounded to a neighbouring value.
float F(int32_t v) { return static_cast<float>(v); }

}  // namespace

// Angle, scale, window and centring stay as the instance has them. The flags are assigned, not
// merged, so a flip held by the instance is lost unless the caller passes it again. A
// half-transparent pure red is colour 0x800000FF, with alpha in the top byte and red in the
// lowest.
void DrawSprite(CDrawContext& c, const CSpriteInstance& s, float x, float y, uint32_t colour, uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, x, y);
        i.m_nColor = colour;
        i.m_nFlags = flags;
    });
}

// 0x4 is DRAW_FILTER alone, so flips and blend bits of the instance do not survive here.
void DrawSpriteCentered(CDrawContext& c, const CSpriteInstance& s, float x, float y, uint32_t colour) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, x, y);
        i.m_bCentred = true;
        i.m_nColor = colour;
        i.m_nFlags = 0x4;
    });
}

// Without a flags parameter the instance's flips, filter and blend bits stay in force, unlike in
// the integer-scale overload.
void DrawSpriteScaled(CDrawContext& c, const CSpriteInstance& s, float x, float y, float sx, float sy,
                      uint32_t colour) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, x, y);
        Scale(i, sx, sy);
        i.m_nColor = colour;
    });
}

void DrawSpriteScaled(CDrawContext& c, const CSpriteInstance& s, float x, float y, float sx, float sy,
                      uint32_t colour, uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, x, y);
        Scale(i, sx, sy);
        i.m_nColor = colour;
        i.m_nFlags = flags;
    });
}

// Chosen when both scales are integers, so writing 2, 2 instead of 2.0f, 2.0f also changes the
// flags from the instance's to 0x4. One integer and one float scale make the call ambiguous.
void DrawSpriteScaled(CDrawContext& c, const CSpriteInstance& s, float x, float y, int32_t sx, int32_t sy,
                      uint32_t colour) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, x, y);
        Scale(i, F(sx), F(sy));
        i.m_nColor = colour;
        i.m_nFlags = 0x4;
    });
}

// The last argument is flags, while in DrawSpriteColored it is a colour. Both are uint32_t, so the
// compiler cannot catch a mix-up: a colour of 0xFF000000 passed here would set bit 31, which is
// DRAW_MATRIX.
void DrawSprite(CDrawContext& c, const CSpriteInstance& s, CVector2 p, uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, p.x, p.y);
        i.m_nFlags = flags;
    });
}

void DrawSpriteColored(CDrawContext& c, const CSpriteInstance& s, CVector2 p, uint32_t colour) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, p.x, p.y);
        i.m_nColor = colour;
        i.m_nFlags = 0x4;
    });
}

// Takes a strip one unit wide out of the frame: sourceX 12, sourceY 0 and height 40 select column
// 12 over rows 0 to 39. The instance's scale still applies to it.
void DrawSpriteWindow(CDrawContext& c, const CSpriteInstance& s, CVector2 p, int32_t sourceX, int32_t sourceY,
                      int32_t height, uint32_t colour) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, p.x, p.y);
        Window(i, F(sourceX), F(sourceY), 1.0f, F(height));
        i.m_nColor = colour;
        i.m_nFlags = 0x4;
    });
}

void DrawSpriteCentered(CDrawContext& c, const CSpriteInstance& s, CVector2 p, uint32_t colour, uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, p.x, p.y);
        i.m_bCentred = true;
        i.m_nColor = colour;
        i.m_nFlags = flags;
    });
}

// Centring decides which way scaling grows. With no rotation, a frame 32 wide at x 100 and scale 2
// covers 68 to 132 here, while the form that is not centred covers 100 to 164.
void DrawSpriteScaledCentered(CDrawContext& c, const CSpriteInstance& s, CVector2 p, float sx, float sy,
                              uint32_t colour, uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, p.x, p.y);
        i.m_bCentred = true;
        Scale(i, sx, sy);
        i.m_nColor = colour;
        i.m_nFlags = flags;
    });
}

void DrawSpriteScaled(CDrawContext& c, const CSpriteInstance& s, CVector2 p, CVector2 scale, uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, p.x, p.y);
        Scale(i, scale.x, scale.y);
        i.m_nFlags = flags;
    });
}

// The forced colour has alpha 255 and red, green and blue 0. Adding a fifth argument selects the
// overload above, which keeps the instance's colour.
void DrawSpriteScaled(CDrawContext& c, const CSpriteInstance& s, CVector2 p, CVector2 scale) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, p.x, p.y);
        Scale(i, scale.x, scale.y);
        i.m_nColor = 0xFF000000u;
        i.m_nFlags = 0x4;
    });
}

void DrawSpriteScaledCentered(CDrawContext& c, const CSpriteInstance& s, CVector2 p, CVector2 scale,
                              uint32_t colour) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, p.x, p.y);
        Scale(i, scale.x, scale.y);
        i.m_bCentred = true;
        i.m_nColor = colour;
        i.m_nFlags = 0x4;
    });
}

// The rotated forms set m_bCentred, so the position names the middle of the frame. The pivot is
// not touched: an offset held by the instance still moves the rotation centre.
void DrawSpriteRotated(CDrawContext& c, const CSpriteInstance& s, CVector2 p, float angle, uint32_t colour,
                       uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, p.x, p.y);
        i.m_bCentred = true;
        i.m_fAngle = angle;
        i.m_nColor = colour;
        i.m_nFlags = flags;
    });
}

// The two integers are a window size, not scales. Float scales followed by a colour alone would
// also bind to this overload and be truncated, 0.5 becoming a width of 0; the float forms need
// both colour and flags, or neither.
void DrawSpriteRotated(CDrawContext& c, const CSpriteInstance& s, CVector2 p, float angle, int32_t width,
                       int32_t height, uint32_t colour) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, p.x, p.y);
        i.m_bCentred = true;
        i.m_fAngle = angle;
        Window(i, 0.0f, 0.0f, F(width), F(height));
        i.m_nColor = colour;
        i.m_nFlags = 0x44;
    });
}

// Colour is left to the instance; the flags are not, so its blend bits and flips are dropped.
void DrawSpriteRotated(CDrawContext& c, const CSpriteInstance& s, CVector2 p, float angle, float sx, float sy) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, p.x, p.y);
        i.m_bCentred = true;
        i.m_fAngle = angle;
        Scale(i, sx, sy);
        i.m_nFlags = 0x4;
    });
}

void DrawSpriteRotated(CDrawContext& c, const CSpriteInstance& s, CVector2 p, float angle, float sx, float sy,
                       uint32_t colour, uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, p.x, p.y);
        i.m_bCentred = true;
        i.m_fAngle = angle;
        Scale(i, sx, sy);
        i.m_nColor = colour;
        i.m_nFlags = flags;
    });
}

// Forwards to the overload with two float scales, so a change to the fields set there covers this
// form too.
void DrawSpriteRotated(CDrawContext& c, const CSpriteInstance& s, CVector2 p, float angle, CVector2 scale,
                       uint32_t colour, uint32_t flags) {
    DrawSpriteRotated(c, s, p, angle, scale.x, scale.y, colour, flags);
}

// Sets every placement field except the matrix and the translation, so little of the instance's
// own placement remains. The pivot is an offset, not a point: at scale 1, position (100, 50) with
// pivot (10, 0) turns about (110, 50) before the context offset is added. A negative width or
// height still means the frame's own.
void DrawSpriteEx(CDrawContext& c, const CSpriteInstance& s, CVector2 p, float angle, float sx, float sy,
                  CVector2 pivot, float sourceX, float sourceY, float width, float height, uint32_t colour,
                  uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, p.x, p.y);
        i.m_bCentred = true;
        i.m_fAngle = angle;
        Scale(i, sx, sy);
        i.m_fPivotX = pivot.x;
        i.m_fPivotY = pivot.y;
        Window(i, sourceX, sourceY, width, height);
        i.m_nColor = colour;
        i.m_nFlags = flags;
    });
}

// Like DrawSpriteEx but without a window, so a source window stored in the instance's item stays
// in effect.
void DrawSpritePivot(CDrawContext& c, const CSpriteInstance& s, CVector2 p, float angle, CVector2 scale,
                     CVector2 pivot, uint32_t colour, uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, p.x, p.y);
        i.m_bCentred = true;
        i.m_fAngle = angle;
        Scale(i, scale.x, scale.y);
        i.m_fPivotX = pivot.x;
        i.m_fPivotY = pivot.y;
        i.m_nColor = colour;
        i.m_nFlags = flags;
    });
}

void DrawSpriteAt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(x), F(y));
        i.m_nFlags = flags;
    });
}

// The last argument is a colour here and flags in the DrawSpriteAt overload that also takes x and
// y.
void DrawSpriteAtColored(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, uint32_t colour) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(x), F(y));
        i.m_nColor = colour;
    });
}

void DrawSpriteInt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, uint32_t colour, uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(x), F(y));
        i.m_nColor = colour;
        i.m_nFlags = flags;
    });
}

// The second integer is the source column, not y. Leaving the colour out of a call meant for the
// overload below still compiles, and then y is read as sourceX.
void DrawSpriteWindow(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t sourceX, int32_t width,
                      int32_t height, uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(x), 0.0f);
        Window(i, F(sourceX), 0.0f, F(width), F(height));
        i.m_nFlags = flags;
    });
}

// The window starts at the frame's top-left corner. A width or height beyond the frame leads to
// tiling: 100 units over a frame 32 wide need four tiles, the last showing 4 units.
void DrawSpriteWindow(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint32_t colour, uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(x), F(y));
        Window(i, 0.0f, 0.0f, F(width), F(height));
        i.m_nColor = colour;
        i.m_nFlags = flags;
    });
}

// Whole-number centres do not guarantee whole-number edges: an unrotated frame 15 wide at scale 1
// and x 100 covers 92.5 to 107.5.
void DrawSpriteCenteredAt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, uint32_t colour) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(x), F(y));
        i.m_bCentred = true;
        i.m_nColor = colour;
    });
}

void DrawSpriteCenteredAt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, uint32_t colour,
                          uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(x), F(y));
        i.m_bCentred = true;
        i.m_nColor = colour;
        i.m_nFlags = flags;
    });
}

void DrawSpriteScaledAt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, float sx, float sy) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(x), F(y));
        Scale(i, sx, sy);
        i.m_nFlags = 0x4;
    });
}

void DrawSpriteScaledAt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, float sx, float sy,
                        uint32_t colour, uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(x), F(y));
        Scale(i, sx, sy);
        i.m_nColor = colour;
        i.m_nFlags = flags;
    });
}

// Sets neither colour nor flags, so tint, flips and blending all come from the instance.
void DrawSpriteScaledCenteredAt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, float sx, float sy) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(x), F(y));
        i.m_bCentred = true;
        Scale(i, sx, sy);
    });
}

// 0x404 is DRAW_FILTER with DRAW_OPAQUE. DRAW_OPAQUE lies inside DRAW_BLEND_MASK, so these items
// have a different state key from alpha-blended ones and do not share a batch with them.
void DrawSpriteScaledCenteredAt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, float sx, float sy,
                                uint32_t colour) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(x), F(y));
        i.m_bCentred = true;
        Scale(i, sx, sy);
        i.m_nColor = colour;
        i.m_nFlags = 0x404;
    });
}

void DrawSpriteScaledAt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, CVector2 scale,
                        uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(x), F(y));
        Scale(i, scale.x, scale.y);
        i.m_nFlags = flags;
    });
}

// The position is set to zero explicitly, because the copied item may carry a position of its own.
void DrawSpriteScaledAt(CDrawContext& c, const CSpriteInstance& s, CVector2 scale, uint32_t colour) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, 0.0f, 0.0f);
        Scale(i, scale.x, scale.y);
        i.m_nColor = colour;
    });
}

// Integer scales are still factors: 3 makes a frame 16 wide cover 48 units, and 0 leaves it no
// area.
void DrawSpriteScaledInt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, int32_t sx, int32_t sy,
                         uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(x), F(y));
        Scale(i, F(sx), F(sy));
        i.m_nFlags = flags;
    });
}

void DrawSpriteScaledIntColored(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, int32_t sx,
                                int32_t sy, uint32_t colour) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(x), F(y));
        Scale(i, F(sx), F(sy));
        i.m_nColor = colour;
    });
}

// 0x40 is DRAW_BLEND_ALPHA without the filter bit; the CPoint overload below passes 0x44, which
// adds it. Swapping one for the other therefore changes the flags as well as the parameter type.
void DrawSpriteScaledInt(CDrawContext& c, const CSpriteInstance& s, int32_t sx, int32_t sy, uint32_t colour) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, 0.0f, 0.0f);
        Scale(i, F(sx), F(sy));
        i.m_nColor = colour;
        i.m_nFlags = 0x40;
    });
}

void DrawSpriteScaledInt(CDrawContext& c, const CSpriteInstance& s, CPoint scale, uint32_t colour) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, 0.0f, 0.0f);
        Scale(i, F(scale.x), F(scale.y));
        i.m_nColor = colour;
        i.m_nFlags = 0x44;
    });
}

// Overrides the position alone, which makes it the form to use when the instance is already fully
// set up.
void DrawSpriteAt(CDrawContext& c, const CSpriteInstance& s, CPoint p) {
    Push(c, s, [&](CDrawItem& i) { At(i, F(p.x), F(p.y)); });
}

void DrawSpriteAtFiltered(CDrawContext& c, const CSpriteInstance& s, CPoint p) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(p.x), F(p.y));
        i.m_nFlags = 0x4;
    });
}

void DrawSpriteAt(CDrawContext& c, const CSpriteInstance& s, CPoint p, uint32_t colour, uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(p.x), F(p.y));
        i.m_nColor = colour;
        i.m_nFlags = flags;
    });
}

// Does not set centring, so the position is the window's top-left corner unless the instance's
// item is centred.
void DrawSpriteWindowAt(CDrawContext& c, const CSpriteInstance& s, CPoint p, int32_t width, int32_t height,
                        uint32_t colour, uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(p.x), F(p.y));
        Window(i, 0.0f, 0.0f, F(width), F(height));
        i.m_nColor = colour;
        i.m_nFlags = flags;
    });
}

void DrawSpriteCenteredAt(CDrawContext& c, const CSpriteInstance& s, CPoint p) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(p.x), F(p.y));
        i.m_bCentred = true;
        i.m_nFlags = 0x4;
    });
}

void DrawSpriteCenteredAt(CDrawContext& c, const CSpriteInstance& s, CPoint p, uint32_t colour, uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(p.x), F(p.y));
        i.m_bCentred = true;
        i.m_nColor = colour;
        i.m_nFlags = flags;
    });
}

void DrawSpriteScaledAt(CDrawContext& c, const CSpriteInstance& s, CPoint p, float sx, float sy, uint32_t colour,
                        uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(p.x), F(p.y));
        Scale(i, sx, sy);
        i.m_nColor = colour;
        i.m_nFlags = flags;
    });
}

// 0x44 is DRAW_FILTER with DRAW_BLEND_ALPHA. DRAW_REPEAT_X and DRAW_REPEAT_Y are not among them,
// and any the instance had are replaced.
void DrawSpriteScaledWindowAt(CDrawContext& c, const CSpriteInstance& s, CPoint p, float sx, float sy, int32_t width,
                              int32_t height, uint32_t colour) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(p.x), F(p.y));
        Scale(i, sx, sy);
        Window(i, 0.0f, 0.0f, F(width), F(height));
        i.m_nColor = colour;
        i.m_nFlags = 0x44;
    });
}

void DrawSpriteScaledCenteredAt(CDrawContext& c, const CSpriteInstance& s, CPoint p, float sx, float sy,
                                uint32_t colour) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(p.x), F(p.y));
        i.m_bCentred = true;
        Scale(i, sx, sy);
        i.m_nColor = colour;
        i.m_nFlags = 0x4;
    });
}

void DrawSpriteScaledCenteredAt(CDrawContext& c, const CSpriteInstance& s, CPoint p, CVector2 scale, uint32_t colour,
                                uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(p.x), F(p.y));
        i.m_bCentred = true;
        Scale(i, scale.x, scale.y);
        i.m_nColor = colour;
        i.m_nFlags = flags;
    });
}

// The angle is in radians: a quarter turn clockwise is about 1.5708, not 90.
void DrawSpriteRotatedAt(CDrawContext& c, const CSpriteInstance& s, CPoint p, float angle) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(p.x), F(p.y));
        i.m_bCentred = true;
        i.m_fAngle = angle;
        i.m_nFlags = 0x4;
    });
}

void DrawSpriteRotatedAt(CDrawContext& c, const CSpriteInstance& s, CPoint p, float angle, float sx, float sy,
                         uint32_t colour) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(p.x), F(p.y));
        i.m_bCentred = true;
        i.m_fAngle = angle;
        Scale(i, sx, sy);
        i.m_nColor = colour;
        i.m_nFlags = 0x44;
    });
}

void DrawSpriteRotatedAt(CDrawContext& c, const CSpriteInstance& s, CPoint p, float angle, CVector2 scale,
                         uint32_t colour, uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        At(i, F(p.x), F(p.y));
        i.m_bCentred = true;
        i.m_fAngle = angle;
        Scale(i, scale.x, scale.y);
        i.m_nColor = colour;
        i.m_nFlags = flags;
    });
}

// The matrix does the placing, so no position, angle or scale is set and the copied item keeps its
// own values in those fields.
void DrawSpriteMatrix(CDrawContext& c, const CSpriteInstance& s, const Geometry::CMatrix23& matrix, uint32_t colour,
                      uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        i.m_Matrix = matrix;
        i.m_bCentred = true;
        i.m_nColor = colour;
        // The matrix is used only while this bit is set, so it is added here and callers need not
        // pass it: flags 0x44 become 0x80000044.
        i.m_nFlags = flags | DRAW_MATRIX;
    });
}

void DrawSpriteMatrix(CDrawContext& c, const CSpriteInstance& s, const Geometry::CMatrix23& matrix, float sourceX,
                      float sourceY, float width, float height, uint32_t colour, uint32_t flags) {
    Push(c, s, [&](CDrawItem& i) {
        i.m_Matrix = matrix;
        i.m_bCentred = true;
        Window(i, sourceX, sourceY, width, height);
        i.m_nColor = colour;
        // The same forced bit as in the overload without a window; dropping it would leave the
        // matrix unused.
        i.m_nFlags = flags | DRAW_MATRIX;
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Immediate forms

namespace {

// Runs one push in a context of its own and draws it before returning. The callable runs
// synchronously, which is why the lambdas below can capture their parameters by reference.
template <class TPush>
void Immediate(const CSpriteInstance& s, TPush push) {
    // An instance without a renderer has no batch to draw into, so the call does nothing.
    if (!s.m_pGraphics)
        return;
    // The context starts with zero offset and no clip, so offsets and clips set on other contexts
    // do not affect this sprite.
    CDrawContext context(s.m_pGraphics);
    push(context);
    CQuadBatch& batch = s.m_pGraphics->GetQuadBatch();
    // Equal numbers mean that no item is waiting, and then both the commit and the flush are
    // skipped.
    if (batch.m_nFirstUncommitted < batch.m_nItemCount) {
        // The range starts at the first uncommitted item, not at the one just pushed. With 5 as
        // the first uncommitted index and 8 items, items 5 to 7 are committed with this context's
        // offset and clip, and sorting may reorder them by texture. Flush another context first if
        // its waiting items need its own offset, clip or order.
        context.CommitItems(true, batch.m_nFirstUncommitted);
        batch.Flush();
    }
}

}  // namespace

// 0x200 is DRAW_BLEND_ADD_ALPHA without the filter bit, whereas most fixed-flag forms below use
// 0x44.
void DrawSpriteImmediate(const CSpriteInstance& s, float x, float y, uint32_t colour) {
    Immediate(s, [&](CDrawContext& c) { DrawSprite(c, s, x, y, colour, 0x200); });
}

// Inherits 0x4 from the push form; the CVector2 overload passes 0x44 and so names alpha blending
// explicitly.
void DrawSpriteCenteredImmediate(const CSpriteInstance& s, float x, float y, uint32_t colour) {
    Immediate(s, [&](CDrawContext& c) { DrawSpriteCentered(c, s, x, y, colour); });
}

// The push form sets no flags, so the instance's own decide filtering and blending.
void DrawSpriteScaledImmediate(const CSpriteInstance& s, float x, float y, float sx, float sy, uint32_t colour) {
    Immediate(s, [&](CDrawContext& c) { DrawSpriteScaled(c, s, x, y, sx, sy, colour); });
}

void DrawSpriteScaledImmediate(const CSpriteInstance& s, float x, float y, float sx, float sy, uint32_t colour,
                               uint32_t flags) {
    Immediate(s, [&](CDrawContext& c) { DrawSpriteScaled(c, s, x, y, sx, sy, colour, flags); });
}

// Integer arguments select the integer-scale push, which replaces the instance's flags with 0x4.
void DrawSpriteScaledImmediate(const CSpriteInstance& s, float x, float y, int32_t sx, int32_t sy, uint32_t colour) {
    Immediate(s, [&](CDrawContext& c) { DrawSpriteScaled(c, s, x, y, sx, sy, colour); });
}

void DrawSpriteCenteredImmediate(const CSpriteInstance& s, CVector2 position, uint32_t colour) {
    Immediate(s, [&](CDrawContext& c) { DrawSpriteCentered(c, s, position, colour, 0x44); });
}

void DrawSpriteScaledCenteredImmediate(const CSpriteInstance& s, CVector2 position, float sx, float sy,
                                       uint32_t colour) {
    Immediate(s, [&](CDrawContext& c) { DrawSpriteScaledCentered(c, s, position, sx, sy, colour, 0x44); });
}

// Only x can be chosen; y is fixed at 0.
void DrawSpriteIntImmediate(const CSpriteInstance& s, int32_t x, uint32_t colour) {
    Immediate(s, [&](CDrawContext& c) { DrawSpriteInt(c, s, x, 0, colour, 0x44); });
}

// Keeps the instance's flags, unlike the CPoint overload further down, which forces 0x44.
void DrawSpriteCenteredAtImmediate(const CSpriteInstance& s, int32_t x, int32_t y, uint32_t colour) {
    Immediate(s, [&](CDrawContext& c) { DrawSpriteCenteredAt(c, s, x, y, colour); });
}

void DrawSpriteScaledAtImmediate(const CSpriteInstance& s, int32_t x, int32_t y, float sx, float sy, uint32_t colour,
                                 uint32_t flags) {
    Immediate(s, [&](CDrawContext& c) { DrawSpriteScaledAt(c, s, x, y, sx, sy, colour, flags); });
}

void DrawSpriteScaledIntImmediate(const CSpriteInstance& s, int32_t sx, int32_t sy, uint32_t flags) {
    Immediate(s, [&](CDrawContext& c) { DrawSpriteScaledInt(c, s, 0, 0, sx, sy, flags); });
}

// Reaches the push at the origin that forces 0x40, not DrawSpriteScaledIntColored, which would
// keep the instance's flags.
void DrawSpriteScaledIntColoredImmediate(const CSpriteInstance& s, int32_t sx, int32_t sy, uint32_t colour) {
    Immediate(s, [&](CDrawContext& c) { DrawSpriteScaledInt(c, s, sx, sy, colour); });
}

void DrawSpriteScaledIntImmediate(const CSpriteInstance& s, CPoint scale, uint32_t colour) {
    Immediate(s, [&](CDrawContext& c) { DrawSpriteScaledInt(c, s, scale, colour); });
}

void DrawSpriteAtImmediate(const CSpriteInstance& s, CPoint position, uint32_t colour, uint32_t flags) {
    Immediate(s, [&](CDrawContext& c) { DrawSpriteAt(c, s, position, colour, flags); });
}

// 0x840 is DRAW_REPEAT_X with DRAW_BLEND_ALPHA; neither vertical repeat nor the filter bit is
// requested.
void DrawSpriteWindowAtImmediate(const CSpriteInstance& s, CPoint position, int32_t width, int32_t height,
                                 uint32_t colour) {
    Immediate(s, [&](CDrawContext& c) { DrawSpriteWindowAt(c, s, position, width, height, colour, 0x840); });
}

void DrawSpriteCenteredAtImmediate(const CSpriteInstance& s, CPoint position, uint32_t colour) {
    Immediate(s, [&](CDrawContext& c) { DrawSpriteCenteredAt(c, s, position, colour, 0x44); });
}

// DRAW_MATRIX need not be in the flags, since the push form adds it.
void DrawSpriteMatrixImmediate(const CSpriteInstance& s, const Geometry::CMatrix23& matrix, uint32_t colour,
                               uint32_t flags) {
    Immediate(s, [&](CDrawContext& c) { DrawSpriteMatrix(c, s, matrix, colour, flags); });
}

}  // namespace Engine::Graphics
