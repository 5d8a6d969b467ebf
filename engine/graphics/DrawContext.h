#pragma once
// All 2D drawing goes through a draw context: a caller pushes one draw item per sprite frame it wants on screen, and
// the items wait in the renderer's quad batch until a flush commits them (context offset and clip applied, textures
// resolved, sorted by texture, grouped by state, turned into quads) and draws every group with one call.

#include "engine/core/Matrix23.h"
#include "engine/core/Point.h"
#include "engine/core/Referenced.h"
#include "engine/graphics/TextureManager.h"

#include <cstdint>

namespace Engine::Graphics {

class CGraphics;
class CSpriteInstance;
struct CQuadVertex;

// Flag bits of a draw item.
enum EDrawFlag : uint32_t {
    DRAW_FLIP_X = 0x1,
    DRAW_FLIP_Y = 0x2,
    DRAW_FILTER = 0x4,
    // With a destination larger than the frame: only the first tile shows the sprite, the others are dropped.
    DRAW_FIRST_TILE_ONLY = 0x8,
    // With a destination larger than the frame: the other tiles are filled with the item's colour, untextured.
    DRAW_FILL_OTHER_TILES = 0x10,
    DRAW_BLEND_ALPHA = 0x40,
    DRAW_BLEND_ADD = 0x80,
    DRAW_BLEND_PREMULTIPLIED = 0x100,
    DRAW_BLEND_ADD_ALPHA = 0x200,
    DRAW_OPAQUE = 0x400,
    DRAW_REPEAT_X = 0x800,
    DRAW_REPEAT_Y = 0x1000,
    DRAW_MATRIX = 0x80000000u,
    DRAW_BLEND_MASK = 0x7C0,
    // The state that separates batches: the filter bit and the blend bits.
    DRAW_KEY_MASK = 0x7C4,
};

// One queued draw command.
class CDrawItem {
public:
    CDrawItem();

    // Orders by texture identity (an empty or dead reference first), then by the state key.
    static bool Less(const CDrawItem& a, const CDrawItem& b);
    // The texture object as the queue compares it: null for an empty reference or one nobody holds.
    const CTexture* TextureIdentity() const;
    // Writes the item's quad into four vertices; false when the item shows nothing.
    bool BuildQuad(CQuadVertex* pVertices, const CGraphics& graphics) const;

    // Gives the animated sprite, the sprite file and the renderer; not counted.
    CSpriteInstance* m_pFrameSource = nullptr;
    // The page texture: taken from the frame part at commit for sprite items, set by the caller otherwise.
    CRefPtr<CTexture> m_pTexture;
    uint8_t m_nReserved = 0;
    // Negative values mean 0.
    int32_t m_nFrame = 0;
    int32_t m_nPart = -1;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    // The source window: top-left and size in display units of the frame; a negative size means the frame's own.
    float m_fSourceX = 0.0f;
    float m_fSourceY = 0.0f;
    float m_fWidth = -1.0f;
    float m_fHeight = -1.0f;
    // Radians, clockwise on screen.
    float m_fAngle = 0.0f;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    // The rotation centre's offset from the position.
    float m_fPivotX = 0.0f;
    float m_fPivotY = 0.0f;
    // Added to every vertex before the view transform; the context offset accumulates here.
    float m_fTranslateX = 0.0f;
    float m_fTranslateY = 0.0f;
    // Places the quad while DRAW_MATRIX is set.
    Geometry::CMatrix23 m_Matrix;
    bool m_bClip = false;
    // The source window is given in frame coordinates and each part sits at its offset in the frame.
    bool m_bFrameWindow = true;
    float m_fClipX = 0.0f;
    float m_fClipY = 0.0f;
    float m_fClipWidth = -1.0f;
    float m_fClipHeight = -1.0f;
    uint32_t m_nFlags = 0;
    // The position is the frame's centre instead of its top-left corner.
    bool m_bCentred = false;
    // Red in bits 0-7 ... alpha in bits 24-31.
    uint32_t m_nColor = 0xFFFFFFFF;
};

class CDrawContext {
public:
    // A default context: no offset, no clip, sorting on.
    explicit CDrawContext(CGraphics* pGraphics) : m_pGraphics(pGraphics) {}

