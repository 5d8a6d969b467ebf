/*
 * Queues sprites and textures as draw items and turns the visible ones into textured quads in a
 * shared vertex buffer. BeginPush copies an instance's item into the next queue slot; FinishItem
 * then completes the flags of the last slot and, for frames of several parts or tiled areas,
 * replaces that item with the pieces SplitItem makes. CommitItems resolves textures, applies the
 * context's offset and clip, sorts, groups neighbours into batches and lets BuildQuad write the
 * vertices, which Flush then hands on for drawing. The queue and its counters live in the
 * renderer's quad batch. FinishItem looks only at the newest item, so it has to run before the
 * next push.
 */
#include "engine/graphics/DrawContext.h"

#include "engine/core/Color.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprProfile.h"
#include "engine/graphics/sprites/SpriteInstance.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Engine::Graphics {

namespace {

// An index clamped into 0..n-1 (n > 0); negative values count as 0, values past the end as the last.
int32_t ClampIndex(int32_t i, size_t n) {
    if (i < 0)
        return 0;
    return static_cast<size_t>(i) >= n ? static_cast<int32_t>(n) - 1 : i;
}

// Null only when the sprite has no frames. A frame number past the end shows the last frame, so
// callers need no range check of their own.
const SprSDK::CSprFrame* FrameOf(const SprSDK::CAnimSpriteData& sprite, int32_t nFrame) {
    if (sprite.m_Frames.size() == 0)
        return nullptr;
    return &sprite.m_Frames[static_cast<size_t>(ClampIndex(nFrame, sprite.m_Frames.size()))];
}

// Same rule as FrameOf: null for a frame without parts, otherwise the nearest valid part.
const SprSDK::CSprFramePart* PartOf(const SprSDK::CSprFrame& frame, int32_t nPart) {
    if (frame.m_Parts.size() == 0)
        return nullptr;
    return &frame.m_Parts[static_cast<size_t>(ClampIndex(nPart, frame.m_Parts.size()))];
}

// Stored pixels to display units: 1 at scale 256, 0.5 at 512, else the reciprocal / 256.
float DisplayFactor(const SprSDK::CAnimSpriteData& sprite) {
    if (sprite.m_Scale == 256)
        return 1.0f;
    if (sprite.m_Scale == 512)
        return 0.5f;
    return static_cast<float>(sprite.m_ScaleReciprocal) / 256.0f;
}

// Display units to stored pixels.
float SourceFactor(const SprSDK::CAnimSpriteData& sprite) {
    if (sprite.m_Scale == 256)
        return 1.0f;
    if (sprite.m_Scale == 512)
        return 2.0f;
    return static_cast<float>(sprite.m_Scale) / 256.0f;
}

// Adding 128, half of 256, before the shift rounds to nearest: 5 with a reciprocal of 128 gives
// (640 + 128) >> 8 = 3. The product is taken in 64 bits so that large values do not overflow.
int32_t ToDisplay(int32_t v, const SprSDK::CAnimSpriteData& sprite) {
    if (sprite.m_Scale == 256)
        return v;
    return static_cast<int32_t>((static_cast<int64_t>(v) * sprite.m_ScaleReciprocal + 128) >> 8);
}

// The size of the picture behind a texture; 1 x 1 when unknown.
void TextureSize(const CTexture* pTexture, float& width, float& height) {
    // Set first so that a missing texture, source bitmap or size leaves 1 x 1; BuildQuad divides
    // by these values, so they must not be 0.
    width = height = 1.0f;
    const CHardwareTexture* pHardware = pTexture ? pTexture->GetHardwareTexture() : nullptr;
    const CBitmap* pSource = pHardware ? pHardware->m_Desc.m_pSource.Get() : nullptr;
    if (pSource && pSource->m_Width > 0 && pSource->m_Height > 0) {
        width = static_cast<float>(pSource->m_Width);
        height = static_cast<float>(pSource->m_Height);
    }
}

// The page size of a part's image: its own size, or its profile's page size once its pixels are gone.
void PageSize(const AnimSDK::CAnimBitmap* pImage, int32_t& width, int32_t& height) {
    width = height = 0;
    if (!pImage)
        return;
    width = pImage->m_Width;
    height = pImage->m_Height;
    // When the profile is missing too, the size stays as the image gave it, and BuildQuad has to
    // cope with zero.
    if ((width <= 0 || height <= 0) && pImage->m_pProfile) {
        width = static_cast<int32_t>(pImage->m_pProfile->m_PageWidth);
        height = static_cast<int32_t>(pImage->m_pProfile->m_PageHeight);
    }
}

// True when the viewport's width or height differs from the mode's own size, so that pixels no
// longer map one to one; FinishItem then asks for filtering.
bool ViewportScaled(const CGraphics& graphics) {
    const CVideoMode& m = graphics.m_videoMode;
    return m.m_nViewportRight - m.m_nViewportLeft != m.m_nWidth ||
           m.m_nViewportBottom - m.m_nViewportTop != m.m_nHeight;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Draw items

CDrawItem::CDrawItem() { m_Matrix = Geometry::CMatrix23{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}; }

const CTexture* CDrawItem::TextureIdentity() const { return m_pTexture.Get(); }

// A strict ordering by texture first, then by the state bits in DRAW_KEY_MASK. CommitItems groups
// by these same two keys, so a state bit that must split batches has to be part of the mask. An
// item without a texture counts as serial 0.
bool CDrawItem::Less(const CDrawItem& a, const CDrawItem& b) {
    const CTexture* ta = a.TextureIdentity();
    const CTexture* tb = b.TextureIdentity();
    // Textures in the order they were made, not by address: the heap's layout differs from run to run, and the
    // order of two groups decides how their overlapping edges blend.
    if (ta != tb)
        return (ta != nullptr ? ta->GetSerial() : 0) < (tb != nullptr ? tb->GetSerial() : 0);
    return (a.m_nFlags & DRAW_KEY_MASK) < (b.m_nFlags & DRAW_KEY_MASK);
}

// Writes four vertices and returns true, or returns false when nothing would show. Every false
// return comes before the first vertex is written, which lets CommitItems give the same four
// places to the next item.
bool CDrawItem::BuildQuad(CQuadVertex* pVertices, const CGraphics& graphics) const {
    const SprSDK::CAnimSpriteData* pSprite = m_pFrameSource ? m_pFrameSource->m_pSprite : nullptr;
    const bool bFlipX = (m_nFlags & DRAW_FLIP_X) != 0;
    const bool bFlipY = (m_nFlags & DRAW_FLIP_Y) != 0;

    // 1. The texture rectangle.
    float rw = 1.0f, rh = 1.0f, uA = 0.0f, vA = 0.0f, pw = 1.0f, ph = 1.0f, FW = 1.0f, FH = 1.0f, k = 1.0f;
    // px, py is where the part sits in its frame. Of the values above, rw, rh are the reciprocal
    // page size, pw, ph the part size, FW, FH the frame size and k the factor from stored pixels
    // to display units.
    float px = 0.0f, py = 0.0f;
    bool bRotated = false;
    // Without a sprite the whole picture serves as page, part and frame at once, and k stays 1.
    if (!pSprite) {
        float tw = 1.0f, th = 1.0f;
        TextureSize(m_pTexture.Get(), tw, th);
        rw = 1.0f / tw;
        rh = 1.0f / th;
        pw = FW = tw;
        ph = FH = th;
    } else {
        const SprSDK::CSprFrame* pFrame = FrameOf(*pSprite, m_nFrame);
        const SprSDK::CSprFramePart* pPart = pFrame ? PartOf(*pFrame, m_nPart) : nullptr;
        if (!pPart)
            return false;
        int32_t pageW = 0, pageH = 0;
        PageSize(pPart->m_pImage, pageW, pageH);
        // An unknown page size gives a factor of 0, which collapses the texture coordinates to 0
        // instead of dividing by zero.
        rw = pageW > 0 ? 1.0f / static_cast<float>(pageW) : 0.0f;
        rh = pageH > 0 ? 1.0f / static_cast<float>(pageH) : 0.0f;
        pw = static_cast<float>(pPart->m_Right - pPart->m_Left);
        ph = static_cast<float>(pPart->m_Bottom - pPart->m_Top);
        bRotated = pPart->m_bRotated;
        // For a turned part uA holds a position down the page and vA one across it. The steps
        // below can then treat u as the displayed horizontal axis, and step 11 exchanges the two
        // when the vertices are written.
        if (bRotated) {
            uA = static_cast<float>(pPart->m_Top) * rh;
            vA = static_cast<float>(pPart->m_Left) * rw;
        } else {
            uA = static_cast<float>(pPart->m_Left) * rw;
            vA = static_cast<float>(pPart->m_Top) * rh;
        }
        FW = static_cast<float>(pFrame->m_Width);
        FH = static_cast<float>(pFrame->m_Height);
        px = static_cast<float>(pPart->m_OffsetX);
        py = static_cast<float>(pPart->m_OffsetY);
        k = DisplayFactor(*pSprite);
    }

    // 2. The source window in stored pixels.
    float sx = m_fSourceX, sy = m_fSourceY, w = m_fWidth, h = m_fHeight;
    // The window arrives in display units: at scale 512 a width of 100 covers 200 stored pixels. A
    // size of -1, meaning none was given, becomes -2 and still fails the >= 0 tests below.
    if (pSprite && pSprite->m_Scale != 256) {
        const float f = SourceFactor(*pSprite);
        sx *= f;
        sy *= f;
        w *= f;
        h *= f;
    }
    float dx = 0.0f, dy = 0.0f;

    // 3. Frame-window mode: the window is given in frame coordinates and the part sits at its offset.
    bool bWindowDone = false;
    if (m_bFrameWindow) {
        // A plain texture, or a part that fills its frame, has no offset to honour, so it falls
        // through to step 4.
        if (!pSprite || (px == 0.0f && py == 0.0f && pw == FW && ph == FH)) {
            if (bFlipX)
                dx = FW - pw;
            if (bFlipY)
                dy = FH - ph;
        } else {
            // A given window takes the place of the frame, so flipping and centring are measured
            // against the window from here on.
            if (w >= 0.0f && h >= 0.0f) {
                FW = w;
                FH = h;
            }
            // dx is the gap between the window's left edge and the part; ox is how far the window
            // starts inside the part. With px 10, sx 4, pw 20 and a window 12 wide, dx is 6 and ox
            // is -6, so W becomes 6 and the quad is 6 wide, starting 6 in. With sx 15, dx is 0 and
            // ox is 5, so the first 5 pixels of the part are skipped.
            dx = std::max(0.0f, px - sx);
            float ox = sx - px;
            if (ox >= pw)
                return false;
            float W = FW;
            if (ox < 0.0f) {
                // ox is negative here, so this takes the gap off the window's width. A result
                // below 0 means the window ends before the part begins.
                W = ox + FW;
                if (W < 0.0f)
                    return false;
                ox = 0.0f;
            }
            // Mirroring moves the gap to the other side: a part 10 wide at offset 3 in a frame 20
            // wide starts 7 in.
            if (bFlipX)
                dx = std::max(0.0f, FW - pw - px);
            const float visibleW = std::min(pw - ox, W);

            // The same steps as for the width, along the vertical axis.
            dy = std::max(0.0f, py - sy);
            float oy = sy - py;
            if (oy >= ph)
                return false;
            float H = FH;
            if (oy < 0.0f) {
                H = oy + FH;
                if (H < 0.0f)
                    return false;
                oy = 0.0f;
            }
            if (bFlipY)
                dy = std::max(0.0f, FH - ph - py);
            const float visibleH = std::min(ph - oy, H);

            uA += ox * rw;
            vA += oy * rh;
            pw = visibleW;
            ph = visibleH;
            bWindowDone = true;
        }
    }
    // 4. Outside frame-window mode a destination size selects a window of the part at its own size.
    if (!bWindowDone) {
        // The window starts sx, sy into the part. Setting the part size and the frame size to the
        // same window size makes centring below use the window, not the full frame.
        uA += sx * rw;
        vA += sy * rh;
        if (w >= 0.0f && h >= 0.0f) {
            pw = FW = w;
            ph = FH = h;
        }
    }

    // 5. Texture coordinates.
    float uB = uA + pw * rw;
    float vB = vA + ph * rh;
    // A flip only exchanges the texture edges; the corner positions keep their order.
    if (bFlipX)
        std::swap(uA, uB);
    if (bFlipY)
        std::swap(vA, vB);

    // 6. Positions.
    const float scx = m_fScaleX, scy = m_fScaleY;
    float X = m_fX, Y = m_fY;
    float cornerX[4], cornerY[4];
    bool bAxisAligned = false;
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    if (m_fAngle != 0.0f) {
        const float hw = std::trunc(pw / 2.0f);
        const float c = std::cos(m_fAngle), s = std::sin(m_fAngle);
        // Turns the part about the pivot instead of its own centre: (ex, ey) runs from the part's
        // centre to the pivot, and subtracting its rotated form moves the centre to where the turn
        // carries it. With a zero pivot and a part centred 10 to the right of the frame's centre,
        // a quarter turn puts it 10 further down the y axis instead.
        if (m_bFrameWindow) {
            const float ex = m_fPivotX - k * scx * (dx + hw - FW / 2.0f);
            const float ey = m_fPivotY - k * scy * (dy + ph / 2.0f - FH / 2.0f);
            X -= ex * c - ey * s;
            Y -= ex * s + ey * c;
        }
        const float cx = X + m_fPivotX, cy = Y + m_fPivotY;
        const float hx = k * scx * hw, hy = k * scy * ph / 2.0f;
        // Corners run top left, top right, bottom right, bottom left as seen before any turn. The
        // other branches and the cornerU and cornerV arrays use the same order, and a change to
        // one has to be made in all.
        cornerX[0] = cx - hx * c + hy * s;
        cornerY[0] = cy - hx * s - hy * c;
        cornerX[1] = cx + hx * c + hy * s;
        cornerY[1] = cy + hx * s - hy * c;
        cornerX[2] = cx + hx * c - hy * s;
        cornerY[2] = cy + hx * s + hy * c;
        cornerX[3] = cx - hx * c - hy * s;
        cornerY[3] = cy - hx * s + hy * c;
    } else if (m_bCentred && (m_nFlags & DRAW_MATRIX)) {
        // The matrix stands in for the item's scale, which this branch does not read. It applies
        // only to centred items without an angle.
        const float lx = X - k * (FW / 2.0f - dx), ly = Y - k * (FH / 2.0f - dy);
        const float xs[4] = {lx, lx + k * pw, lx + k * pw, lx};
        const float ys[4] = {ly, ly, ly + k * ph, ly + k * ph};
        const Geometry::CMatrix23& m = m_Matrix;
        for (int i = 0; i < 4; ++i) {
            cornerX[i] = m.a * xs[i] + m.b * ys[i] + m.tx;
            cornerY[i] = m.c * xs[i] + m.d * ys[i] + m.ty;
        }
    } else {
        // A centred item has X, Y at the middle of the frame, others at its top left. With X 100,
        // a frame 20 wide, dx 6 and no scaling, the quad starts at 96 when centred and at 106
        // otherwise.
        if (m_bCentred) {
            x0 = X - k * scx * (FW / 2.0f - dx);
            y0 = Y - k * scy * (FH / 2.0f - dy);
        } else {
            x0 = X + k * scx * dx;
            y0 = Y + k * scy * dy;
        }
        x1 = x0 + k * scx * pw;
        y1 = y0 + k * scy * ph;
        // Steps 7 and 8 work on x0..x1 and y0..y1 alone, so they are skipped for items with an
        // angle or the matrix flag.
        bAxisAligned = (m_nFlags & DRAW_MATRIX) == 0;
        cornerX[0] = x0;
        cornerY[0] = y0;
        cornerX[1] = x1;
        cornerY[1] = y0;
        cornerX[2] = x1;
        cornerY[2] = y1;
        cornerX[3] = x0;
        cornerY[3] = y1;
    }
    float cornerU[4] = {uA, uB, uB, uA};
    float cornerV[4] = {vA, vA, vB, vB};

    // 7. Off-screen culling.
    const float tx = m_fTranslateX, ty = m_fTranslateY;
    if (bAxisAligned && graphics.m_bCullOffscreen &&
        (graphics.IsTransformIdentity() || graphics.IsTransformAxisAligned())) {
        // The corners do not include the item's translation yet, so the visible area is moved back
        // by tx, ty instead. The min and max below allow for a negative scale, which puts x1 left
        // of x0, and a quad that just touches the edge still counts as visible.
        const CFloatRect r = graphics.MapToScreen();
        // A mode without a logical size has no visible area to test against.
        const bool bKnown = r.m_fRight > r.m_fLeft && r.m_fBottom > r.m_fTop;
        if (bKnown && !(r.m_fLeft - tx <= std::max(x0, x1) && std::min(x0, x1) <= r.m_fRight - tx &&
              r.m_fTop - ty <= std::max(y0, y1) && std::min(y0, y1) <= r.m_fBottom - ty))
            return false;
    }

    // 8. The clip rectangle.
    if (bAxisAligned && m_bClip) {
        // The clip rectangle is compared with the corners before the translation is added, so it
        // moves along with the item when an offset is in force.
        const float right = m_fClipX + m_fClipWidth, bottom = m_fClipY + m_fClipHeight;
        if (right < x0 || bottom < y0 || m_fClipX > x1 || m_fClipY > y1)
            return false;
        float uL = cornerU[0], uR = cornerU[1], vT = cornerV[0], vBt = cornerV[2];
        // Texture change per unit of position, or 0 for a quad without extent. A flipped item has
        // uR below uL, so the slope is negative and the same trimming works. For a quad from 0 to
        // 100 with u from 0 to 1, clipping to 25..75 leaves u from 0.25 to 0.75.
        const float dudx = x1 != x0 ? (uR - uL) / (x1 - x0) : 0.0f;
        const float dvdy = y1 != y0 ? (vBt - vT) / (y1 - y0) : 0.0f;
        if (x0 < m_fClipX) {
            uL += (m_fClipX - x0) * dudx;
            x0 = m_fClipX;
        }
        if (x1 > right) {
            uR -= (x1 - right) * dudx;
            x1 = right;
        }
        if (y0 < m_fClipY) {
            vT += (m_fClipY - y0) * dvdy;
            y0 = m_fClipY;
        }
        if (y1 > bottom) {
            vBt -= (y1 - bottom) * dvdy;
            y1 = bottom;
        }
        const float xs[4] = {x0, x1, x1, x0};
        const float ys[4] = {y0, y0, y1, y1};
        const float us[4] = {uL, uR, uR, uL};
        const float vs[4] = {vT, vT, vBt, vBt};
        for (int i = 0; i < 4; ++i) {
            cornerX[i] = xs[i];
            cornerY[i] = ys[i];
            cornerU[i] = us[i];
            cornerV[i] = vs[i];
        }
    }

    // 9. Colour.
    uint32_t color = m_nColor;
    const float alpha = graphics.GetGlobalAlpha();
    if (alpha != 1.0f) {
        // Only the alpha byte is scaled, in steps of 1/256: a global alpha of 0.5 gives a factor
        // of 128 and turns 0xFF into 127.
        const uint32_t factor = static_cast<uint32_t>(std::lround(alpha * 256.0f));
        color = (color & 0x00FFFFFFu) | ((((color >> 24) * factor) >> 8) << 24);
    }
    if (!graphics.m_bVertexColorRGBA)
        color = SwapRedBlue(color);

    // 10. The view transform.
    const bool bIdentity = graphics.IsTransformIdentity();
    const Geometry::CMatrix23& view = graphics.GetTransform();
    for (int i = 0; i < 4; ++i) {
        // The translation is added before the view transform, so the view scales and turns it
        // together with the corners.
        float x = cornerX[i] + tx, y = cornerY[i] + ty;
        if (!bIdentity) {
            const float vx = view.a * x + view.b * y + view.tx;
            const float vy = view.c * x + view.d * y + view.ty;
            x = vx;
            y = vy;
        }
        CQuadVertex& v = pVertices[i];
        v.x = x;
        v.y = y;
        v.z = 0.0f;
        v.color = color;
        // 11. A part stored turned runs along the page's other axis.
        v.u = bRotated ? cornerV[i] : cornerU[i];
        v.v = bRotated ? cornerU[i] : cornerV[i];
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The context

CDrawItem& CDrawContext::PushItem() {
    // The returned slot is not cleared and may still hold an earlier item. BeginPush and SplitItem
    // therefore assign a whole item to it.
    CQuadBatch& batch = m_pGraphics->GetQuadBatch();
    if (!batch.IsReady())
        batch.Init();
    // A full buffer or queue is drawn first and the buffer starts a new fill.
    if (batch.m_nWritePosition / 4 + batch.m_nItemCount >= batch.m_nCapacity) {
        // Items still waiting have no vertices yet, so they have to be committed before the flush.
        // The test above counts quads already written plus items queued: 400 vertices and 28 items
        // take up 128 places.
        CommitItems(m_bSort, batch.m_nFirstUncommitted);
        batch.Flush();
        batch.m_nWritePosition = 0;
    }
    return batch.m_items[static_cast<size_t>(batch.m_nItemCount++)];
}

// The item keeps a pointer to the instance, and its sprite and sprite file are read again at
// commit. The instance must therefore still be valid then, and changes made to it in between show
// up in the quad.
CDrawItem& CDrawContext::BeginPush(const CSpriteInstance& instance) {
    CDrawItem& item = PushItem();
    item = instance.m_Item;
    item.m_pFrameSource = const_cast<CSpriteInstance*>(&instance);
    return item;
}

// Completes the newest item once its fields are filled in. An item that needs more than one quad
// is taken out of the queue again and replaced by its pieces.
void CDrawContext::FinishItem() {
    CQuadBatch& batch = m_pGraphics->GetQuadBatch();
    if (batch.m_nItemCount <= 0)
        return;
    CDrawItem& item = batch.m_items[static_cast<size_t>(batch.m_nItemCount - 1)];
    if (ViewportScaled(*m_pGraphics))
        item.m_nFlags |= DRAW_FILTER;
    // An item without a blend mode gets alpha blending; ResolveItemTexture may still turn that
    // into opaque.
    if ((item.m_nFlags & DRAW_BLEND_MASK) == 0)
        item.m_nFlags |= DRAW_BLEND_ALPHA;
    const CSpriteInstance* pSource = item.m_pFrameSource;
    if (!pSource || !pSource->m_pSprFile || !pSource->m_pSprite)
        return;
    const SprSDK::CSprFrame* pFrame = FrameOf(*pSource->m_pSprite, item.m_nFrame);
    const size_t nParts = pFrame ? pFrame->m_Parts.size() : 0;
    const uint32_t tileFlags = DRAW_FIRST_TILE_ONLY | DRAW_FILL_OTHER_TILES | DRAW_REPEAT_X | DRAW_REPEAT_Y;
    if ((item.m_nFlags & tileFlags) == 0 && nParts <= 1)
        return;
    // SplitItem pushes its pieces into this very slot, so it has to work from a copy. The copy
    // also keeps the texture referenced once the slot lets go of it.
    const CDrawItem copy = item;
    item.m_pTexture = nullptr;
    // Frees the slot for the first piece. When SplitItem finds nothing to show, the item simply
    // disappears.
    --batch.m_nItemCount;
    SplitItem(pSource, copy);
}

// Looks up the texture of the item's part and drops blending where it would make no difference.
// Blending stays on for a mode other than alpha, a global alpha other than 1, a colour alpha below
// 0xFF or a part marked transparent.
void CDrawContext::ResolveItemTexture(CDrawItem& item) const {
    bool bBlend = (item.m_nFlags & DRAW_BLEND_MASK) != DRAW_BLEND_ALPHA || m_pGraphics->GetGlobalAlpha() != 1.0f ||
                  (item.m_nColor >> 24) < 0xFF;
    const CSpriteInstance* pSource = item.m_pFrameSource;
    if (pSource && pSource->m_pSprFile && pSource->m_pSprite) {
        const SprSDK::CSprFrame* pFrame = FrameOf(*pSource->m_pSprite, item.m_nFrame);
        const SprSDK::CSprFramePart* pPart = pFrame ? PartOf(*pFrame, item.m_nPart) : nullptr;
        if (pPart) {
            if (!bBlend)
                bBlend = pPart->m_bTransparent;
            // A part without an image gets index -1 and so no texture. Items without a sprite keep
            // the texture they came with.
            const int32_t nTexture = pPart->m_pImage ? pPart->m_pImage->m_TextureIndex : -1;
            item.m_pTexture = nTexture >= 0 ? CRefPtr<CTexture>(pSource->m_pSprFile->GetTexture(nTexture)) : nullptr;
        } else {
            item.m_pTexture = nullptr;
        }
    }
    if (!bBlend)
        item.m_nFlags = (item.m_nFlags & ~static_cast<uint32_t>(DRAW_BLEND_MASK)) | DRAW_OPAQUE;
}

// Turns the items from nFirst to the end of the queue into batches and vertices. Clip, offset and
// global alpha are those in force now, not when the items were pushed, so changing them while
// items wait affects those items too.
void CDrawContext::CommitItems(bool bSort, int32_t nFirst) {
    CQuadBatch& batch = m_pGraphics->GetQuadBatch();
    const int32_t n = batch.m_nItemCount;
    if (nFirst < 0)
        nFirst = 0;
    if (nFirst >= n)
        return;
    std::vector<CDrawItem>& items = batch.m_items;
    std::vector<int32_t>& order = batch.m_order;
    for (int32_t i = nFirst; i < n; ++i) {
        CDrawItem& item = items[static_cast<size_t>(i)];
        // Whatever clip the item carried is dropped; the context's own clip is filled in below
        // when one is set.
        item.m_bClip = false;
        ResolveItemTexture(item);
        item.m_nReserved = 0;
        // Only these indices are sorted; the items stay in their slots. The order array must have
        // room for every queued item.
        order[static_cast<size_t>(i)] = i;
    }
    // The offset is added to what the item already has, so a second commit of the same item would
    // move it twice. m_nFirstUncommitted prevents that.
    if (m_fOffsetX != 0.0f || m_fOffsetY != 0.0f) {
        for (int32_t i = nFirst; i < n; ++i) {
            items[static_cast<size_t>(i)].m_fTranslateX += m_fOffsetX;
            items[static_cast<size_t>(i)].m_fTranslateY += m_fOffsetY;
        }
    }
    if (m_bClip) {
        for (int32_t i = nFirst; i < n; ++i) {
            CDrawItem& item = items[static_cast<size_t>(i)];
            item.m_bClip = true;
            item.m_fClipX = m_fClipX;
            item.m_fClipY = m_fClipY;
            item.m_fClipWidth = m_fClipWidth;
            item.m_fClipHeight = m_fClipHeight;
        }
    }
    if (bSort && n - nFirst >= 2 && !m_pGraphics->IsSortingDisabled()) {
        // Only the new range is sorted, so batches from earlier commits keep their place in front.
        // std::sort does not promise to keep items with equal keys in the order they were pushed.
        std::sort(order.begin() + nFirst, order.begin() + n, [&items](int32_t a, int32_t b) {
            return CDrawItem::Less(items[static_cast<size_t>(a)], items[static_cast<size_t>(b)]);
        });
    }

    // Groups of neighbours with equal texture and state.
    const int32_t nFirstBatch = batch.m_nBatchCount;
    // Only neighbours are joined: textures A, A, B, A make three batches unsorted, but two once
    // sorted.
    for (int32_t i = nFirst; i < n;) {
        const CDrawItem& head = items[static_cast<size_t>(order[static_cast<size_t>(i)])];
        int32_t j = i + 1;
        while (j < n) {
            const CDrawItem& next = items[static_cast<size_t>(order[static_cast<size_t>(j)])];
            if (next.TextureIdentity() != head.TextureIdentity() ||
                (next.m_nFlags & DRAW_KEY_MASK) != (head.m_nFlags & DRAW_KEY_MASK))
                break;
            ++j;
        }
        // Records are reused from one fill to the next, and the array grows only when a commit
        // needs more than it has.
        if (static_cast<size_t>(batch.m_nBatchCount) >= batch.m_batches.size())
            batch.m_batches.resize(batch.m_batches.size() + 1);
        batch.m_batches[static_cast<size_t>(batch.m_nBatchCount++)] = {0, j - i};
        i = j;
    }

    // Quads, after the vertices already pending; an item that shows nothing takes no vertices.
    int32_t nVertex = batch.m_nWritePosition + batch.m_nPendingVertices;
    // Runs on across the records, because the batches cover the sorted range one after another
    // without gaps.
    int32_t nPosition = nFirst;
    const int32_t nVertexEnd = static_cast<int32_t>(batch.m_vertices.size());
    for (int32_t r = nFirstBatch; r < batch.m_nBatchCount; ++r) {
        CBatchRecord& record = batch.m_batches[static_cast<size_t>(r)];
        for (int32_t i = 0; i < record.m_nItems; ++i, ++nPosition) {
            const CDrawItem& item = items[static_cast<size_t>(order[static_cast<size_t>(nPosition)])];
            // An item without room for four vertices gets no quad, but nPosition still moves on,
            // so the records after it stay lined up with their items.
            if (nVertex + 4 > nVertexEnd)
                continue;
            // The record counts quads apart from items, since hidden items belong to a batch but
            // take no vertices.
            if (item.BuildQuad(&batch.m_vertices[static_cast<size_t>(nVertex)], *m_pGraphics)) {
                nVertex += 4;
                ++record.m_nQuads;
            }
        }
    }
    // Counts everything after the write position, earlier commits included: with the write
    // position at 400, 8 vertices pending and three new quads, nVertex ends at 420 and 20 are
    // pending.
    batch.m_nPendingVertices = nVertex - batch.m_nWritePosition;
    batch.m_nFirstUncommitted = n;
}

// Commits what is still waiting first, since the batch can only draw items that already have
// vertices.
void CDrawContext::Flush() {
    CQuadBatch& batch = m_pGraphics->GetQuadBatch();
    if (batch.m_nFirstUncommitted < batch.m_nItemCount)
        CommitItems(m_bSort, batch.m_nFirstUncommitted);
    batch.Flush();
}

// Cuts an item into one piece per frame part and tile, each clipped to the destination area and
// pushed as an item of its own. It works in display units, local to the area; the placement is
// applied to each piece at the end.
void CDrawContext::SplitItem(const CSpriteInstance* pSource, const CDrawItem& item) {
    const SprSDK::CAnimSpriteData* pSprite = pSource ? pSource->m_pSprite : nullptr;
    const SprSDK::CSprFrame* pFrame = pSprite ? FrameOf(*pSprite, item.m_nFrame) : nullptr;
    if (pSprite && (!pFrame || pFrame->m_Parts.size() == 0))
        return;

    // 1. Frame size at display scale and the display factor.
    float W = 0.0f, H = 0.0f, f = 1.0f;
    size_t nParts = 1;
    if (pSprite) {
        W = static_cast<float>(ToDisplay(pFrame->m_Width, *pSprite));
        H = static_cast<float>(ToDisplay(pFrame->m_Height, *pSprite));
        f = DisplayFactor(*pSprite);
        nParts = pFrame->m_Parts.size();
    } else {
        TextureSize(item.m_pTexture.Get(), W, H);
    }
    if (W <= 0.0f || H <= 0.0f)
        return;

    // 2. The destination area.
    const float DW = item.m_fWidth >= 0.0f ? item.m_fWidth : W;
    const float DH = item.m_fWidth >= 0.0f ? item.m_fHeight : H;

    // 3. Placement: a local point p of the area lands at O + M p.
    const bool bFlipX = (item.m_nFlags & DRAW_FLIP_X) != 0;
    const bool bFlipY = (item.m_nFlags & DRAW_FLIP_Y) != 0;
    const float scx = item.m_fScaleX, scy = item.m_fScaleY;
    const float c = std::cos(item.m_fAngle), s = std::sin(item.m_fAngle);
    // The columns of M are the area's x and y axes after scaling and turning. A flip negates the
    // matching column, so the tile loop below can ignore mirroring until it places a piece.
    float m00 = scx * c, m01 = -scy * s, m10 = scx * s, m11 = scy * c;
    if (bFlipX) {
        m00 = -m00;
        m10 = -m10;
    }
    if (bFlipY) {
        m01 = -m01;
        m11 = -m11;
    }
    // The pivot is given in scaled units, while local points are not scaled. A zero scale gives 0
    // instead of a division by zero.
    const float qx = scx != 0.0f ? item.m_fPivotX / scx : 0.0f;
    const float qy = scy != 0.0f ? item.m_fPivotY / scy : 0.0f;
    float ax, ay;
    if (item.m_bCentred) {
        ax = bFlipX ? DW / 2.0f - qx : DW / 2.0f + qx;
        ay = bFlipY ? DH / 2.0f - qy : DH / 2.0f + qy;
    } else {
        ax = bFlipX ? DW - qx : qx;
        ay = bFlipY ? DH - qy : qy;
    }
    // Chooses O so that the pivot's local point (ax, ay) lands at the item's position plus its
    // pivot. With X 100, pivot 10, scale 2, no angle and an uncentred area 40 wide, O is 100.
    // Flipped, ax is 35 and O is 180, so the area still covers 100 to 180 but runs from right to
    // left.
    const float ox = item.m_fX + item.m_fPivotX - (m00 * ax + m01 * ay);
    const float oy = item.m_fY + item.m_fPivotY - (m10 * ax + m11 * ay);

    // 4. The source offset within the frame.
    float sxr = std::fmod(item.m_fSourceX, W);
    if (sxr < 0.0f)
        sxr += W;
    float syr = std::fmod(item.m_fSourceY, H);
    if (syr < 0.0f)
        syr += H;

    // 5. Tiles.
    int32_t fx, cx, fy, cy;
    if (item.m_nFlags & DRAW_REPEAT_X) {
        // With repetition the count covers the whole area plus one more tile when the offset is
        // not 0. W 64, DW 200 and an offset of 10 give 4 + 1 = 5 columns starting at -10; the last
        // one, at 246, is dropped in the loop.
        fx = static_cast<int32_t>(std::floor(-sxr / W));
        cx = static_cast<int32_t>(std::ceil(DW / W)) - fx;
    } else {
        // Without repetition, a source of -100 with W 64 and DW 200 gives fx -2 and 4 columns. sxr
        // is 28, so column 2 starts at 2 * 64 - 28 = 100, which is where the frame itself belongs,
        // and primaryColumn is 2.
        fx = static_cast<int32_t>(std::floor(item.m_fSourceX / W));
        cx = static_cast<int32_t>(std::ceil((DW + item.m_fSourceX) / W)) - fx;
    }
    if (item.m_nFlags & DRAW_REPEAT_Y) {
        fy = static_cast<int32_t>(std::floor(-syr / H));
        cy = static_cast<int32_t>(std::ceil(DH / H)) - fy;
    } else {
        fy = static_cast<int32_t>(std::floor(item.m_fSourceY / H));
        cy = static_cast<int32_t>(std::ceil((DH + item.m_fSourceY) / H)) - fy;
    }
    // A pathological area would make more pieces than the queue can ever hold.
    cx = std::clamp(cx, 0, CQuadBatch::kCapacity);
    cy = std::clamp(cy, 0, CQuadBatch::kCapacity);
    // These may lie outside the loop's range. Along an axis without repetition that means the
    // source offset has moved past the frame itself, and no tile counts as the primary one.
    const int32_t primaryColumn = -fx, primaryRow = -fy;

    // 6. Whether the other tiles are fills.
    const bool bTiled =
        item.m_fWidth >= 0.0f && (item.m_nFlags & (DRAW_FILL_OTHER_TILES | DRAW_REPEAT_X | DRAW_REPEAT_Y)) != 0;

    // 7-10. One piece per part and tile.
    for (size_t i = 0; i < nParts; ++i) {
        float px = 0.0f, py = 0.0f, pw = W, ph = H;
        if (pSprite) {
            const SprSDK::CSprFramePart& part = pFrame->m_Parts[i];
            // Part offsets and sizes are in stored pixels and have to match W and H, which are in
            // display units.
            px = static_cast<float>(part.m_OffsetX) * f;
            py = static_cast<float>(part.m_OffsetY) * f;
            pw = static_cast<float>(part.m_Right - part.m_Left) * f;
            ph = static_cast<float>(part.m_Bottom - part.m_Top) * f;
        }
        for (int32_t j = 0; j < cy; ++j) {
            for (int32_t k = 0; k < cx; ++k) {
                float x = static_cast<float>(k) * W - sxr + px;
                float y = static_cast<float>(j) * H - syr + py;
                if (!(x + pw >= 0.0f && y + ph >= 0.0f && x <= DW && y <= DH && pw != 0.0f && ph != 0.0f))
                    continue;
                // cl and ct are what the area's left and top edges cut off, so they must be taken
                // before x and y are clamped below. A tile 64 wide at -10 gives cl 10, width 54
                // and x 0.
                const float cl = x < 0.0f ? -x : 0.0f;
                const float ct = y < 0.0f ? -y : 0.0f;
                const float width = std::min(x + pw, DW) - std::max(x, 0.0f);
                const float height = std::min(y + ph, DH) - std::max(y, 0.0f);
                x = std::max(x, 0.0f);
                y = std::max(y, 0.0f);
                // The test above lets through pieces that only touch the area's edge; they have no
                // extent left and end here.
                if (width <= 0.0f || height <= 0.0f)
                    continue;
                const bool bPrimary = k == primaryColumn && j == primaryRow;
                if (!bPrimary && (item.m_nFlags & DRAW_FIRST_TILE_ONLY))
                    continue;

                // The copy keeps the item's flags, colour, scale and angle. Pieces go straight to
                // PushItem and not through FinishItem, so the tile flags they inherit do not split
                // them again.
                CDrawItem piece = item;
                piece.m_nPart = static_cast<int32_t>(i);
                // The pivot is already part of O, and leaving it set would move the piece a second
                // time.
                piece.m_fPivotX = piece.m_fPivotY = 0.0f;
                // Makes BuildQuad take the source window as a cut from the part itself, without
                // adding the part's offset, which x and y already contain.
                piece.m_bFrameWindow = false;
                piece.m_fSourceX = cl;
                piece.m_fSourceY = ct;
                piece.m_fWidth = width;
                piece.m_fHeight = height;
                float lx = x, ly = y;
                // The anchor has to match how BuildQuad reads X, Y: the middle for a centred
                // piece, the top left otherwise. Under a flip the local right edge lands on the
                // left, hence the added width.
                if (item.m_bCentred) {
                    lx += width / 2.0f;
                    ly += height / 2.0f;
                } else {
                    if (bFlipX)
                        lx += width;
                    if (bFlipY)
                        ly += height;
                }
                piece.m_fX = ox + m00 * lx + m01 * ly;
                piece.m_fY = oy + m10 * lx + m11 * ly;
                if (!bPrimary && bTiled && (item.m_nFlags & DRAW_FILL_OTHER_TILES)) {
                    piece.m_pFrameSource = &m_pGraphics->GetPlainInstance();
                    piece.m_pTexture = nullptr;
                    // A fill shows no picture, so its size moves into the scale: a width of 54 at
                    // scale 2 becomes 108. The size of -1 below then tells BuildQuad that no
                    // window is given.
                    piece.m_fScaleX = width * scx;
                    piece.m_fScaleY = height * scy;
                    piece.m_fWidth = piece.m_fHeight = -1.0f;
                    piece.m_fSourceX = piece.m_fSourceY = 0.0f;
                }
                // A full queue is drawn in the middle of the split here. The pieces still to come
                // are not affected, as they are made from the caller's copy and not from a queue
                // slot.
                PushItem() = piece;
            }
        }
    }
}

}  // namespace Engine::Graphics
