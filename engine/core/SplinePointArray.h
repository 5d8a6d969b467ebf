#pragma once
// A named path as places store it: spline objects and the spline motion controller of the scene animation hold one.

#include "engine/core/Spline.h"
#include "engine/core/String.h"

class CArchive;

namespace PlaceSDK {

// The key points of a spline as chunk 0xCACA, either way. Reading appends the stored keys to the spline's own, sets
// its closed flag, recomputes the handles their modes ask for and measures it again; a wrong chunk id throws the empty
// CPlaceException with the spline as it was.
void SerializeSpline(CArchive& ar, Engine::Geometry::CSpline& spline);

class CSplinePointArray {
public:
    const Engine::CString& GetName() const { return m_name; }
    void SetName(const Engine::CString& name) { m_name = name; }
    Engine::Geometry::CSpline& GetSpline() { return m_spline; }
    const Engine::Geometry::CSpline& GetSpline() const { return m_spline; }
    // The spline's record (the name is not stored).
    void Serialize(CArchive& ar) { SerializeSpline(ar, m_spline); }

    // Brings what depends on the key points up to date after they moved: the handles of the automatic and mirrored
    // kinds are left to the place editor's rules; the arc-length table is measured again.
    void UpdateHandles();
    // Bends segment nSegment so that it passes through point at Bezier parameter t: both inner handles move by the
    // same offset (at an end of the segment, the key point itself moves). Nothing for a segment that does not exist.
    void MoveCurveTo(int nSegment, float t, const Engine::Geometry::CVector3& point);

private:
    Engine::CString m_name;
    Engine::Geometry::CSpline m_spline;
};

}  // namespace PlaceSDK