    // Makes room and appends an item slot that is neither initialised nor finished.
    CDrawItem& PushItem();
    // Finishes the last appended item: filter and blend defaults, and splitting into parts and tiles.
    void FinishItem();
    // Commits the queued items from nFirst to the end into quads and batch records.
    void CommitItems(bool bSort, int32_t nFirst);
    // The item's page texture and whether it needs blending at all.
    void ResolveItemTexture(CDrawItem& item) const;
    // Commits what was pushed since the last commit and draws the batch.
    void Flush();
    // Appends the items that replace one item whose frame has several parts or whose area is tiled.
    void SplitItem(const CSpriteInstance* pSource, const CDrawItem& item);
    // Appends a copy of the instance's item (its own frame source) and returns it for the variant to fill in.
    CDrawItem& BeginPush(const CSpriteInstance& instance);

    CGraphics* m_pGraphics;
    float m_fOffsetX = 0.0f;
    float m_fOffsetY = 0.0f;
    float m_fClipX = 0.0f;
    float m_fClipY = 0.0f;
    float m_fClipWidth = -1.0f;
    float m_fClipHeight = -1.0f;
    bool m_bClip = false;
    bool m_bSort = true;
};

// Push variants: each starts from the instance's own item and sets the fields it names; "flags" replaces the
// instance's flags, variants without it keep them or force the value their comment gives.
using Geometry::CPoint;
using Geometry::CVector2;

void DrawSprite(CDrawContext& c, const CSpriteInstance& s, float x, float y, uint32_t colour, uint32_t flags);
// Flags 0x4.
void DrawSpriteCentered(CDrawContext& c, const CSpriteInstance& s, float x, float y, uint32_t colour);
void DrawSpriteScaled(CDrawContext& c, const CSpriteInstance& s, float x, float y, float sx, float sy,
                      uint32_t colour);
void DrawSpriteScaled(CDrawContext& c, const CSpriteInstance& s, float x, float y, float sx, float sy,
                      uint32_t colour, uint32_t flags);
// Flags 0x4.
void DrawSpriteScaled(CDrawContext& c, const CSpriteInstance& s, float x, float y, int32_t sx, int32_t sy,
                      uint32_t colour);
void DrawSprite(CDrawContext& c, const CSpriteInstance& s, CVector2 position, uint32_t flags);
// Flags 0x4.
void DrawSpriteColored(CDrawContext& c, const CSpriteInstance& s, CVector2 position, uint32_t colour);
// Flags 0x4; destination 1 x height.
void DrawSpriteWindow(CDrawContext& c, const CSpriteInstance& s, CVector2 position, int32_t sourceX,
                      int32_t sourceY, int32_t height, uint32_t colour);
void DrawSpriteCentered(CDrawContext& c, const CSpriteInstance& s, CVector2 position, uint32_t colour,
                        uint32_t flags);
void DrawSpriteScaledCentered(CDrawContext& c, const CSpriteInstance& s, CVector2 position, float sx, float sy,
                              uint32_t colour, uint32_t flags);
void DrawSpriteScaled(CDrawContext& c, const CSpriteInstance& s, CVector2 position, CVector2 scale,
                      uint32_t flags);
// Colour 0xFF000000, flags 0x4.
void DrawSpriteScaled(CDrawContext& c, const CSpriteInstance& s, CVector2 position, CVector2 scale);
// Flags 0x4.
void DrawSpriteScaledCentered(CDrawContext& c, const CSpriteInstance& s, CVector2 position, CVector2 scale,
                              uint32_t colour);
void DrawSpriteRotated(CDrawContext& c, const CSpriteInstance& s, CVector2 position, float angle,
                       uint32_t colour, uint32_t flags);
// Flags 0x44; source (0, 0), destination width x height.
void DrawSpriteRotated(CDrawContext& c, const CSpriteInstance& s, CVector2 position, float angle, int32_t width,
                       int32_t height, uint32_t colour);
// Flags 0x4.
void DrawSpriteRotated(CDrawContext& c, const CSpriteInstance& s, CVector2 position, float angle, float sx,
                       float sy);
void DrawSpriteRotated(CDrawContext& c, const CSpriteInstance& s, CVector2 position, float angle, float sx,
                       float sy, uint32_t colour, uint32_t flags);
void DrawSpriteRotated(CDrawContext& c, const CSpriteInstance& s, CVector2 position, float angle,
                       CVector2 scale, uint32_t colour, uint32_t flags);
void DrawSpriteEx(CDrawContext& c, const CSpriteInstance& s, CVector2 position, float angle, float sx, float sy,
                  CVector2 pivot, float sourceX, float sourceY, float width, float height, uint32_t colour,
                  uint32_t flags);
void DrawSpritePivot(CDrawContext& c, const CSpriteInstance& s, CVector2 position, float angle, CVector2 scale,
                     CVector2 pivot, uint32_t colour, uint32_t flags);
void DrawSpriteAt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, uint32_t flags);
// Flags kept.
void DrawSpriteAtColored(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, uint32_t colour);
void DrawSpriteInt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, uint32_t colour, uint32_t flags);
// y 0, source (sourceX, 0).
void DrawSpriteWindow(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t sourceX, int32_t width,
                      int32_t height, uint32_t flags);
