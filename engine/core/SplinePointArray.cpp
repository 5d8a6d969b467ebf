/*
 * Stores the keys of a spline in a versioned chunk, reads them back, and bends a segment through a
 * chosen point. Both directions pass through TransferKey and TransferPoint, which keeps the field
 * order in one place. A read rebuilds handles and then lengths, while a bend just measures the
 * lengths again.
 */
#include "engine/core/SplinePointArray.h"

#include "engine/core/Archive.h"
#include "engine/core/PlaceException.h"

namespace PlaceSDK {

using Engine::Geometry::CSpline;
using Engine::Geometry::CVector3;

namespace {

constexpr uint32_t kSplineChunk = 0xCACA;
constexpr uint32_t kSplineVersion = 258;
constexpr uint32_t kSplineSubChunk = 0x100;
// Before version 258 the points are flat: no z.
constexpr uint32_t kFirstVersionWithDepth = 258;
// Three points of two floats and two modes make 32 bytes; depth adds three floats, for 44. The
// 64-bit type keeps the product with a large count from wrapping.
constexpr int64_t kFlatPointBytes = 6 * 4 + 2 * 4;

// Writing puts out all three components whatever bDepth says; the flag matters when reading, where
// a flat point gets z = 0.
void TransferPoint(CArchive& ar, CVector3& v, bool bDepth)
{
    if (ar.IsWriting()) {
        ar.WriteVector3(v.x, v.y, v.z);
        return;
    }
    v.x = ar.ReadFloat();
    v.y = ar.ReadFloat();
    v.z = bDepth ? ar.ReadFloat() : 0.0f;
}

void TransferKey(CArchive& ar, CSpline::CExchangePoint& point, bool bDepth)
{
    TransferPoint(ar, point.inHandle, bDepth);
    TransferPoint(ar, point.outHandle, bDepth);
    TransferPoint(ar, point.position, bDepth);
    if (ar.IsWriting()) {
        ar.WriteUInt32(static_cast<uint32_t>(point.inMode));
        ar.WriteUInt32(static_cast<uint32_t>(point.outMode));
    } else {
        point.inMode = static_cast<int32_t>(ar.ReadUInt32());
        point.outMode = static_cast<int32_t>(ar.ReadUInt32());
    }
}

}  // namespace

void SerializeSpline(CArchive& ar, CSpline& spline)
{
    if (ar.IsWriting()) {
        ar.BeginChunk(kSplineChunk, kSplineVersion);
        ar.WriteUInt32(static_cast<uint32_t>(spline.GetKeyCount()));
        ar.WriteBoolAsInt(spline.IsClosed());
        // The reader skips exactly one chunk between the closed flag and the keys, so this empty
        // one has to be written here.
        ar.BeginChunk(kSplineSubChunk, 1);
        ar.EndChunk();
        for (int i = 0; i < spline.GetKeyCount(); ++i) {
            CSpline::CExchangePoint point = spline.GetKeyPoint(i);
            TransferKey(ar, point, true);
        }
        ar.EndChunk();
        return;
    }
    const CArchive::SChunkHeader header = ReadPlaceChunkHeader(ar, kSplineChunk);
    const bool bDepth = header.version >= kFirstVersionWithDepth;
    const uint32_t nCount = ar.ReadUInt32();
    const bool bClosed = ar.ReadBoolAsInt();
    ar.SkipChunk(ar.ReadChunkHeader());
    // The count sizes the key list: the stream must hold that many points first.
    if (int64_t{nCount} * (bDepth ? kFlatPointBytes + 3 * 4 : kFlatPointBytes) > ar.GetBytesLeft())
        throw CPlaceException();
    // The spline is untouched up to this point, so a count too large for the stream leaves it as
    // it was.
    std::vector<CSpline::CKeyPoint>& keys = spline.GetKeys();
    keys.reserve(keys.size() + nCount);
    for (uint32_t i = 0; i < nCount; ++i) {
        CSpline::CExchangePoint point;
        TransferKey(ar, point, bDepth);
        keys.push_back(CSpline::FromExchange(point));
    }
    // The order matters: the closed flag decides which keys are neighbours, and the lengths must
    // be sampled from the finished handles.
    spline.SetClosed(bClosed);
    spline.UpdateHandles();
    spline.RebuildLengthTable();
}

void CSplinePointArray::UpdateHandles()
{
    // The spline's own UpdateHandles is not called, as it would pull straight handles back into
    // line and undo a bend made by MoveCurveTo.
    m_spline.RebuildLengthTable();
}

void CSplinePointArray::MoveCurveTo(int nSegment, float t, const CVector3& point)
{
    // An empty path has no segments, so this check also protects the modulo by the key count
    // below.
    if (nSegment < 0 || nSegment >= m_spline.GetSegmentCount())
        return;
    std::vector<CSpline::CKeyPoint>& keys = m_spline.GetKeys();
    CSpline::CKeyPoint& from = keys[static_cast<std::size_t>(nSegment)];
    CSpline::CKeyPoint& to = keys[static_cast<std::size_t>(nSegment + 1) % keys.size()];
    const CVector3 current = m_spline.GetSegmentPoint(nSegment, t);
    const CVector3 miss{point.x - current.x, point.y - current.y, point.z - current.z};
    auto move = [&miss](CVector3& v, float f) {
        v.x += miss.x * f;
        v.y += miss.y * f;
        v.z += miss.z * f;
    };
    // Moving both inner handles by d moves the point at t by 3t(1 - t)d; near an end that weight vanishes, so the
    // end's key point (with its handles) is what moves.
    const float fWeight = 3.0f * t * (1.0f - t);
    // At t = 0.5 the weight is 0.75, so a miss of 3 moves both handles by 4. The limit keeps the
    // factor below 100.
    if (fWeight > 0.01f) {
        move(from.outHandle, 1.0f / fWeight);
        move(to.inHandle, 1.0f / fWeight);
    } else {
        // The neighbouring segment shares this key, so it changes shape too.
        CSpline::CKeyPoint& end = t < 0.5f ? from : to;
        move(end.position, 1.0f);
        move(end.inHandle, 1.0f);
        move(end.outHandle, 1.0f);
    }
    UpdateHandles();
}

}  // namespace PlaceSDK
