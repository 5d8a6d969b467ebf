/*
 * Implements the scene's camera object: its stored form, the size of its view and the search for
 * cameras seen through other cameras. Reading happens in two steps: Serialize keeps the layer ids
 * as numbers, and ResolveLinks later turns them into the layer pointers that the nested camera
 * search follows. That search marks layers and cameras as it reaches them, so cameras that show
 * each other don't make it run forever.
 */
#include "sdk/place/PlaceCameraObject.h"

#include "engine/core/Archive.h"
#include "engine/core/PlaceException.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceLayer.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

namespace PlaceSDK {

using Engine::Geometry::CVector2;

namespace {

constexpr uint32_t kCameraChunk = 0xCAAA;
constexpr uint32_t kCameraVersion = 258;
constexpr uint32_t kCameraLayersChunk = 0xCAAD;
constexpr uint32_t kCameraLayersVersion = 256;

}  // namespace

CPlaceCameraObject::CPlaceCameraObject(CPlaceDocument& document)
    : CPlaceObject(document)
{
    // Distance and field of view already have their defaults here: 1 / (tan(0.7853982 / 2) * 100)
    // is about 0.0241.
    m_fScale = 1.0f / (std::tan(m_fFieldOfView / 2.0f) * m_fDistance);
    SetFlag(FLAG_FLIP_Y, true);
}

void CPlaceCameraObject::SetAspect(int32_t nNumerator, int32_t nDenominator)
{
    // 0:0 has no divisor to reduce by and stays as it is.
    const int32_t nDivisor = std::gcd(nNumerator, nDenominator);
    if (nDivisor != 0) {
        nNumerator /= nDivisor;
        nDenominator /= nDivisor;
    }
    m_nAspectNumerator = nNumerator;
    m_nAspectDenominator = nDenominator;
}

void CPlaceCameraObject::Serialize(CArchive& ar, int32_t nPlaceVersion)
{
    CPlaceObject::Serialize(ar, nPlaceVersion);
    if (ar.IsWriting()) {
        ar.BeginChunk(kCameraChunk, kCameraVersion);
        ar.WriteUInt32(static_cast<uint32_t>(m_nAspectNumerator));
        ar.WriteUInt32(static_cast<uint32_t>(m_nAspectDenominator));
        // Bits 1, 2 and 8 are stored inverted, set when the flag is off. A camera with the default
        // flags therefore writes 0. The reading code below must mirror this.
        uint32_t nWord = 0;
        if (!(m_nCameraFlags & CAMERA_RESERVED_0))
            nWord |= 1u;
        if (!(m_nCameraFlags & CAMERA_RESERVED_1))
            nWord |= 2u;
        if (m_nCameraFlags & CAMERA_DEPTH_TEST)
            nWord |= 4u;
        if (!(m_nCameraFlags & CAMERA_FACE_CULLING))
            nWord |= 8u;
        if (m_nCameraFlags & CAMERA_PERSPECTIVE)
            nWord |= 16u;
        ar.WriteUInt32(nWord);
        ar.WriteFloat(m_fDistance);
        ar.WriteFloat(m_fScale);
        ar.WriteFloat(m_fFieldOfView);
        ar.BeginChunk(kCameraLayersChunk, kCameraLayersVersion);
        ar.WriteUInt32(static_cast<uint32_t>(m_layers.size()));
        // A null layer is written as id 0, so the entries keep their count and order.
        for (CPlaceLayer* pLayer : m_layers)
            ar.WriteUInt32(pLayer ? GetDocument().IdOf(pLayer) : 0);
        ar.EndChunk();
        ar.EndChunk();
        return;
    }
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != kCameraChunk)
        throw CPlaceException("Invalid camera chunk");
    // Read into a local first, because C++ doesn't fix the order in which two reads in one
    // argument list would run.
    const int32_t nNumerator = static_cast<int32_t>(ar.ReadUInt32());
    SetAspect(nNumerator, static_cast<int32_t>(ar.ReadUInt32()));
    const uint32_t nWord = ar.ReadUInt32();
    // The top three flag bits aren't in the stored word, so they keep their present value.
    uint8_t nFlags = static_cast<uint8_t>(m_nCameraFlags & 0xE0);
    if (!(nWord & 1u))
        nFlags |= CAMERA_RESERVED_0;
    if (!(nWord & 2u))
        nFlags |= CAMERA_RESERVED_1;
    if (nWord & 4u)
        nFlags |= CAMERA_DEPTH_TEST;
    if (!(nWord & 8u))
        nFlags |= CAMERA_FACE_CULLING;
    if (nWord & 16u)
        nFlags |= CAMERA_PERSPECTIVE;
    m_nCameraFlags = nFlags;
    // Older chunks lack these three floats, and the camera keeps the values it had.
    if (header.version >= 257) {
        m_fDistance = ar.ReadFloat();
        m_fScale = ar.ReadFloat();
        m_fFieldOfView = ar.ReadFloat();
    }
    // Before version 258 the flip flag had the opposite sense, so the value left by the base class
    // is inverted.
    if (header.version < 258)
        SetFlag(FLAG_FLIP_Y, !HasFlag(FLAG_FLIP_Y));
    if (ar.ReadChunkHeader().id != kCameraLayersChunk)
        throw CPlaceException("Invalid camera layers chunk");
    const uint32_t nCount = ReadPlaceRecordCount(ar, 4);
    m_pendingLayerIds.reserve(m_pendingLayerIds.size() + nCount);
    for (uint32_t i = 0; i < nCount; ++i)
        m_pendingLayerIds.push_back(ar.ReadUInt32());
}

