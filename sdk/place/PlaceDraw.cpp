#include "engine/core/Color.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "sdk/place/PlaceDrawSupport.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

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

CMatrix Scaling(float sx, float sy, float sz)
{
    CMatrix m;
    m.m[0][0] = sx;
    m.m[1][1] = sy;
    m.m[2][2] = sz;
    return m;
}

uint64_t WordAt(const void* pRecord, size_t nIndex)
{
    uint64_t nWord;
    std::memcpy(&nWord, static_cast<const unsigned char*>(pRecord) + nIndex * sizeof nWord, sizeof nWord);
    return nWord;
}

template <class T, size_t... I>
bool SameWords(const T& a, const T& b, std::index_sequence<I...>)
{
    return ((WordAt(&a, I) ^ WordAt(&b, I)) | ...) == 0;
}

// Whether two plain records hold the same bits, compared word by word in straight code: a call of memcmp, or a loop,
// costs more than the compare itself here.
template <class T>
bool SameBits(const T& a, const T& b)
{
    static_assert(sizeof(T) % sizeof(uint64_t) == 0, "a record compared by its bits has no tail");
    return SameWords(a, b, std::make_index_sequence<sizeof(T) / sizeof(uint64_t)>());
}


}  // namespace

void CPlaceSpriteInstance::WorkOutDrawState(const SDrawKey& key, SDrawState& state)
{
    // Compared by its bits, the key must have no padding, whose bytes nothing sets.
    static_assert(sizeof(SDrawKey) == 22 * 4);
    state.nColor = Engine::CColor::Pack(key.color);
    state.bOpaque = (key.nFlags & CPlaceObject::FLAG_OPAQUE) != 0 || key.nBlendMode == 4;
    const float fFrameWidth = static_cast<float>(key.nFrameWidth);
    const float fFrameHeight = static_cast<float>(key.nFrameHeight);
    // An empty frame has nothing to scale to.
    state.bSized = fFrameWidth > 0.0f && fFrameHeight > 0.0f;
    if (!state.bSized)
        return;
    CPlaceTransform t;
    t.position = {key.fPositionX, key.fPositionY, 0.0f};
    t.size = {key.fSizeX, key.fSizeY, 0.0f};
    t.scale = {key.fScaleX, key.fScaleY, 1.0f};
    t.pivot = {key.fPivotX, key.fPivotY, 0.0f};
    const Engine::Geometry::CRect rect = ObjectScreenRect(t);
    state.fRectWidth = rect.right - rect.left;
    state.fRectHeight = rect.bottom - rect.top;

    uint32_t nFlags = 0;
    state.fFactorX = state.fRectWidth / fFrameWidth;
    state.fFactorY = state.fRectHeight / fFrameHeight;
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
    nFlags |= BlendFlags((key.nFlags & CPlaceObject::FLAG_OPAQUE) ? 4 : key.nBlendMode);
    state.nFlags = nFlags;

    state.fSourceX = key.fOffsetX * fFrameWidth;
    state.fSourceY = key.fOffsetY * fFrameHeight;
    state.fSourceWidth = state.fRectWidth / state.fFactorX;
    state.fSourceHeight = state.fRectHeight / state.fFactorY;

    state.bPlainRotation = !key.bParented && key.fStretchW == 1.0f && std::fabs(key.fAxisZ - 1.0f) <= 0.0001f;
    state.fCentreX = (rect.left + rect.right) * 0.5f;
    state.fCentreY = (rect.top + rect.bottom) * 0.5f;
    state.fPivotX = t.position.x - state.fCentreX;
    state.fPivotY = t.position.y - state.fCentreY;
}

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
    const CPlaceTransform& t = object.GetTransform();
    SDrawKey key;
    key.fPositionX = t.position.x;
    key.fPositionY = t.position.y;
    key.fSizeX = t.size.x;
    key.fSizeY = t.size.y;
    key.fScaleX = t.scale.x;
    key.fScaleY = t.scale.y;
    key.fPivotX = t.pivot.x;
    key.fPivotY = t.pivot.y;
    key.fStretchW = t.stretch.w;
    key.fAxisZ = t.axis.z;
    key.color = object.GetColor();
    key.fTileX = object.m_fTileX;
    key.fTileY = object.m_fTileY;
    key.fOffsetX = object.m_fOffsetX;
    key.fOffsetY = object.m_fOffsetY;
    key.nBlendMode = object.m_nBlendMode;
    Engine::Graphics::SpriteFrameSize(-1, sprite, key.nFrameWidth, key.nFrameHeight);
    key.nFlags = object.GetFlags();
    key.nSpriteFlags = object.m_nSpriteFlags;
    key.bParented = object.GetTransformParent() != nullptr ? 1 : 0;
    key.nUnused = 0;
    if (!m_bDrawState || !SameBits(key, m_drawKey)) {
        m_drawKey = key;
        WorkOutDrawState(m_drawKey, m_drawState);
        m_bDrawState = true;
    }
    const SDrawState& state = m_drawState;

    uint32_t nColor = state.nColor;
    const int32_t nAlphaByte = static_cast<int32_t>(nColor >> 24);
    if (fAlpha != 1.0f || nAlphaByte < 255) {
        const int32_t nAlpha = std::clamp(static_cast<int32_t>(fAlpha * static_cast<float>(nAlphaByte) + 0.5f), 0, 255);
        nColor = (nColor & 0x00FFFFFFu) | (static_cast<uint32_t>(nAlpha) << 24);
    }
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
    CMatrix m = CMatrix::Multiply(object.GetParentMatrix(),
                                  Scaling(t.size.x, t.size.y, t.size.z != 0.0f ? t.size.z : 1.0f));
    CMatrix centring;
    centring.TranslateLocal({t.pivot.x - 0.5f, t.pivot.y - 0.5f, t.pivot.z - 0.5f});
    m = CMatrix::Multiply(m, centring);
    m = CMatrix::Multiply(m, Scaling(state.fFactorX / state.fRectWidth, state.fFactorY / state.fRectHeight, 1.0f));
    CMatrix23 matrix = To2D(m);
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
    SFlushOnExit flush{context};
    Draw(context, x, y, bForce, fAlpha);
}

void CPlaceFile::RenderObject(CPlaceObjectInstance& instance, CDrawContext& context, float x, float y, float fAlpha)
{
    CPlaceMatrixPass pass;
    RenderObjectInPass(instance, context, x, y, fAlpha);
}

void CPlaceFile::RenderObjectInPass(CPlaceObjectInstance& instance, CDrawContext& context, float x, float y,
                                    float fAlpha)
{
    CPlaceObject& object = instance.GetObject();
    if (IsHiddenInChain(object))
        return;
    switch (object.GetTypeId()) {
    case CPlaceObject::TYPE_SPRITE:
        instance.Draw(context, x, y, false, fAlpha);
        break;
    case CPlaceObject::TYPE_GROUP:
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

void CPlaceFile::RenderLayerTo(CDrawContext& context, CPlaceLayer& layer, float x, float y, float fAlpha)
{
    CPlaceMatrixPass pass;
    const bool bRemembered = context.m_bSort;
    const bool bChanged = layer.m_bBlend != bRemembered;
    if (bChanged) {
        CommitAndRender(context, bRemembered);
        context.m_bSort = layer.m_bBlend;
    }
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
