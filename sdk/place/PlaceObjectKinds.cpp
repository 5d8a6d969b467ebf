#include "sdk/place/PlaceObjectKinds.h"

#include "engine/core/Archive.h"
#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/core/PlaceException.h"
#include "engine/core/Polyline.h"
#include "engine/core/Random.h"
#include "engine/core/SplinePointArray.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/reflection/Registrar.h"
#include "engine/reflection/TypeRegistry.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceMeshModifier.h"

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <set>
#include <utility>

namespace PlaceSDK {

using Engine::CColor;
using Engine::CRefPtr;
using Engine::CString;
using Engine::Geometry::CMatrix;
using Engine::Geometry::CSpline;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;

namespace {

constexpr uint32_t kSpriteChunk = 0x40;
constexpr uint32_t kSpriteVersion = 2;
constexpr uint32_t kGroupChunk = 0xABAB;
constexpr uint32_t kGroupVersion = 257;
constexpr uint32_t kGroupInnerChunk = 0x100;
constexpr uint32_t kEmitterChunk = 0x5151;
constexpr uint32_t kEmitterVersion = 260;
constexpr uint32_t kEmitterLinkVersion = 257;
constexpr uint32_t kCameraChunk = 0xCAAA;
constexpr uint32_t kCameraVersion = 258;
constexpr uint32_t kCameraLayersChunk = 0xCAAD;
constexpr uint32_t kCameraLayersVersion = 256;
// The place version a mesh copies its modifiers with.
constexpr int32_t kCopyPlaceVersion = 4153;
// Deeper groups than this are refused, so a crafted file cannot exhaust the stack.
constexpr int kMaxGroupDepth = 256;
// A child record holds at least its type word and its object chunk's header.
constexpr int64_t kMinChildBytes = 4 + 12;

thread_local int g_nGroupDepth = 0;

}  // namespace

// Writes the type word and the record of an object; a sprite object's type first follows its sprite.
void WriteObjectRecord(CArchive& ar, CPlaceObject& object, int32_t nPlaceVersion)
{
    if (CPlaceSpriteObject* pSprite = Engine::DynamicCast<CPlaceSpriteObject>(&object))
        pSprite->SetSprite(pSprite->GetSprite());
    ar.WriteUInt32(static_cast<uint32_t>(object.GetTypeId()));
    object.Serialize(ar, nPlaceVersion);
}

// --- sprite -------------------------------------------------------------------------------------------------------

void CPlaceSpriteObject::SetSprite(CPlaceSpriteRef* pSprite)
{
    m_pSprite = pSprite;
    SetTypeId(pSprite ? TYPE_SPRITE : TYPE_SPRITE_WITHOUT_SPRITE);
}

Engine::Graphics::CSpriteInstance* CPlaceSpriteObject::GetSpriteInstance() const
{
    auto* pHandle = dynamic_cast<CPlaceSpriteInstance*>(GetInstance());
    return pHandle ? pHandle->m_pSpriteInstance : nullptr;
}

void CPlaceSpriteObject::SetSpriteInstance(Engine::Graphics::CSpriteInstance* pInstance)
{
    if (auto* pHandle = dynamic_cast<CPlaceSpriteInstance*>(GetInstance()))
        pHandle->m_pSpriteInstance = pInstance;
}

int32_t CPlaceSpriteObject::GetFrame() const
{
    const Engine::Graphics::CSpriteInstance* pInstance = GetSpriteInstance();
    return pInstance ? pInstance->m_Item.m_nFrame : m_nFrame;
}

void CPlaceSpriteObject::SetFrame(int32_t nFrame)
{
    m_nFrame = nFrame;
    if (Engine::Graphics::CSpriteInstance* pInstance = GetSpriteInstance())
        pInstance->m_Item.m_nFrame = nFrame;
}

bool CPlaceSpriteObject::HasSprite() const { return m_pSprite && m_pSprite->m_pSprite; }

int32_t CPlaceSpriteObject::GetSpriteFrameCount() const { return PlaceSDK::GetSpriteFrameCount(m_pSprite); }

void CPlaceSpriteObject::CopyTo(CPlaceObject& target) const
{
    CPlaceObject::CopyTo(target);
    auto* pTarget = Engine::DynamicCast<CPlaceSpriteObject>(&target);
    if (!pTarget)
        return;
    constexpr uint8_t kCopied = SPRITE_TILE_X | SPRITE_TILE_Y | SPRITE_GRAPHICS_DIRTY | SPRITE_RESERVED_3 |
                                SPRITE_ANIMATED;
    pTarget->SetFrame(GetFrame());
    pTarget->m_nSpriteFlags = static_cast<uint8_t>((pTarget->m_nSpriteFlags & ~kCopied) | (m_nSpriteFlags & kCopied));
    pTarget->m_fTileX = m_fTileX;
    pTarget->m_fTileY = m_fTileY;
    pTarget->m_fOffsetX = m_fOffsetX;
    pTarget->m_fOffsetY = m_fOffsetY;
    pTarget->m_nBlendMode = m_nBlendMode;
    pTarget->m_pSprite = m_pSprite;
}

void CPlaceSpriteObject::VisitReferences(IPlaceReferenceVisitor& visitor)
{
    if (m_pSprite)
        visitor.VisitReference(m_pSprite);
}

void CPlaceSpriteObject::Serialize(CArchive& ar, int32_t nPlaceVersion)
{
    if (ar.IsWriting()) {
        SetSprite(m_pSprite);
        CPlaceObject::Serialize(ar, nPlaceVersion);
        ar.BeginChunk(kSpriteChunk, kSpriteVersion);
        ar.WriteUInt32(GetDocument().KeyOf(m_pSprite));
        ar.WriteFloat(m_fOffsetX);
        ar.WriteFloat(m_fOffsetY);
        ar.WriteUInt32((m_nSpriteFlags & SPRITE_TILE_X) ? 1 : 0);
        ar.WriteUInt32((m_nSpriteFlags & SPRITE_TILE_Y) ? 1 : 0);
        ar.WriteFloat(m_fTileX);
        ar.WriteFloat(m_fTileY);
        ar.WriteUInt32(static_cast<uint32_t>(m_nFrame));
        uint32_t nWord = static_cast<uint32_t>(m_nBlendMode & 0xF) << 8;
        if (m_nSpriteFlags & SPRITE_ANIMATED)
            nWord |= 1u;
        if (m_nSpriteFlags & SPRITE_GRAPHICS_DIRTY)
            nWord |= 2u;
        ar.WriteUInt32(nWord);
        ar.EndChunk();
        return;
    }
    CPlaceObject::Serialize(ar, nPlaceVersion);
    const uint32_t nVersion = ReadPlaceChunkHeader(ar, kSpriteChunk).version;
    // An id the sprite files do not list leaves the object without a sprite.
    m_pSprite = GetDocument().FindByKey(ar.ReadUInt32());
    m_fOffsetX = ar.ReadFloat();
    m_fOffsetY = ar.ReadFloat();
    const bool bTileX = ar.ReadUInt32() != 0;
    const bool bTileY = ar.ReadUInt32() != 0;
    m_nSpriteFlags = static_cast<uint8_t>((m_nSpriteFlags & ~(SPRITE_TILE_X | SPRITE_TILE_Y)) |
                                          (bTileX ? SPRITE_TILE_X : 0) | (bTileY ? SPRITE_TILE_Y : 0));
    m_fTileX = ar.ReadFloat();
    m_fTileY = ar.ReadFloat();
    if (nVersion < 2)
        SetColor(CColor::Unpack(ar.ReadUInt32()));
    SetFrame(static_cast<int32_t>(ar.ReadUInt32()));
    const uint32_t nWord = ar.ReadUInt32();
    m_nSpriteFlags = static_cast<uint8_t>((m_nSpriteFlags & ~(SPRITE_ANIMATED | SPRITE_GRAPHICS_DIRTY)) |
                                          ((nWord & 1u) ? SPRITE_ANIMATED : 0) |
                                          ((nWord & 2u) ? SPRITE_GRAPHICS_DIRTY : 0));
    m_nBlendMode = static_cast<int32_t>((nWord >> 8) & 0xF);
}

// --- spline -------------------------------------------------------------------------------------------------------

CPlaceSplineObject::CPlaceSplineObject(CPlaceDocument& document) : CPlaceObject(document)
{
    EnsureMask();
}

void CPlaceSplineObject::Serialize(CArchive& ar, int32_t nPlaceVersion)
{
    CPlaceObject::Serialize(ar, nPlaceVersion);
    CSpline& spline = EnsureMask();
    SerializeSpline(ar, spline);
    if (!ar.IsWriting() && nPlaceVersion <= 4113)
        ConvertOldSpline(*this, spline);
}

// --- group --------------------------------------------------------------------------------------------------------

CPlaceGroupObject::~CPlaceGroupObject()
{
    IPlaceObjectFactory& factory = GetDocument().GetFactory();
    while (!m_children.empty()) {
        CPlaceObject* pChild = m_children.back();
        CPlaceCameraObject* pActive = GetDocument().GetActiveCamera();
        if (pActive && static_cast<CPlaceObject*>(pActive) == pChild)
            GetDocument().SetActiveCamera(nullptr);
        factory.DestroyObject(pChild);
        if (!m_children.empty() && m_children.back() == pChild)
            m_children.pop_back();
    }
}

void CPlaceGroupObject::DropReferences(CPlaceObject& dying)
{
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->DropReferences(dying);
}

void CPlaceGroupObject::VisitReferences(IPlaceReferenceVisitor& visitor)
{
    for (CPlaceObject* pChild : m_children)
        pChild->VisitReferences(visitor);
}

CPlaceObject* CPlaceGroupObject::GetChild(const CString& name) const
{
    for (CPlaceObject* pChild : m_children) {
        if (pChild->GetName().CompareNoCase(name) == 0)
            return pChild;
    }
    throw Engine::CException("Can't find child '%s' in place group object", name.CStr());
}

CPlaceObject* CPlaceGroupObject::FindChild(const CString& name) const
{
    for (CPlaceObject* pChild : m_children) {
        if (pChild->GetName().IsEmpty() ? name.IsEmpty() : pChild->GetName().CompareNoCase(name) == 0)
            return pChild;
    }
    return nullptr;
}

void CPlaceGroupObject::Serialize(CArchive& ar, int32_t nPlaceVersion)
{
    CPlaceObject::Serialize(ar, nPlaceVersion);
    if (ar.IsWriting()) {
        ar.BeginChunk(kGroupChunk, kGroupVersion);
        ar.WriteUInt32(static_cast<uint32_t>(m_children.size()));
        ar.BeginChunk(kGroupInnerChunk, 1);
        ar.EndChunk();
        for (CPlaceObject* pChild : m_children)
            WriteObjectRecord(ar, *pChild, nPlaceVersion);
        ar.EndChunk();
        return;
    }
    ReadPlaceChunkHeader(ar, kGroupChunk);
    const uint32_t nCount = ReadPlaceRecordCount(ar, kMinChildBytes);
    ar.SkipChunk(ar.ReadChunkHeader());
    if (g_nGroupDepth >= kMaxGroupDepth)
        throw CPlaceException();
    struct SDepth {
        SDepth() { ++g_nGroupDepth; }
        ~SDepth() { --g_nGroupDepth; }
    } depth;
    m_children.reserve(nCount);
    for (uint32_t i = 0; i < nCount; ++i) {
        CPlaceObject* pChild = CPlaceDocument::CreateObjectByType(GetDocument(), ar.ReadUInt32());
        GetDocument().GetFactory().MoveToGroup(*this, pChild, -1);
        pChild->Serialize(ar, nPlaceVersion);
    }
}

// --- emitter ------------------------------------------------------------------------------------------------------

CPlaceEmitterRuntime::CPlaceEmitterRuntime(CPlaceGlimFile* pFile, const CString& emitterName)
    : m_pFile(pFile), m_emitterName(emitterName)
{
}

Engine::ClassTypeNode* CPlaceEmitterRuntime::GetStaticType()
{
    static Engine::ClassTypeNode s_node{Engine::CReferenced::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CPlaceEmitterRuntime::GetType() const { return GetStaticType(); }

void CPlaceEmitterRuntime::Serialize(CArchive& ar)
{
    if (ar.IsWriting()) {
        ar.WriteBool(m_bEmitting);
        ar.WriteFloat(m_fOpacity);
        ar.WriteUInt32(CColor::Pack(m_tint));
        return;
    }
    m_bEmitting = ar.ReadBool();
    m_fOpacity = ar.ReadFloat();
    m_tint = CColor::Unpack(ar.ReadUInt32());
}

CPlaceGlimObject::~CPlaceGlimObject()
{
    m_pEmitter = nullptr;
    m_triangles.Clear();
}

void CPlaceGlimObject::CopyTo(CPlaceObject& target) const
{
    CPlaceObject::CopyTo(target);
    auto* pTarget = Engine::DynamicCast<CPlaceGlimObject>(&target);
    if (!pTarget)
        return;
    pTarget->m_triangles = m_triangles;
    pTarget->m_fShapeOffset = m_fShapeOffset;
    pTarget->m_fShapeSpread = m_fShapeSpread;
    pTarget->m_nEmitterFlags = static_cast<uint8_t>((pTarget->m_nEmitterFlags & ~EMITTER_PAUSE_OFFSCREEN) |
                                                    (m_nEmitterFlags & EMITTER_PAUSE_OFFSCREEN));
    pTarget->m_pEmitter = nullptr;
    if (m_pEmitter) {
        CPlaceGlimFileList& files = pTarget->GetDocument().GetGlimFiles();
        const CString& fileName = m_pEmitter->GetFile() ? m_pEmitter->GetFile()->GetName() : CString();
        CPlaceGlimFile* pFile = files.FindFile(fileName);
        if (!pFile) {
            CRefPtr<CPlaceGlimFile> pCreated = files.CreateFile(fileName);
            files.AddFile(pCreated);
            pFile = pCreated.Get();
        }
        pTarget->m_pEmitter =
            pTarget->GetDocument().GetFactory().CreateEmitterRuntime(pFile, m_pEmitter->GetEmitterName());
    }
    pTarget->m_fMinimumAge = m_fMinimumAge;
    pTarget->m_fInactiveTime = m_fInactiveTime;
    pTarget->m_fLifetime = m_fLifetime;
    pTarget->m_nEmitterFlags = static_cast<uint8_t>((pTarget->m_nEmitterFlags & EMITTER_PAUSE_OFFSCREEN) |
                                                    (m_nEmitterFlags & ~EMITTER_PAUSE_OFFSCREEN));
    pTarget->m_fLastActiveTime = m_fLastActiveTime;
    pTarget->m_nShapeFlags = static_cast<uint8_t>((pTarget->m_nShapeFlags & ~(SHAPE_AREA_MASK | SHAPE_RATE_MODE)) |
                                                  (m_nShapeFlags & (SHAPE_AREA_MASK | SHAPE_RATE_MODE)));
    pTarget->m_fSpawnRate = m_fSpawnRate;
    pTarget->m_nMaxSlots = m_nMaxSlots;
}

void CPlaceGlimObject::RebuildShape()
{
    CSpline* pSpline = GetMask();
    if ((m_nEmitterFlags & EMITTER_ALONG_SPLINE) && pSpline) {
        if (m_nShapeFlags & SHAPE_AREA_MASK) {
            if (pSpline->GetKeyCount() < 3) {
                m_triangles.Clear();
            } else {
                Engine::Geometry::CPolyline polyline;
                polyline.BuildFromSpline(*pSpline, 0.1f);
                m_triangles.Build(polyline);
            }
        } else {
            pSpline->RebuildLengthTable();
        }
        return;
    }
    m_triangles.Clear();
}

namespace {

// Flags word bit to emitter flag (or, for the shape bits, shape flag); inverted bits are set when the flag is clear.
struct SFlagBit {
    int wordBit;
    bool shape;
    uint8_t flag;
    bool inverted;
};
constexpr SFlagBit kEmitterWord[] = {
    {0, false, CPlaceGlimObject::EMITTER_ACTIVITY_MODE, false},
    {1, false, CPlaceGlimObject::EMITTER_CULL_BY_RADIUS, false},
    {2, false, CPlaceGlimObject::EMITTER_RESERVED_3, true},
    {3, false, CPlaceGlimObject::EMITTER_PAUSE_OFFSCREEN, false},
    {4, false, CPlaceGlimObject::EMITTER_OBJECT_SPACE, false},
    {5, false, CPlaceGlimObject::EMITTER_NO_RESTART, false},
    {6, false, CPlaceGlimObject::EMITTER_ALONG_SPLINE, false},
    {7, true, CPlaceGlimObject::SHAPE_AREA_MASK, true},
    {8, true, CPlaceGlimObject::SHAPE_RATE_MODE, false},
    {9, false, CPlaceGlimObject::EMITTER_FROM_KEY_POINTS, false},
};

}  // namespace

void CPlaceGlimObject::SerializeLink(CArchive& ar)
{
    if (ar.IsWriting()) {
        ar.BeginChunk(kEmitterChunk, kEmitterLinkVersion);
        const uint32_t nId = m_pEmitter ? GetDocument().IdOf(m_pEmitter.Get()) : 0;
        ar.WriteUInt32(nId);
        if (m_pEmitter)
            m_pEmitter->Serialize(ar);
        ar.EndChunk();
        return;
    }
    ReadPlaceChunkHeader(ar, kEmitterChunk);
    const uint32_t nId = ar.ReadUInt32();
    m_pEmitter = nullptr;
    if (nId == 0)
        return;
    auto& references = GetDocument().GetGlimFiles().GetReferences();
    const auto it = references.find(nId);
    if (it == references.end())
        throw Engine::CException("Can't find emitter by ID '%d'", static_cast<int32_t>(nId));
    it->second.bUsed = true;
    m_pEmitter = GetDocument().GetFactory().CreateEmitterRuntime(it->second.pFile, it->second.emitterName);
    m_pEmitter->Serialize(ar);
}

void CPlaceGlimObject::Serialize(CArchive& ar, int32_t nPlaceVersion)
{
    CPlaceObject::Serialize(ar, nPlaceVersion);
    if (ar.IsWriting()) {
        ar.BeginChunk(kEmitterChunk, kEmitterVersion);
        ar.WriteFloat(m_fMinimumAge);
        ar.WriteFloat(m_fInactiveTime);
        ar.WriteFloat(m_fLifetime);
        ar.WriteFloat(m_fSpawnRate);
        ar.WriteInt32(m_nMaxSlots);
        uint32_t nWord = 0;
        for (const SFlagBit& bit : kEmitterWord) {
            const bool bSet = ((bit.shape ? m_nShapeFlags : m_nEmitterFlags) & bit.flag) != 0;
            if (bSet != bit.inverted)
                nWord |= 1u << bit.wordBit;
        }
        ar.WriteUInt32(nWord);
        SerializeLink(ar);
        ar.EndChunk();
        return;
    }
    const uint32_t nVersion = ReadPlaceChunkHeader(ar, kEmitterChunk).version;
    if (nVersion < 258) {
        m_fMinimumAge = 0.0f;
        m_fInactiveTime = 0.2f;
        m_fLifetime = 3.0f;
        m_nEmitterFlags = static_cast<uint8_t>(
            (m_nEmitterFlags & (EMITTER_ALONG_SPLINE | EMITTER_FROM_KEY_POINTS)) | EMITTER_ACTIVITY_MODE |
            EMITTER_RESERVED_3);
    } else {
        m_fMinimumAge = ar.ReadFloat();
        m_fInactiveTime = ar.ReadFloat();
        m_fLifetime = ar.ReadFloat();
        if (nVersion > 258)
            m_fSpawnRate = ar.ReadFloat();
        if (nVersion > 259)
            m_nMaxSlots = ar.ReadInt32();
        const uint32_t nWord = ar.ReadUInt32();
        uint8_t nEmitter = 0;
        uint8_t nShape = static_cast<uint8_t>(m_nShapeFlags & ~(SHAPE_AREA_MASK | SHAPE_RATE_MODE));
        for (const SFlagBit& bit : kEmitterWord) {
            const bool bSet = ((nWord >> bit.wordBit) & 1u) != bit.inverted;
            if (bSet)
                (bit.shape ? nShape : nEmitter) |= bit.flag;
        }
        m_nEmitterFlags = nEmitter;
        m_nShapeFlags = nShape;
    }
    SerializeLink(ar);
    GetDocument().GetFactory().AttachEmitterCallbacks(*this);
    RebuildShape();
}

void CPlaceGlimObject::UpdateTime(float& fTime, bool bAlive)
{
    if (m_nEmitterFlags & EMITTER_NO_RESTART)
        return;
    if (bAlive)
        m_fLastActiveTime = fTime;
    const bool bRestart = (m_nEmitterFlags & EMITTER_ACTIVITY_MODE)
                              ? fTime >= m_fMinimumAge && fTime - m_fLastActiveTime > m_fInactiveTime
                              : fTime >= m_fLifetime;
    if (bRestart) {
        fTime = 0.0f;
        m_fLastActiveTime = 0.0f;
    }
}

CVector3 CPlaceGlimObject::GetEmitPoint(int32_t nIndex) const
{
    const CSpline* pSpline = GetMask();
    CVector3 point;
    if ((m_nEmitterFlags & EMITTER_FROM_KEY_POINTS) && pSpline) {
        const int32_t nCount = pSpline->GetKeyCount();
        if (nCount == 0)
            return {};
        int32_t nKey = nIndex % nCount;
        if (nKey < 0)
            nKey += nCount;
        point = pSpline->GetKeys()[static_cast<size_t>(nKey)].position;
    } else if ((m_nEmitterFlags & EMITTER_ALONG_SPLINE) && pSpline) {
        if (m_nShapeFlags & SHAPE_AREA_MASK) {
            point = m_triangles.GetRandomPoint();
        } else {
            float u = m_fShapeOffset;
            if (m_nShapeFlags & SHAPE_RATE_MODE) {
                const float r = Engine::GetGlobalRandom().NextFloat();
                u = m_fShapeSpread == 1.0f ? r : r * m_fShapeSpread + m_fShapeOffset;
            }
            point = pSpline->GetPointAt(u);
        }
    } else {
        return {};
    }
    const CMatrix world = GetWorldMatrix();
    const CVector3 placed = world.TransformPoint(point);
    return {placed.x - world.m[0][3], placed.y - world.m[1][3], placed.z - world.m[2][3]};
}

int32_t CountEmittersToSpawn(int32_t nTarget, int32_t nCurrent, CPlaceEmitterRuntime& runtime, bool bRateMode,
                             float fRate)
{
    if (!bRateMode)
        return nTarget > nCurrent ? nTarget - nCurrent : 0;
    if (runtime.m_fLastSpawnTime < 0.0f)
        runtime.m_fLastSpawnTime = runtime.m_fTime;
    const float f = (runtime.m_fTime - runtime.m_fLastSpawnTime) * fRate + runtime.m_fSpawnCarry;
    runtime.m_fLastSpawnTime = runtime.m_fTime;
    const int32_t nCount = static_cast<int32_t>(f);
    runtime.m_fSpawnCarry = f - static_cast<float>(nCount);
    return nCount;
}

// --- camera -------------------------------------------------------------------------------------------------------

CPlaceCameraObject::CPlaceCameraObject(CPlaceDocument& document)
    : CPlaceObject(document)
{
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
        for (CPlaceLayer* pLayer : m_layers)
            ar.WriteUInt32(pLayer ? GetDocument().IdOf(pLayer) : 0);
        ar.EndChunk();
        ar.EndChunk();
        return;
    }
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != kCameraChunk)
        throw CPlaceException("Invalid camera chunk");
    const int32_t nNumerator = static_cast<int32_t>(ar.ReadUInt32());
    SetAspect(nNumerator, static_cast<int32_t>(ar.ReadUInt32()));
    const uint32_t nWord = ar.ReadUInt32();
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
    if (header.version >= 257) {
        m_fDistance = ar.ReadFloat();
        m_fScale = ar.ReadFloat();
        m_fFieldOfView = ar.ReadFloat();
    }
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
        view = f > e ? CVector2{f * ch, ch} : CVector2{cw, cw / f};
    }
    const float g = std::tan(fAngle / 2.0f);
    if (bP && bQ)
        return {g * view.x * 100.0f * fC, g * view.y * 100.0f * fC};
    if (bP) {
        const float k = 2.0f * g * fB;
        return {k, view.y * k / view.x};
    }
    if (bQ)
        return {fC * g * view.x, fC * g * view.y};
    const float d = f < e ? 1.0f : f / e;
    return {2.0f * g * d, 2.0f * g / std::min(f, e)};
}

