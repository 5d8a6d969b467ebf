/*
 * Draws a place's mesh object straight to the device. The geometry is copied into vertex and index
 * buffers that meshes share, with the object's colour and opacity multiplied into the vertices,
 * and the parts are then drawn one after another as consecutive runs of triangles. Since the
 * buffers are shared, their contents hold only for the current draw and are filled again each
 * time. The world matrix is replaced for the draw and put back by a guard object on the way out.
 */
#include "engine/core/Color.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "sdk/place/PlaceDrawSupport.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cstring>

namespace PlaceSDK {

using Engine::Geometry::CMatrix;
using Engine::Graphics::CGraphics;

namespace {

// The shared buffers never start smaller than this, so that most meshes never make them grow.
constexpr int32_t kMinMeshVertices = 1024;
constexpr int32_t kMinMeshIndices = 4096;

// The device texture of a part: the run-time page's texture, or none for a part without one.
Engine::Graphics::CTexture* PartTexture(const CPlaceMeshPart& part)
{
    const auto* pImage = dynamic_cast<const Engine::Graphics::SprFile::CImage*>(part.pTexture);
    return pImage ? pImage->m_pTexture.Get() : nullptr;
}

// The device's world transform and the default blend factors come back when the mesh is done, also by an exception.
struct SRestoreMeshState {
    CGraphics& graphics;
    CMatrix previousWorld;
    ~SRestoreMeshState()
    {
        graphics.SetWorldMatrix(previousWorld);
        graphics.m_requestedBlend[0] = Engine::Graphics::BLEND_SRC_ALPHA;
        graphics.m_requestedBlend[1] = Engine::Graphics::BLEND_INV_SRC_ALPHA;
        graphics.ApplyRenderState();
    }
};

}  // namespace

void CPlaceFile::DrawMesh(CPlaceMeshInstance& instance, Engine::Graphics::CTexture* pTexture, float x, float y,
                          bool bForce, float fAlpha, Engine::Graphics::CDrawContext* pContext)
{
    auto* pMesh = Engine::DynamicCast<CPlaceMeshObject>(&instance.GetObject());
    // A given context's renderer goes before the place file's own.
    CGraphics* pGraphics = pContext ? pContext->m_pGraphics : m_pGraphics;
    if (!pMesh || !pGraphics)
        return;
    // Forcing overrides only the hidden state; the transparency test below still applies.
    if (!bForce && IsHiddenInChain(*pMesh))
        return;
    const int32_t nMode = pMesh->GetDrawBlendMode();
    const uint32_t nPacked = Engine::CColor::Pack(pMesh->GetColor());
    if ((pMesh->IsClear() || fAlpha == 0.0f) && nMode != 4)
        return;
    const CPlaceMeshGeometry& geometry = pMesh->GetGeometry();
    if (geometry.indices.empty() || geometry.vertices.empty())
        return;
    CGraphics& graphics = *pGraphics;

    // What was queued before the mesh must lie under it.
    if (pContext && graphics.GetQuadBatch().m_nItemCount > 0)
        pContext->Flush();

    const auto nVertices = static_cast<int32_t>(geometry.vertices.size());
    const auto nIndices = static_cast<int32_t>(geometry.indices.size());
    // Sizes are asked for with a floor: 300 vertices and 600 indices request 1024 and 4096, while
    // 5000 vertices request 5000.
    graphics.EnsureSharedMeshBuffers(std::max(nVertices, kMinMeshVertices), sizeof(CPlaceMeshVertex),
                                     std::max(nIndices, kMinMeshIndices));
    Engine::CRefPtr<Engine::Graphics::CVertexBuffer> pVertices(graphics.GetMeshVertexBuffer());
    Engine::CRefPtr<Engine::Graphics::CIndexBuffer> pIndices(graphics.GetMeshIndexBuffer());
    // Asking does not prove the buffers grew, so they are checked before anything is copied into
    // them.
    if (!pVertices || !pIndices || graphics.GetMeshVertexCapacity() < nVertices ||
        graphics.GetMeshIndexCapacity() < nIndices)
        return;

    // The object's colour with its opacity times the draw's and the screen's; white leaves the vertices as they are.
    const float fOpacity = fAlpha * graphics.GetGlobalAlpha();
    uint32_t nColor = nPacked;
    if (fOpacity != 1.0f) {
        // Rounds to the nearest step: 255 at half opacity is 127.5 + 0.5 = 128. The clamp keeps an
        // opacity above 1 from spilling out of the alpha byte.
        const int32_t nAlpha =
            std::clamp(static_cast<int32_t>(static_cast<float>(nPacked >> 24) * fOpacity + 0.5f), 0, 255);
        nColor = (nPacked & 0x00FFFFFFu) | (static_cast<uint32_t>(nAlpha) << 24);
    }
    pVertices->Lock(0, static_cast<uint32_t>(nVertices) * sizeof(CPlaceMeshVertex), true);
    auto* pOut = static_cast<CPlaceMeshVertex*>(pVertices->GetData());
    if (!pOut) {
        pVertices->Unlock();
        return;
    }
    for (const CPlaceMeshVertex& vertex : geometry.vertices) {
        CPlaceMeshVertex out = vertex;
        if (nColor != 0xFFFFFFFFu)
            out.nColor = Engine::ModulateColor(vertex.nColor, nColor);
        // Swapped only after the multiplication, because the object's colour and the vertex colour
        // share the unswapped channel order.
        if (!graphics.m_bVertexColorRGBA)
            out.nColor = Engine::SwapRedBlue(out.nColor);
        *pOut++ = out;
    }
    pVertices->Unlock();
    pIndices->Lock(0, static_cast<uint32_t>(nIndices) * sizeof(uint16_t), true);
    void* pIndexData = pIndices->GetData();
    if (!pIndexData) {
        pIndices->Unlock();
        return;
    }
    // Indices are copied as they are, which works because the vertices start at the beginning of
    // their buffer. Being 16 bits wide, they can reach no more than 65536 vertices.
    std::memcpy(pIndexData, geometry.indices.data(), static_cast<size_t>(nIndices) * sizeof(uint16_t));
    pIndices->Unlock();

    CMatrix world = pMesh->GetWorldMatrix();
    // Multiplied on the right, the flip acts on the vertices before the world matrix does, so the
    // mesh is mirrored in its own space.
    if (pMesh->HasFlag(CPlaceObject::FLAG_FLIP_X) || pMesh->HasFlag(CPlaceObject::FLAG_FLIP_Y))
        world = CMatrix::Multiply(world, pMesh->GetFlipMatrix());
    // Added to the translation column, the offset moves the mesh without being turned or scaled by
    // the object; the renderer's transform, multiplied on the left next, does act on it.
    world.m[0][3] += x;
    world.m[1][3] += y;
    world = CMatrix::Multiply(CMatrix::FromMatrix23(graphics.GetTransform()), world);
    // Must be built before SetWorldMatrix, as it takes its copy of the old matrix here. The
    // returns above need no guard because the world matrix is still untouched there.
    SRestoreMeshState restore{graphics, graphics.GetWorldMatrix()};
    graphics.SetWorldMatrix(world);

    const bool bClamp = pMesh->m_bRenderFlag1;
    // A live override replaces the texture of every part; one that is no longer alive is ignored
    // and the parts use their own.
    Engine::Graphics::CTexture* pOverride = pTexture && pTexture->IsAlive() ? pTexture : nullptr;
    // Part counts come from the modifiers and the file: a part that runs past the indices is not drawn.
    int64_t nFirstTriangle = 0;
    const int64_t nTriangles = nIndices / 3;
    for (const CPlaceMeshPart& part : pMesh->GetParts()) {
        if (part.nTriangles <= 0)
            continue;
        // With 100 triangles and parts of 60 and 50, the second would end at 110, so drawing stops
        // after the first. It stops rather than skips because later parts begin where this one
        // would have ended. The 64-bit sum cannot overflow on large counts.
        if (nFirstTriangle + part.nTriangles > nTriangles)
            break;
        graphics.BindTexture(pOverride ? pOverride : PartTexture(part));
        Engine::Graphics::CQuadBatch::ApplyItemState(graphics, BlendFlags(nMode));
        if (bClamp)
            graphics.gSetTextureAddress(0, Engine::Graphics::ADDRESS_CLAMP, Engine::Graphics::ADDRESS_CLAMP);
        Engine::Graphics::CDrawPrimitive draw;
        draw.m_nType = Engine::Graphics::PRIMITIVE_TRIANGLES;
        draw.m_pVertexBuffer = pVertices;
        // Counted in triangles, like the part sizes, not in indices.
        draw.m_nFirst = static_cast<int32_t>(nFirstTriangle);
        draw.m_nCount = part.nTriangles;
        draw.m_pIndexBuffer = pIndices;
        graphics.gDrawPrimitive(draw);
        // Wrapping is set again after each clamped part, so that clamping does not carry over into
        // later draws.
        if (bClamp)
            graphics.gSetTextureAddress(0, Engine::Graphics::ADDRESS_WRAP, Engine::Graphics::ADDRESS_WRAP);
        nFirstTriangle += part.nTriangles;
    }
}

void CPlaceMeshInstance::DrawAlone(float x, float y, bool bForce, float fAlpha)
{
    // Draws nothing when the object's factory is not a place file. Without a texture the parts
    // keep their own, and without a context the file's renderer is used and no queued quads are
    // flushed.
    if (CPlaceFile* pFile = GetPlaceFile())
        pFile->DrawMesh(*this, nullptr, x, y, bForce, fAlpha, nullptr);
}

}  // namespace PlaceSDK