void CPlaceCameraObject::ResolveLinks()
{
    for (uint32_t nId : m_pendingLayerIds)
        m_layers.push_back(GetDocument().FindLayerById(nId));
}

CVector2 CPlaceCameraObject::GetViewExtents(const CPlaceCameraObject* pCamera, float fAngle, bool bP, bool bQ,
                                            float fB, float fC, float fWidth, float fHeight)
{
    const float f = fWidth / fHeight;
    float e = f;
    CVector2 view{fWidth, fHeight};
    if (pCamera) {
        const float cw = pCamera->GetTransform().size.x;
        const float ch = pCamera->GetTransform().size.y;
        e = cw / ch;
        // Widens or heightens the camera's area to the window's aspect without cutting it. A 400 x
        // 300 camera gives 600 x 300 in a 2:1 window and 400 x 400 in a square one.
        view = f > e ? CVector2{f * ch, ch} : CVector2{cw, cw / f};
    }
    const float g = std::tan(fAngle / 2.0f);
    if (bP && bQ)
        return {g * view.x * 100.0f * fC, g * view.y * 100.0f * fC};
    if (bP) {
        // The width follows from angle and fB alone, and the height keeps the view's proportions:
        // with g = 1, fB = 100 and a 400 x 300 view the result is 200 x 150.
        const float k = 2.0f * g * fB;
        return {k, view.y * k / view.x};
    }
    if (bQ)
        return {fC * g * view.x, fC * g * view.y};
    // Both branches yield the window's aspect f. For f = 2 and e = 1 the result is 4g x 2g; for f
    // = 1 and e = 2 it is 2g x 2g.
    const float d = f < e ? 1.0f : f / e;
    return {2.0f * g * d, 2.0f * g / std::min(f, e)};
}

namespace {

bool HiddenOrInHiddenGroup(const CPlaceObject& object)
{
    // Starts at the object itself and climbs through its parent groups, so one hidden group hides
    // everything nested in it.
    for (const CPlaceObject* p = &object; p; p = p->GetParentGroup()) {
        if (p->HasFlag(CPlaceObject::FLAG_HIDDEN))
            return true;
    }
    return false;
}

class CNestedCameraWalk {
public:
    explicit CNestedCameraWalk(const CPlaceDocument& document) : m_document(document) {}

    void Visit(CPlaceCameraObject& camera)
    {
        for (CPlaceLayer* pLayer : camera.m_layers) {
            // Layers are marked across the whole walk, so one shown by several cameras is scanned
            // only once.
            if (!pLayer || pLayer->m_bFlagB || !m_layers.insert(pLayer).second)
                continue;
            const int32_t nLayer = IndexOfPointer(m_document, pLayer);
            if (nLayer < 0)
                continue;
            CPlaceObjectIterator it(m_document, nLayer);
            while (it.Next()) {
                auto* pCamera = Engine::DynamicCast<CPlaceCameraObject>(it.GetCurrent());
                // The camera is marked before the recursion, which is what ends a cycle such as A
                // showing B and B showing A.
                if (pCamera && !HiddenOrInHiddenGroup(*pCamera) && m_cameras.insert(pCamera).second)
                    Visit(*pCamera);
            }
        }
    }

    const CPlaceDocument& m_document;
    std::set<const CPlaceLayer*> m_layers;
    std::set<const CPlaceCameraObject*> m_cameras;
};

}  // namespace

void CPlaceCameraObject::CollectNestedCameras(const CPlaceDocument& document, CPlaceCameraObject* pStart,
                                              std::vector<CPlaceCameraObject*>& out)
{
    CNestedCameraWalk walk(document);
    // Marking the start camera by hand puts it in the result even when it is hidden, and keeps a
    // cycle from visiting it again.
    walk.m_cameras.insert(pStart);
    walk.Visit(*pStart);
    // The set is ordered by pointer value, so a second pass over the document is needed to give
    // the cameras in document order.
    CPlaceObjectIterator it(document);
    while (it.Next()) {
        auto* pCamera = Engine::DynamicCast<CPlaceCameraObject>(it.GetCurrent());
        if (pCamera && walk.m_cameras.count(pCamera) != 0)
            out.push_back(pCamera);
    }
}

}  // namespace PlaceSDK
