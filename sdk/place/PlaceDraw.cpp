/*
 * Draws a place's objects as quads through a draw context, one at a time, a layer at a time or the
 * whole place. Rendering walks the document's layers in order, goes down through groups and hands
 * each visible object to the drawing for its kind. Sprites keep a key of the inputs they were last
 * drawn with and the state worked out from it, and rebuild that state only when the key no longer
 * matches. The sort setting belongs to the shared context, so queued items must be committed
 * before a layer changes it.
 */
#include "engine/core/Color.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "sdk/place/PlaceDrawSupport.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <cmath>

namespace PlaceSDK {

using Engine::Geometry::CMatrix;
using Engine::Geometry::CMatrix23;
using Engine::Graphics::CDrawContext;

namespace {

// Commits what was queued since the last commit with the sort setting and draws the quad queue.
void CommitAndRender(CDrawContext& context, bool bSort)
{
    Engine::Graphics::CQuadBatch& batch = context.m_pGraphics->GetQuadBatch();
    context.CommitItems(bSort, batch.m_nFirstUncommitted);
    batch.Flush();
}

// Writes the diagonal only; the other elements are whatever a default-constructed matrix holds.
CMatrix Scaling(float sx, float sy, float sz)
{
    CMatrix m;
    m.m[0][0] = sx;
    m.m[1][1] = sy;
    m.m[2][2] = sz;
    return m;
}

// The bits of a value, so that a value that changes in any way (a sign of zero, a NaN's bits) is seen to change.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
uint32_t Bits(int32_t n) { return static_cast<uint32_t>(n); }

// Four words, compared four at a time.
using SWords = uint32_t __attribute__((vector_size(16)));

// Reads the 16-byte block numbered nBlock, counted from p. The copy through memcpy puts no
// alignment demand on p and breaks no aliasing rule.
SWords WordsAt(const void* p, size_t nBlock)
{
    SWords words;
    std::memcpy(&words, static_cast<const unsigned char*>(p) + nBlock * sizeof words, sizeof words);
    return words;
}

bool AnyBit(SWords words)
{
    uint64_t halves[2];
    std::memcpy(halves, &words, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// Which words of the transform's five blocks of 16 bytes the draw state depends on: the size's x and y, the
// position's x and y, the pivot's x and y, the scale's x and y, the stretch's w and the axis' z.
static_assert(sizeof(CPlaceTransform) == 5 * sizeof(SWords));
// The masks below rest on these offsets. Position starts at byte 12, so its x is word 3 of block
// 0, its y word 0 of block 1, and its z word 1 of block 1, which is masked out. Moving a field
// means working the masks out again.
static_assert(offsetof(CPlaceTransform, size) == 0 && offsetof(CPlaceTransform, position) == 12 &&
              offsetof(CPlaceTransform, pivot) == 24 && offsetof(CPlaceTransform, scale) == 36 &&
              offsetof(CPlaceTransform, stretch) == 48 && offsetof(CPlaceTransform, axis) == 68);
constexpr uint32_t kAll = ~0u;
// The angle is in none of the masks, because drawing takes it from the live transform; a sprite
// that only spins keeps its state.
constexpr SWords kTransformMask0 = {kAll, kAll, 0, kAll};
constexpr SWords kTransformMask1 = {kAll, 0, kAll, kAll};
constexpr SWords kTransformMask2 = {0, kAll, kAll, 0};
constexpr SWords kTransformMask3 = {kAll, 0, 0, 0};
constexpr SWords kTransformMask4 = {0, 0, 0, kAll};

// The bits of the transform that the draw state depends on and that differ between the two.
SWords TransformChange(const CPlaceTransform& kept, const CPlaceTransform& now)
{
    // XOR leaves a bit set wherever the two differ. Unlike a float comparison, it finds an
    // unchanged NaN equal to itself, so such a value doesn't force a rebuild at each draw.
    return ((WordsAt(&kept, 0) ^ WordsAt(&now, 0)) & kTransformMask0) |
           ((WordsAt(&kept, 1) ^ WordsAt(&now, 1)) & kTransformMask1) |
           ((WordsAt(&kept, 2) ^ WordsAt(&now, 2)) & kTransformMask2) |
           ((WordsAt(&kept, 3) ^ WordsAt(&now, 3)) & kTransformMask3) |
           ((WordsAt(&kept, 4) ^ WordsAt(&now, 4)) & kTransformMask4);
}

// The display size of the instance's current frame, as SpriteFrameSize(-1, ...) gives it, without its calls for a
// sprite's frame.
void CurrentFrameSize(const Engine::Graphics::CSpriteInstance& sprite, int32_t& nWidth, int32_t& nHeight)
{
    if (sprite.m_pSprite == nullptr) {
        Engine::Graphics::SpriteFrameSize(-1, sprite, nWidth, nHeight);
        return;
    }
    // A negative frame number counts as frame 0.
    const int32_t nFrame = sprite.m_Item.m_nFrame < 0 ? 0 : sprite.m_Item.m_nFrame;
    Engine::Graphics::SprFile::CAnimSprite::GetFrameSize(*sprite.m_pSprite, nFrame, nWidth, nHeight);
}

}  // namespace

// Works from the key alone. Any further input has to join both the key and the comparison in Draw,
// or the kept state goes stale unnoticed. For an empty frame only the colour, bOpaque and bSized
// are set, so callers must test bSized before they use the rest.
void CPlaceSpriteInstance::WorkOutDrawState(const SDrawKey& key, SDrawState& state)
{
    state.nColor = Engine::CColor::Pack(key.color);
    state.bOpaque = (key.nFlags & CPlaceObject::FLAG_OPAQUE) != 0 || key.nBlendMode == 4;
    const float fFrameWidth = static_cast<float>(key.nFrameWidth);
    const float fFrameHeight = static_cast<float>(key.nFrameHeight);
    // An empty frame has nothing to scale to.
    state.bSized = fFrameWidth > 0.0f && fFrameHeight > 0.0f;
    // Leaving here also keeps the divisions by the frame size below from dividing by zero.
    if (!state.bSized)
        return;
    const CPlaceTransform& kept = key.transform;
    // Takes over just x and y values that the change masks watch. The rectangle therefore can't
    // depend on a z or an angle whose change would go unseen.
    CPlaceTransform t;
    t.position = {kept.position.x, kept.position.y, 0.0f};
    t.size = {kept.size.x, kept.size.y, 0.0f};
    t.scale = {kept.scale.x, kept.scale.y, 1.0f};
    t.pivot = {kept.pivot.x, kept.pivot.y, 0.0f};
    const Engine::Geometry::CRect rect = ObjectScreenRect(t);
    state.fRectWidth = rect.right - rect.left;
    state.fRectHeight = rect.bottom - rect.top;

    uint32_t nFlags = 0;
    // Untiled, the frame is stretched over the rectangle: a frame 100 wide in a rectangle 200 wide
    // gives factor 2 and, below, a source width of 200 / 2 = 100, the whole frame.
    state.fFactorX = state.fRectWidth / fFrameWidth;
    state.fFactorY = state.fRectHeight / fFrameHeight;
    // Tiled, the factor no longer depends on the rectangle. With fTileX 4 it is 0.25, so a
    // rectangle 200 wide takes a source width of 800, eight times a frame of 100.
    if (key.nSpriteFlags & CPlaceSpriteObject::SPRITE_TILE_X) {
        nFlags |= 0x800;
        state.fFactorX = 1.0f / key.fTileX;
    }
    if (key.nSpriteFlags & CPlaceSpriteObject::SPRITE_TILE_Y) {
        nFlags |= 0x1000;
        state.fFactorY = 1.0f / key.fTileY;
    }
    if (key.nFlags & CPlaceObject::FLAG_FLIP_X)
        nFlags |= 1;
    if (key.nFlags & CPlaceObject::FLAG_FLIP_Y)
        nFlags |= 2;
    if (key.nSpriteFlags & CPlaceSpriteObject::SPRITE_GRAPHICS_DIRTY)
        nFlags |= 4;
    // The opaque flag overrides the object's own blend mode with mode 4, the same mode that sets
    // bOpaque above.
    nFlags |= BlendFlags((key.nFlags & CPlaceObject::FLAG_OPAQUE) ? 4 : key.nBlendMode);
    state.nFlags = nFlags;

    // Offsets are fractions of the frame: 0.25 on a frame 200 wide starts the source at 50.
    state.fSourceX = key.fOffsetX * fFrameWidth;
    state.fSourceY = key.fOffsetY * fFrameHeight;
    state.fSourceWidth = state.fRectWidth / state.fFactorX;
    state.fSourceHeight = state.fRectHeight / state.fFactorY;

    // True when a single angle in the screen plane describes the rotation. An object with a
    // parent, or with an axis whose z is -1, takes the matrix path instead.
    state.bPlainRotation = !key.bParented && kept.stretch.w == 1.0f && std::fabs(kept.axis.z - 1.0f) <= 0.0001f;
    state.fCentreX = (rect.left + rect.right) * 0.5f;
    state.fCentreY = (rect.top + rect.bottom) * 0.5f;
    // The pivot is kept relative to the rectangle's centre: for a rectangle from 100 to 300 and a
    // position of 150 it is 150 - 200 = -50.
    state.fPivotX = t.position.x - state.fCentreX;
    state.fPivotY = t.position.y - state.fCentreY;
}

// The offset x, y and fAlpha are applied on top of the kept state and are not in its key, so
// scrolling or fading a place rebuilds nothing. bForce skips the hidden test, for callers that
// have already made it.
void CPlaceSpriteInstance::Draw(CDrawContext& context, float x, float y, bool bForce, float fAlpha)
{
    if (!m_pSpriteInstance)
        return;
    // The place file makes sprite handles for sprite objects only.
    const auto& object = static_cast<const CPlaceSpriteObject&>(GetObject());
    if (!bForce && IsHiddenInChain(object))
        return;
    const Engine::Graphics::CSpriteInstance& sprite = *m_pSpriteInstance;

    // Most objects stand still from one frame to the next: what they draw is worked out again only when something
    // it depends on changed.
    // The key is compared with the fields where they stand, 16 bytes at a time: a copy written field by field and
    // compared in words would wait for its stores at every draw.
    const CPlaceTransform& t = object.GetTransform();
    // Asked for at each draw, since a change of frame can change the size, and the size is part of
    // the key.
    int32_t nFrameWidth = 0;
    int32_t nFrameHeight = 0;
    CurrentFrameSize(sprite, nFrameWidth, nFrameHeight);
    const Engine::CColor& color = object.GetColor();
    const uint8_t bParented = object.GetTransformParent() != nullptr ? 1 : 0;
    const SDrawKey& kept = m_drawKey;
    // The last word of sizes is built with shifts but compared with bytes in memory; the two agree
    // only when the lowest byte comes first.
    static_assert(std::endian::native == std::endian::little);
    static_assert(offsetof(SDrawKey, color) == 5 * sizeof(SWords) &&
                  offsetof(SDrawKey, fTileX) == 6 * sizeof(SWords) &&
                  offsetof(SDrawKey, nBlendMode) == 7 * sizeof(SWords) && sizeof(SDrawKey) == 8 * sizeof(SWords));
    // The order in these two vectors must match the order of the fields in SDrawKey.
    const SWords tiling = {Bits(object.m_fTileX), Bits(object.m_fTileY), Bits(object.m_fOffsetX),
                           Bits(object.m_fOffsetY)};
    // Flags 0x05, sprite flags 0x02 and a parent pack to 0x00010205. The top byte stays 0 and is
    // matched by nUnused.
    const SWords sizes = {Bits(object.m_nBlendMode), Bits(nFrameWidth), Bits(nFrameHeight),
                          static_cast<uint32_t>(object.GetFlags()) |
                              static_cast<uint32_t>(object.m_nSpriteFlags) << 8 | static_cast<uint32_t>(bParented) << 16};
    const SWords changed = TransformChange(kept.transform, t) | (WordsAt(&kept, 5) ^ WordsAt(&color, 0)) |
                           (WordsAt(&kept, 6) ^ tiling) | (WordsAt(&kept, 7) ^ sizes);
    // Before the first build the key holds nothing to compare with, so m_bDrawState decides alone.
    if (!m_bDrawState || AnyBit(changed)) {
        SDrawKey& key = m_drawKey;
        // Copied whole, but the unmasked parts, such as the angle, may grow old here without a
        // rebuild. Read those from the live transform.
        key.transform = t;
        key.color = color;
        key.fTileX = object.m_fTileX;
        key.fTileY = object.m_fTileY;
        key.fOffsetX = object.m_fOffsetX;
        key.fOffsetY = object.m_fOffsetY;
        key.nBlendMode = object.m_nBlendMode;
        key.nFrameWidth = nFrameWidth;
        key.nFrameHeight = nFrameHeight;
        key.nFlags = object.GetFlags();
        key.nSpriteFlags = object.m_nSpriteFlags;
        key.bParented = bParented;
        // Must be 0: any other value would differ from the packed word and rebuild the state at
        // every draw.
        key.nUnused = 0;
        WorkOutDrawState(m_drawKey, m_drawState);
        m_bDrawState = true;
    }
    const SDrawState& state = m_drawState;

    uint32_t nColor = state.nColor;
    const int32_t nAlphaByte = static_cast<int32_t>(nColor >> 24);
    if (fAlpha != 1.0f || nAlphaByte < 255) {
        // Rounds to the nearest byte: 255 at fAlpha 0.5 gives 128. The clamp keeps an fAlpha above
        // 1 or below 0 from spilling into other bits.
        const int32_t nAlpha = std::clamp(static_cast<int32_t>(fAlpha * static_cast<float>(nAlphaByte) + 0.5f), 0, 255);
        nColor = (nColor & 0x00FFFFFFu) | (static_cast<uint32_t>(nAlpha) << 24);
    }
    // With alpha 0 a sprite is dropped unless it is opaque.
    if ((nColor >> 24) == 0 && !state.bOpaque)
        return;
    if (!state.bSized)
        return;

    if (state.bPlainRotation) {
        Engine::Graphics::DrawSpriteEx(context, sprite, {state.fCentreX + x, state.fCentreY + y}, t.angle,
                                       state.fFactorX, state.fFactorY, {state.fPivotX, state.fPivotY}, state.fSourceX,
                                       state.fSourceY, state.fSourceWidth, state.fSourceHeight, nColor, state.nFlags);
        return;
    }
    // The key records only whether there is a parent, not where it is, so the matrix is fetched
    // anew at each draw. A size z of 0 becomes 1 to keep the matrix from collapsing along z.
    CMatrix m = CMatrix::Multiply(object.GetParentMatrix(),
                                  Scaling(t.size.x, t.size.y, t.size.z != 0.0f ? t.size.z : 1.0f));
    CMatrix centring;
    centring.TranslateLocal({t.pivot.x - 0.5f, t.pivot.y - 0.5f, t.pivot.z - 0.5f});
    m = CMatrix::Multiply(m, centring);
    // Source width times this scale is 1, as the source width is the rectangle's width over the
    // factor. The source area thus fills a unit square, which the size scaling above brings to
    // full size; this holds for tiled sprites too.
    m = CMatrix::Multiply(m, Scaling(state.fFactorX / state.fRectWidth, state.fFactorY / state.fRectHeight, 1.0f));
    CMatrix23 matrix = To2D(m);
    // Added after the matrix is finished, so the offset is neither scaled nor rotated.
    matrix.tx += x;
    matrix.ty += y;
    Engine::Graphics::DrawSpriteMatrix(context, sprite, matrix, state.fSourceX, state.fSourceY, state.fSourceWidth,
                                       state.fSourceHeight, nColor, state.nFlags);
}

void CPlaceSpriteInstance::DrawAlone(float x, float y, bool bForce, float fAlpha)
{
    CPlaceFile* pFile = GetPlaceFile();
    if (!pFile || !pFile->GetGraphics())
        return;
    CDrawContext context(pFile->GetGraphics());
    // Declared after the context, so it is destroyed first, while the context still exists.
    SFlushOnExit flush{context};
    Draw(context, x, y, bForce, fAlpha);
}

void CPlaceFile::RenderObject(CPlaceObjectInstance& instance, CDrawContext& context, float x, float y, float fAlpha)
{
    CPlaceMatrixPass pass;
    RenderObjectInPass(instance, context, x, y, fAlpha);
}

// Expects the caller to hold a CPlaceMatrixPass, which then spans the whole recursion through
// nested groups.
void CPlaceFile::RenderObjectInPass(CPlaceObjectInstance& instance, CDrawContext& context, float x, float y,
                                    float fAlpha)
{
    CPlaceObject& object = instance.GetObject();
    if (IsHiddenInChain(object))
        return;
    switch (object.GetTypeId()) {
    case CPlaceObject::TYPE_SPRITE:
        // Forced: the hidden flags were looked at just above.
        instance.Draw(context, x, y, true, fAlpha);
        break;
    case CPlaceObject::TYPE_GROUP:
        // Children get the same offset and alpha as the group. A child without an instance is
        // skipped, and if it is a group, its own children go with it.
        for (CPlaceObject* pChild : static_cast<CPlaceGroupObject&>(object).GetChildren()) {
            if (pChild->GetInstance())
                RenderObjectInPass(*pChild->GetInstance(), context, x, y, fAlpha);
        }
        break;
    case CPlaceObject::TYPE_EMITTER:
        if (auto* pEmitter = dynamic_cast<CPlaceEmitterInstance*>(&instance))
            DrawEmitter(*pEmitter, x, y, fAlpha, &context);
        break;
    case CPlaceObject::TYPE_MESH:
        if (auto* pMesh = dynamic_cast<CPlaceMeshInstance*>(&instance))
            DrawMesh(*pMesh, nullptr, x, y, false, fAlpha, &context);
        break;
    default:
        break;
    }
}

// Leaves nothing of the layer uncommitted and puts the context's sort setting back, so layers with
// different settings can share one context.
void CPlaceFile::RenderLayerTo(CDrawContext& context, CPlaceLayer& layer, float x, float y, float fAlpha)
{
    CPlaceMatrixPass pass;
    const bool bRemembered = context.m_bSort;
    const bool bChanged = layer.m_bBlend != bRemembered;
    if (bChanged) {
        // What is already queued belongs to the old setting. Without this commit, it would be
        // committed with the new layer's setting.
        CommitAndRender(context, bRemembered);
        context.m_bSort = layer.m_bBlend;
    }
    // Restores the setting on every way out, an exception included. On the normal way it runs
    // after the closing commit, which still needs the layer's own setting.
    struct SRestore {
        CDrawContext& context;
        bool bChanged;
        bool bRemembered;
        ~SRestore()
        {
            if (bChanged)
                context.m_bSort = bRemembered;
        }
    } restore{context, bChanged, bRemembered};
    for (CPlaceObject* pObject : layer.GetObjects()) {
        if (pObject->GetInstance())
            RenderObjectInPass(*pObject->GetInstance(), context, x, y, fAlpha);
    }
    CommitAndRender(context, context.m_bSort);
}

void CPlaceFile::Render(float x, float y, float fAlpha)
{
    CPlaceMatrixPass pass;
    CDrawContext context(m_pGraphics);
    SFlushOnExit flush{context};
    for (int32_t i = 0; i < m_document.GetLayerCount(); ++i)
        RenderLayerTo(context, *m_document.GetLayer(i), x, y, fAlpha);
    CommitAndRender(context, context.m_bSort);
}

void CPlaceFile::RenderLayer(CPlaceLayer& layer, float x, float y, float fAlpha)
{
    CDrawContext context(m_pGraphics);
    SFlushOnExit flush{context};
    RenderLayerTo(context, layer, x, y, fAlpha);
    CommitAndRender(context, context.m_bSort);
}

// Draws in the document's order, whatever the order of the list: with layers A, B, C and the list
// C, A, it draws A and then C. A layer listed twice is drawn once, and one that isn't in the
// document is ignored.
void CPlaceFile::RenderLayers(CDrawContext& context, const std::vector<CPlaceLayer*>& layers, float x, float y,
                              float fAlpha)
{
    CPlaceMatrixPass pass;
    for (int32_t i = 0; i < m_document.GetLayerCount(); ++i) {
        CPlaceLayer* pLayer = m_document.GetLayer(i);
        if (std::find(layers.begin(), layers.end(), pLayer) == layers.end())
            continue;
        RenderLayerTo(context, *pLayer, x, y, fAlpha);
        CommitAndRender(context, context.m_bSort);
    }
}

}  // namespace PlaceSDK
