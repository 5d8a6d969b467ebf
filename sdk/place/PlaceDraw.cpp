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

namespace PlaceSDK {

using Engine::Geometry::CMatrix;
using Engine::Geometry::CMatrix23;
using Engine::Geometry::CVector2;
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

}  // namespace

void CPlaceSpriteInstance::Draw(CDrawContext& context, float x, float y, bool bForce, float fAlpha)
{
    const auto* pObject = Engine::DynamicCast<CPlaceSpriteObject>(&GetObject());
    if (!pObject || !m_pSpriteInstance)
        return;
    if (!bForce && IsHiddenInChain(*pObject))
        return;
    uint32_t nColor = Engine::CColor::Pack(pObject->GetColor());
    const int32_t nAlphaByte = static_cast<int32_t>(nColor >> 24);
    if (fAlpha != 1.0f || nAlphaByte < 255) {
        const int32_t nAlpha = std::clamp(static_cast<int32_t>(fAlpha * static_cast<float>(nAlphaByte) + 0.5f), 0, 255);
        nColor = (nColor & 0x00FFFFFFu) | (static_cast<uint32_t>(nAlpha) << 24);
    }
    const bool bOpaque = pObject->HasFlag(CPlaceObject::FLAG_OPAQUE) || pObject->m_nBlendMode == 4;
    if ((nColor >> 24) == 0 && !bOpaque)
        return;

    const Engine::Graphics::CSpriteInstance& sprite = *m_pSpriteInstance;
    const float fFrameWidth = static_cast<float>(Engine::Graphics::SpriteFrameWidth(-1, sprite));
    const float fFrameHeight = static_cast<float>(Engine::Graphics::SpriteFrameHeight(-1, sprite));
    // An empty frame has nothing to scale to.
    if (fFrameWidth <= 0.0f || fFrameHeight <= 0.0f)
        return;
    const CPlaceTransform& t = pObject->GetTransform();
    const Engine::Geometry::CRect rect = ObjectScreenRect(t);
    const float fRectWidth = rect.right - rect.left;
    const float fRectHeight = rect.bottom - rect.top;

    uint32_t nFlags = 0;
    float fFactorX = fRectWidth / fFrameWidth;
    float fFactorY = fRectHeight / fFrameHeight;
    if (pObject->m_nSpriteFlags & CPlaceSpriteObject::SPRITE_TILE_X) {
        nFlags |= 0x800;
        fFactorX = 1.0f / pObject->m_fTileX;
    }
    if (pObject->m_nSpriteFlags & CPlaceSpriteObject::SPRITE_TILE_Y) {
        nFlags |= 0x1000;
        fFactorY = 1.0f / pObject->m_fTileY;
    }
    if (pObject->HasFlag(CPlaceObject::FLAG_FLIP_X))
        nFlags |= 1;
    if (pObject->HasFlag(CPlaceObject::FLAG_FLIP_Y))
        nFlags |= 2;
    if (pObject->m_nSpriteFlags & CPlaceSpriteObject::SPRITE_GRAPHICS_DIRTY)
        nFlags |= 4;
    nFlags |= BlendFlags(pObject->HasFlag(CPlaceObject::FLAG_OPAQUE) ? 4 : pObject->m_nBlendMode);

    const float fSourceX = pObject->m_fOffsetX * fFrameWidth;
    const float fSourceY = pObject->m_fOffsetY * fFrameHeight;
    const float fSourceWidth = fRectWidth / fFactorX;
    const float fSourceHeight = fRectHeight / fFactorY;

    const bool bPlainRotation = !pObject->GetTransformParent() && t.stretch.w == 1.0f &&
                                std::fabs(t.axis.z - 1.0f) <= 0.0001f;
    if (bPlainRotation) {
        const CVector2 centre{(rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f};
        const CVector2 pivot{t.position.x - centre.x, t.position.y - centre.y};
        Engine::Graphics::DrawSpriteEx(context, sprite, {centre.x + x, centre.y + y}, t.angle, fFactorX, fFactorY,
                                       pivot, fSourceX, fSourceY, fSourceWidth, fSourceHeight, nColor, nFlags);
        return;
    }
    CMatrix m = CMatrix::Multiply(pObject->GetParentMatrix(),
                                  Scaling(t.size.x, t.size.y, t.size.z != 0.0f ? t.size.z : 1.0f));
    CMatrix centring;
    centring.TranslateLocal({t.pivot.x - 0.5f, t.pivot.y - 0.5f, t.pivot.z - 0.5f});
    m = CMatrix::Multiply(m, centring);
    m = CMatrix::Multiply(m, Scaling(fFactorX / fRectWidth, fFactorY / fRectHeight, 1.0f));
    CMatrix23 matrix = To2D(m);
    matrix.tx += x;
    matrix.ty += y;
    Engine::Graphics::DrawSpriteMatrix(context, sprite, matrix, fSourceX, fSourceY, fSourceWidth, fSourceHeight,
                                       nColor, nFlags);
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
                RenderObject(*pChild->GetInstance(), context, x, y, fAlpha);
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
            RenderObject(*pObject->GetInstance(), context, x, y, fAlpha);
    }
    CommitAndRender(context, context.m_bSort);
}

void CPlaceFile::Render(float x, float y, float fAlpha)
{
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
    for (int32_t i = 0; i < m_document.GetLayerCount(); ++i) {
        CPlaceLayer* pLayer = m_document.GetLayer(i);
        if (std::find(layers.begin(), layers.end(), pLayer) == layers.end())
            continue;
        RenderLayerTo(context, *pLayer, x, y, fAlpha);
        CommitAndRender(context, context.m_bSort);
    }
}

}  // namespace PlaceSDK