namespace {

bool HiddenOrInHiddenGroup(const CPlaceObject& object)
{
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
            if (!pLayer || pLayer->m_bFlagB || !m_layers.insert(pLayer).second)
                continue;
            const int32_t nLayer = IndexOfPointer(m_document, pLayer);
            if (nLayer < 0)
                continue;
            CPlaceObjectIterator it(m_document, nLayer);
            while (it.Next()) {
                auto* pCamera = Engine::DynamicCast<CPlaceCameraObject>(it.GetCurrent());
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
    walk.m_cameras.insert(pStart);
    walk.Visit(*pStart);
    CPlaceObjectIterator it(document);
    while (it.Next()) {
        auto* pCamera = Engine::DynamicCast<CPlaceCameraObject>(it.GetCurrent());
        if (pCamera && walk.m_cameras.count(pCamera) != 0)
            out.push_back(pCamera);
    }
}

// --- mesh ---------------------------------------------------------------------------------------------------------

CPlaceMeshObject::CPlaceMeshObject(CPlaceDocument& document) : CPlaceObject(document)
{
    m_parts.reserve(8);
}

CPlaceMeshObject::~CPlaceMeshObject()
{
    IPlaceObjectFactory& factory = GetDocument().GetFactory();
    while (!m_modifiers.empty()) {
        CPlaceBaseMeshModifier* pModifier = m_modifiers.back();
        factory.DetachModifier(*this, pModifier);
        if (!m_modifiers.empty() && m_modifiers.back() == pModifier)
            m_modifiers.pop_back();
        factory.DestroyModifier(pModifier);
    }
}

void CPlaceMeshObject::DropReferences(CPlaceObject& dying)
{
    struct CDrop final : IPlaceObjectVisitor {
        CPlaceObject* pDying;
        void VisitObject(CPlaceObject*& pObject) override
        {
            if (pObject == pDying)
                pObject = nullptr;
        }
    } drop;
    drop.pDying = &dying;
    for (CPlaceBaseMeshModifier* pModifier : m_modifiers)
        pModifier->RemapObjects(drop);
}

void CPlaceMeshObject::RebuildShape()
{
    for (CPlaceBaseMeshModifier* pModifier : m_modifiers)
        pModifier->Refresh();
}

void CPlaceMeshObject::VisitReferences(IPlaceReferenceVisitor& visitor)
{
    for (CPlaceBaseMeshModifier* pModifier : m_modifiers)
        pModifier->RemapSprites(visitor);
}

void CPlaceMeshObject::Update(double dTime, double dDelta)
{
    for (CPlaceMeshPart& part : m_parts)
        part.pTexture = nullptr;
    for (CPlaceBaseMeshModifier* pModifier : m_modifiers)
        pModifier->Apply(dTime, dDelta);
}

void CPlaceMeshObject::ResetModifiers()
{
    for (CPlaceBaseMeshModifier* pModifier : m_modifiers)
        pModifier->Reset();
}

int32_t CPlaceMeshObject::GetDrawBlendMode() const { return HasFlag(FLAG_OPAQUE) ? 4 : m_nBlendMode; }

bool CPlaceMeshObject::IsClear() const
{
    return (Engine::CColor::Pack(GetColor()) >> 24) == 0 && GetDrawBlendMode() != 4;
}

void CPlaceMeshObject::CheckSprites(IPlaceMessageSink& reporter)
{
    for (CPlaceBaseMeshModifier* pModifier : m_modifiers)
        pModifier->VisitMarkedSprites(reporter);
}

namespace {

// A modifier not yet attached to its mesh: destroyed through the factory when its record fails to read.
class CModifierOwner {
public:
    CModifierOwner(IPlaceObjectFactory& factory, CPlaceBaseMeshModifier* pModifier)
        : m_factory(factory), m_pModifier(pModifier)
    {
    }
    ~CModifierOwner()
    {
        if (m_pModifier)
            m_factory.DestroyModifier(m_pModifier);
    }
    CModifierOwner(const CModifierOwner&) = delete;
    CModifierOwner& operator=(const CModifierOwner&) = delete;
    CPlaceBaseMeshModifier* operator->() const { return m_pModifier; }
    CPlaceBaseMeshModifier* release() { return std::exchange(m_pModifier, nullptr); }

private:
    IPlaceObjectFactory& m_factory;
    CPlaceBaseMeshModifier* m_pModifier;
};

CString ModifierTypeName(const CPlaceBaseMeshModifier& modifier)
{
    return Engine::Reflection::DescriptorOf(modifier.GetType())->GetFullName();
}

// Keys the source's modifiers write, resolved to the source's references, for the target's reading.
CPlaceSpriteRefTable::CPairs WriteKeysOf(CPlaceDocument& document)
{
    CPlaceSpriteRefTable::CPairs pairs;
    CPlaceSpriteFileList& files = document.GetSpriteFiles();
    for (int32_t i = 0; i < files.GetFileCount(); ++i) {
        for (CPlaceSpriteRef* pReference : files.GetFile(i)->GetReferences())
            pairs.emplace_back(document.KeyOf(pReference), pReference);
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return pairs;
}

}  // namespace

void CPlaceMeshObject::Serialize(CArchive& ar, int32_t nPlaceVersion)
{
    CPlaceObject::Serialize(ar, nPlaceVersion);
    IPlaceObjectFactory& factory = GetDocument().GetFactory();
    if (ar.IsWriting()) {
        ar.WriteUInt32((m_bRenderFlag1 ? 1u : 0u) | (m_bRenderFlag2 ? 2u : 0u) |
                       (static_cast<uint32_t>(m_nBlendMode & 0xF) << 8));
        ar.WriteUInt32(static_cast<uint32_t>(m_modifiers.size()));
        for (CPlaceBaseMeshModifier* pModifier : m_modifiers) {
            ar.WriteString(ModifierTypeName(*pModifier));
            pModifier->Serialize(ar, nPlaceVersion);
        }
        return;
    }
    if (nPlaceVersion > 4129) {
        const uint32_t nWord = ar.ReadUInt32();
        m_bRenderFlag1 = (nWord & 1u) != 0;
        m_bRenderFlag2 = (nWord & 2u) != 0;
        m_nBlendMode = static_cast<int32_t>((nWord >> 8) & 0xF);
    }
    // A modifier record holds at least its (empty) type name.
    const uint32_t nCount = ReadPlaceRecordCount(ar, 1);
    m_modifiers.reserve(m_modifiers.size() + nCount);
    for (uint32_t i = 0; i < nCount; ++i) {
        CString name;
        ar.ReadString(name);
        Engine::Reflection::CType* pType = Engine::Reflection::Registry().FindType(name);
        if (!pType)
            throw Engine::CException("Can't find modifier by type name '%s'", name.CStr());
        CModifierOwner pModifier(factory, factory.CreateModifier(pType, *this));
        pModifier->Serialize(ar, nPlaceVersion);
        factory.AttachModifier(*this, pModifier.release());
    }
}

void CPlaceMeshObject::CopyTo(CPlaceObject& target) const
{
    CPlaceObject::CopyTo(target);
    auto* pTarget = Engine::DynamicCast<CPlaceMeshObject>(&target);
    if (!pTarget)
        return;
    pTarget->m_bRenderFlag1 = m_bRenderFlag1;
    pTarget->m_bRenderFlag2 = m_bRenderFlag2;
    pTarget->m_nBlendMode = m_nBlendMode;
    if (m_modifiers.empty())
        return;
    CPlaceDocument& source = GetDocument();
    CPlaceDocument& destination = pTarget->GetDocument();
    CMemFile file;
    {
        CArchive writer(&file, true);
        for (CPlaceBaseMeshModifier* pModifier : m_modifiers)
            pModifier->Serialize(writer, kCopyPlaceVersion);
    }
    // While the copies read, the target's table resolves the keys the source wrote.
    CPlaceSpriteRefTable::CPairs keys = WriteKeysOf(source);
    std::swap(keys, destination.GetPairs());
    struct SRestore {
        CPlaceSpriteRefTable::CPairs& kept;
        CPlaceSpriteRefTable::CPairs& table;
        ~SRestore() { std::swap(kept, table); }
    } restore{keys, destination.GetPairs()};
    CMemFile in(file.GetData(), file.GetSize());
    CArchive reader(&in, false);
    IPlaceObjectFactory& factory = destination.GetFactory();
    for (CPlaceBaseMeshModifier* pModifier : m_modifiers) {
        CModifierOwner pCopy(factory,
                             factory.CreateModifier(Engine::Reflection::DescriptorOf(pModifier->GetType()), *pTarget));
        pCopy->Serialize(reader, kCopyPlaceVersion);
        factory.AttachModifier(*pTarget, pCopy.release());
    }
}

}  // namespace PlaceSDK