// Source (0, 0).
void DrawSpriteWindow(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint32_t colour, uint32_t flags);
// Flags kept.
void DrawSpriteCenteredAt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, uint32_t colour);
void DrawSpriteCenteredAt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, uint32_t colour,
                          uint32_t flags);
// Flags 0x4.
void DrawSpriteScaledAt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, float sx, float sy);
void DrawSpriteScaledAt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, float sx, float sy,
                        uint32_t colour, uint32_t flags);
// Flags kept.
void DrawSpriteScaledCenteredAt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, float sx, float sy);
// Flags 0x404.
void DrawSpriteScaledCenteredAt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, float sx, float sy,
                                uint32_t colour);
void DrawSpriteScaledAt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, CVector2 scale,
                        uint32_t flags);
// At the origin; flags kept.
void DrawSpriteScaledAt(CDrawContext& c, const CSpriteInstance& s, CVector2 scale, uint32_t colour);
void DrawSpriteScaledInt(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, int32_t sx, int32_t sy,
                         uint32_t flags);
// Flags kept.
void DrawSpriteScaledIntColored(CDrawContext& c, const CSpriteInstance& s, int32_t x, int32_t y, int32_t sx,
                                int32_t sy, uint32_t colour);
// At the origin; flags 0x40.
void DrawSpriteScaledInt(CDrawContext& c, const CSpriteInstance& s, int32_t sx, int32_t sy, uint32_t colour);
// At the origin; flags 0x44.
void DrawSpriteScaledInt(CDrawContext& c, const CSpriteInstance& s, CPoint scale, uint32_t colour);
// Flags kept.
void DrawSpriteAt(CDrawContext& c, const CSpriteInstance& s, CPoint position);
// Flags 0x4.
void DrawSpriteAtFiltered(CDrawContext& c, const CSpriteInstance& s, CPoint position);
void DrawSpriteAt(CDrawContext& c, const CSpriteInstance& s, CPoint position, uint32_t colour, uint32_t flags);
// Source (0, 0).
void DrawSpriteWindowAt(CDrawContext& c, const CSpriteInstance& s, CPoint position, int32_t width, int32_t height,
                        uint32_t colour, uint32_t flags);
// Flags 0x4.
void DrawSpriteCenteredAt(CDrawContext& c, const CSpriteInstance& s, CPoint position);
void DrawSpriteCenteredAt(CDrawContext& c, const CSpriteInstance& s, CPoint position, uint32_t colour,
                          uint32_t flags);
void DrawSpriteScaledAt(CDrawContext& c, const CSpriteInstance& s, CPoint position, float sx, float sy,
                        uint32_t colour, uint32_t flags);
