#pragma once

#include "engine/core/Matrix.h"
#include "engine/core/Matrix23.h"
#include "engine/core/Vector.h"

#include <array>
#include <cstdint>
#include <vector>

// Paths: chains of cubic Bezier segments through key points, open or closed, with a table of sampled arc lengths
// so that a path can be travelled at constant speed.

namespace Engine::Geometry {

// One coordinate of a cubic Bezier curve at t.
float Bezier3(float p0, float p1, float p2, float p3, float t);
// The exact derivative of Bezier3 with respect to t.
float Bezier3Derivative(float p0, float p1, float p2, float p3, float t);

// The two halves of a cubic Bezier curve cut at t (de Casteljau); together they trace the original curve.
struct CBezierHalves
{
    std::array<CVector3, 4> first;
    std::array<CVector3, 4> second;
};
CBezierHalves SplitBezier(const CVector3& p0, const CVector3& p1, const CVector3& p2, const CVector3& p3, float t);

class CSpline
{
public:
    struct CKeyPoint
    {
        CVector3 position;
        // Absolute control point of the segment that ends at this key.
        CVector3 inHandle;
        // Absolute control point of the segment that starts at this key.
        CVector3 outHandle;
        // How each handle is kept (EHandleMode; other values leave the handle as it is).
        int32_t inKind = HANDLE_STRAIGHT;
        int32_t outKind = HANDLE_STRAIGHT;
    };

    enum EHandleMode : int32_t {
        // One third of the way towards the neighbouring key on its side.
        HANDLE_STRAIGHT = 1,
        // The out-handle mirrors the in-handle through the key.
        HANDLE_SMOOTH = 2,
        // Set by InsertPoint on the neighbours of a key cut into a curve; kept as it is.
        HANDLE_FREE = 3,
    };

    // A key point in the order files and callers exchange it: handles first, then the position and the modes.
    struct CExchangePoint
    {
        CVector3 inHandle;
        CVector3 outHandle;
        CVector3 position;
        int32_t inMode = HANDLE_STRAIGHT;
        int32_t outMode = HANDLE_STRAIGHT;
    };

    // A place on the path: a segment and the Bezier parameter inside it.
    struct CSegmentPos
    {
        int segment = 0;
        float t = 0.0f;
    };

    // The samples of the arc-length table per key.
    static constexpr int SAMPLES_PER_SEGMENT = 16;

    std::vector<CKeyPoint>& GetKeys() { return m_Keys; }
    const std::vector<CKeyPoint>& GetKeys() const { return m_Keys; }
    int GetKeyCount() const { return static_cast<int>(m_Keys.size()); }
    void AddKey(const CKeyPoint& key) { m_Keys.push_back(key); }

    bool IsClosed() const { return m_bClosed; }
    void SetClosed(bool bClosed) { m_bClosed = bClosed; }

    // n segments when closed, n - 1 when open (never below 0).
    int GetSegmentCount() const;
    // Total arc length as measured by the last RebuildLengthTable.
    float GetLength() const { return m_fLength; }
    // Entry 16 * i + k is the fraction of the length reached at (k + 1) / 16 of segment i.
    const std::vector<float>& GetLengthTable() const { return m_LengthTable; }

    // Segment i runs from key i to key i + 1, wrapping to key 0 after the last key; i must be in [0, n - 1].
    CVector3 GetSegmentPoint(int nSegment, float t) const;
    CVector3 GetSegmentTangent(int nSegment, float t) const;

    // Key i in the exchange order; i must be in [0, n - 1].
    CExchangePoint GetKeyPoint(int i) const;
    // Key i in the keys' own order.
    static CKeyPoint FromExchange(const CExchangePoint& point);
    // Applies the straight rule to the two handles of segment i (an open path's last key pairs with itself).
    void UpdateSegmentHandles(int i);
    // Recomputes every handle whose mode asks for it; run after the keys were read or moved.
    void UpdateHandles();
    // Cuts a new key into segment i at Bezier parameter t and moves it (with its handles) to position. A curved
    // segment is split so that its shape stays, a straight one gets a straight key. The path needs a key.
    void InsertPoint(int i, float t, const CVector3& position);

    // Moves every position and handle by m; the length table is left as it was until the next rebuild.
    void Transform(const CMatrix& m);

    // Measures the path again; call after the keys or the closed flag change and before the length-based queries.
    void RebuildLengthTable();

    // The place at fraction u of the length (closed paths wrap u, open paths clamp it).
    CSegmentPos GetPoint(float u) const;
    CVector3 GetPointAt(float u) const;
    // The fraction of the length at a place on the path; t in [0, 1].
    float SegmentToParameter(int nSegment, float t) const;
    // The place at u when every segment counts the same, regardless of its length.
    CSegmentPos ParameterToSegment(float u) const;

    // Bezier parameter of the point of one segment nearest to the target, by narrowing sampling passes.
    float FindNearestOnSegment(int nSegment, const CVector3& target) const;
    // The nearest place on the whole path; the segment is -1 (and t left alone) when there is no segment.
    void FindNearestPoint(const CVector3& target, int& nSegment, float& t) const;

    // The 2D transform that carries the first, middle and last keys onto the three targets; with fewer than three
    // keys, FitSimilarity.
    CMatrix23 FitTransform(const CVector2& firstTarget, const CVector2& middleTarget, const CVector2& lastTarget) const;
    // The rotation, uniform scale and translation that carry the first key onto one target and the last onto the other.
    CMatrix23 FitSimilarity(const CVector2& firstTarget, const CVector2& lastTarget) const;

private:
    std::vector<CKeyPoint> m_Keys;
    float m_fLength = 0.0f;
    std::vector<float> m_LengthTable;
    bool m_bClosed = false;
};

} // namespace Engine::Geometry
