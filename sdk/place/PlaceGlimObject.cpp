/*
 * Stores, copies and evaluates one particle emitter of a scene. Reading runs from the base object
 * through timing and flags to the emitter link, then attaches callbacks and rebuilds the shape, so
 * that emission points are drawn from data that fits the flags. The link is an id looked up in the
 * document's reference table, which must be filled before the objects are read. Time restarts and
 * emission points depend on the same two flag bytes, so a change of flags or spline needs
 * RebuildShape before the next point is taken.
 */
#include "sdk/place/PlaceGlimObject.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/PlaceException.h"
#include "engine/core/Polyline.h"
#include "engine/core/Random.h"
#include "sdk/place/PlaceDocument.h"

namespace PlaceSDK {

using Engine::CRefPtr;
using Engine::CString;
using Engine::Geometry::CMatrix;
using Engine::Geometry::CSpline;
using Engine::Geometry::CVector3;

namespace {

constexpr uint32_t kEmitterChunk = 0x5151;
constexpr uint32_t kEmitterVersion = 260;
constexpr uint32_t kEmitterLinkVersion = 257;

}  // namespace

CPlaceGlimObject::~CPlaceGlimObject()
{
    m_pEmitter = nullptr;
    m_triangles.Clear();
}

void CPlaceGlimObject::CopyTo(CPlaceObject& target) const
{
    CPlaceObject::CopyTo(target);
    // A target of another kind keeps just the base part copied above.
    auto* pTarget = Engine::DynamicCast<CPlaceGlimObject>(&target);
    if (!pTarget)
        return;
    pTarget->m_triangles = m_triangles;
    pTarget->m_fShapeOffset = m_fShapeOffset;
    pTarget->m_fShapeSpread = m_fShapeSpread;
    pTarget->m_nEmitterFlags = static_cast<uint8_t>((pTarget->m_nEmitterFlags & ~EMITTER_PAUSE_OFFSCREEN) |
                                                    (m_nEmitterFlags & EMITTER_PAUSE_OFFSCREEN));
    pTarget->m_pEmitter = nullptr;
    // The runtime is not shared with the source. The target's document may be a different one, so
    // the file is looked up there by name, added if absent, and a new runtime is made from it. An
    // emitter without a file goes under the empty name.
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
    // The pause bit was taken over above and is kept here, while the other seven bits come from
    // the source. With target 0x01 and source 0x0A, the first step gives 0x00 and this one 0x0A.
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
            // Fewer than three keys enclose no area, so there is nothing to triangulate.
            if (pSpline->GetKeyCount() < 3) {
                m_triangles.Clear();
            } else {
                Engine::Geometry::CPolyline polyline;
                polyline.BuildFromSpline(*pSpline, 0.1f);
                m_triangles.Build(polyline);
            }
        } else {
            // Old triangles may stay behind in this branch; GetEmitPoint does not read them while
            // the area bit is clear.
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
// Reader and writer share this table, so a changed row changes the file format in both directions.
// The default flags (activity mode, reserved 3, area mask) give the word 1: bit 0 is set, and the
// inverted bits 2 and 7 stay clear because their flags are set.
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
        // Id 0 stands for no emitter, and then no runtime data follows; the reader stops at the
        // same point.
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
    // Marks the reference as used by an object. The new runtime then reads its own data, which
    // directly follows the id.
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
    // Files before 258 hold neither times nor flags word, so the defaults are set here. The two
    // spline bits keep their present values, and the shape flags, spawn rate and slot count are
    // left alone.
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
        // Spawn rate came with 259 and the slot count with 260, both placed ahead of the flags
        // word. Older files leave the object's present values, 10 and 100 on a fresh object.
        if (nVersion > 258)
            m_fSpawnRate = ar.ReadFloat();
        if (nVersion > 259)
            m_nMaxSlots = ar.ReadInt32();
        const uint32_t nWord = ar.ReadUInt32();
        // The table covers all eight emitter bits, so they start from zero; shape bits outside the
        // table are carried over.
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
    // Callbacks come after the link because reading it replaces the runtime, and the shape is
    // rebuilt last, from the flags just read.
    GetDocument().GetFactory().AttachEmitterCallbacks(*this);
    RebuildShape();
}

void CPlaceGlimObject::UpdateTime(float& fTime, bool bAlive)
{
    if (m_nEmitterFlags & EMITTER_NO_RESTART)
        return;
    if (bAlive)
        m_fLastActiveTime = fTime;
    // In activity mode the silence must exceed the limit: with the defaults, last alive at 1.0 and
    // now at 1.25 gives 0.25 > 0.2 and restarts. In lifetime mode, reaching 3.0 is enough. Time
    // past the limit is dropped, not carried into the next run.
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
    // Key points win when both spline flags are set, and this is the one branch that uses the
    // index.
    if ((m_nEmitterFlags & EMITTER_FROM_KEY_POINTS) && pSpline) {
        const int32_t nCount = pSpline->GetKeyCount();
        if (nCount == 0)
            return {};
        // The index wraps in both directions. With 4 keys, 5 gives key 1, and -1 leaves the
        // remainder -1, which becomes key 3.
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
                // A spread of exactly 1 ignores the offset and uses the draw as it is. Otherwise a
                // spread of 0.5 and an offset of 0.25 turn a draw of 0.4 into 0.45. Without the
                // rate mode the position is the fixed offset.
                u = m_fShapeSpread == 1.0f ? r : r * m_fShapeSpread + m_fShapeOffset;
            }
            point = pSpline->GetPointAt(u);
        }
    } else {
        return {};
    }
    const CMatrix world = GetWorldMatrix();
    const CVector3 placed = world.TransformPoint(point);
    // Taking off the translation column leaves the rotated and scaled offset from the object's
    // origin. The early returns above give a zero offset.
    return {placed.x - world.m[0][3], placed.y - world.m[1][3], placed.z - world.m[2][3]};
}

}  // namespace PlaceSDK