// Flags 0x44; source (0, 0).
void DrawSpriteScaledWindowAt(CDrawContext& c, const CSpriteInstance& s, CPoint position, float sx, float sy,
                              int32_t width, int32_t height, uint32_t colour);
// Flags 0x4.
void DrawSpriteScaledCenteredAt(CDrawContext& c, const CSpriteInstance& s, CPoint position, float sx, float sy,
                                uint32_t colour);
void DrawSpriteScaledCenteredAt(CDrawContext& c, const CSpriteInstance& s, CPoint position, CVector2 scale,
                                uint32_t colour, uint32_t flags);
// Flags 0x4.
void DrawSpriteRotatedAt(CDrawContext& c, const CSpriteInstance& s, CPoint position, float angle);
// Flags 0x44.
void DrawSpriteRotatedAt(CDrawContext& c, const CSpriteInstance& s, CPoint position, float angle, float sx, float sy,
                         uint32_t colour);
void DrawSpriteRotatedAt(CDrawContext& c, const CSpriteInstance& s, CPoint position, float angle, CVector2 scale,
                         uint32_t colour, uint32_t flags);
void DrawSpriteMatrix(CDrawContext& c, const CSpriteInstance& s, const Geometry::CMatrix23& matrix, uint32_t colour,
                      uint32_t flags);
void DrawSpriteMatrix(CDrawContext& c, const CSpriteInstance& s, const Geometry::CMatrix23& matrix, float sourceX,
                      float sourceY, float width, float height, uint32_t colour, uint32_t flags);

// Immediate forms: a default context on the instance's renderer, one push, then commit and flush at once.
void DrawSpriteImmediate(const CSpriteInstance& s, float x, float y, uint32_t colour);
void DrawSpriteCenteredImmediate(const CSpriteInstance& s, float x, float y, uint32_t colour);
void DrawSpriteScaledImmediate(const CSpriteInstance& s, float x, float y, float sx, float sy, uint32_t colour);
void DrawSpriteScaledImmediate(const CSpriteInstance& s, float x, float y, float sx, float sy, uint32_t colour,
                               uint32_t flags);
void DrawSpriteScaledImmediate(const CSpriteInstance& s, float x, float y, int32_t sx, int32_t sy, uint32_t colour);
void DrawSpriteCenteredImmediate(const CSpriteInstance& s, CVector2 position, uint32_t colour);
void DrawSpriteScaledCenteredImmediate(const CSpriteInstance& s, CVector2 position, float sx, float sy,
                                       uint32_t colour);
void DrawSpriteIntImmediate(const CSpriteInstance& s, int32_t x, uint32_t colour);
void DrawSpriteCenteredAtImmediate(const CSpriteInstance& s, int32_t x, int32_t y, uint32_t colour);
void DrawSpriteScaledAtImmediate(const CSpriteInstance& s, int32_t x, int32_t y, float sx, float sy, uint32_t colour,
                                 uint32_t flags);
// The (x, y, sx, sy, flags) push at the origin.
void DrawSpriteScaledIntImmediate(const CSpriteInstance& s, int32_t sx, int32_t sy, uint32_t flags);
// The (sx, sy, colour) push.
void DrawSpriteScaledIntColoredImmediate(const CSpriteInstance& s, int32_t sx, int32_t sy, uint32_t colour);
void DrawSpriteScaledIntImmediate(const CSpriteInstance& s, CPoint scale, uint32_t colour);
void DrawSpriteAtImmediate(const CSpriteInstance& s, CPoint position, uint32_t colour, uint32_t flags);
void DrawSpriteWindowAtImmediate(const CSpriteInstance& s, CPoint position, int32_t width, int32_t height,
                                 uint32_t colour);
void DrawSpriteCenteredAtImmediate(const CSpriteInstance& s, CPoint position, uint32_t colour);
void DrawSpriteMatrixImmediate(const CSpriteInstance& s, const Geometry::CMatrix23& matrix, uint32_t colour,
                               uint32_t flags);

}  // namespace Engine::Graphics
