/*
 * Checks an outline, has it tessellated and copies the result into self-contained triangles whose
 * areas serve as weights for random points. Build runs that path and ends by refreshing each area
 * and then their sum. Sampling scales one draw by the sum, walks the areas to pick a triangle, and
 * spends two more draws on a position inside it.
 */
#include "engine/core/TriangleList.h"

#include "engine/core/PlaceException.h"
#include "engine/core/Polyline.h"
#include "engine/core/Random.h"
#include "engine/core/Tessellator.h"

#include <cmath>

namespace Engine::Geometry {

namespace {

// The generator's full range mapped onto [0, 1], both ends included.
float DrawUnit()
{
    return static_cast<float>(static_cast<double>(GetGlobalRandom().Next()) / 4294967295.0);
}

} // namespace

float CTriangle::ComputeArea() const
{
    const CVector3& c0 = corners[0];
    const CVector3& c1 = corners[1];
    const CVector3& c2 = corners[2];
    // Corners (0,0), (4,0), (0,3) give |4 * 3 - 0 * 0| / 2 = 6. The absolute value makes the
    // corner order irrelevant.
    return std::fabs((c1.x - c0.x) * (c2.y - c0.y) - (c2.x - c0.x) * (c1.y - c0.y)) * 0.5f;
}

CVector3 RandomPointInTriangle(const CTriangle& triangle)
{
    float a = DrawUnit();
    float b = DrawUnit();
    // Folding the far half of the parallelogram back keeps the distribution uniform over the triangle.
    if (a + b > 1.0f) {
        // Draws of 0.75 and 0.5 sum to 1.25 and become 0.25 and 0.5, which leaves 0.25 for c, so
        // no weight is negative.
        a = 1.0f - a;
        b = 1.0f - b;
    }
    const float c = 1.0f - a - b;
    const CVector3* p = triangle.corners;
    return {a * p[0].x + b * p[1].x + c * p[2].x, a * p[0].y + b * p[1].y + c * p[2].y,
            a * p[0].z + b * p[1].z + c * p[2].z};
}

void CheckTessellatableOutline(const CPolyline& polyline)
{
    const int nPoints = polyline.GetPointCount();
    for (int i = 0; i < nPoints; ++i) {
        const CVector3& p = polyline.GetPoint(i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            throw PlaceSDK::CPlaceException("Outline point %d of %d is not a finite number", i, nPoints);
    }
    // Past the range the tessellator drops points but still sweeps over the crossings of all the edges it got.
    if (nPoints > CTessellator::MAX_VERTICES)
        throw PlaceSDK::CPlaceException("Outline of %d points exceeds the tessellator's %d vertices", nPoints,
                                        CTessellator::MAX_VERTICES);
    // Points and crossings share one vertex budget: an outline of 4 points may have 65532
    // crossings.
    const int nMaxCrossings = CTessellator::MAX_VERTICES - nPoints;
    if (polyline.CountSelfCrossings(nMaxCrossings) > nMaxCrossings)
        throw PlaceSDK::CPlaceException("Outline of %d points crosses itself more than %d times", nPoints,
                                        nMaxCrossings);
}

void CTriangleList::Build(const CPolyline& polyline)
{
    // Both calls can throw, so they come before Clear; a refused polygon then leaves the old
    // triangles in place.
    CheckTessellatableOutline(polyline);
    CTessellator tessellator;
    tessellator.Tessellate(polyline);
    Clear();
    const uint16_t* pIndices = tessellator.GetIndices();
    const CTessellator::CVertex* pVertices = tessellator.GetVertices();
    const int nTriangles = tessellator.GetIndexCount() / 3;
    m_Triangles.reserve(nTriangles);
    for (int i = 0; i < nTriangles; ++i) {
        CTriangle triangle;
        for (int k = 0; k < 3; ++k) {
            const CTessellator::CVertex& v = pVertices[pIndices[3 * i + k]];
            triangle.corners[k] = {v.x, v.y, v.z};
        }
        m_Triangles.push_back(triangle);
    }
    RecomputeAreas();
    UpdateTotalArea();
}

void CTriangleList::RecomputeAreas()
{
    for (CTriangle& triangle : m_Triangles)
        triangle.area = triangle.ComputeArea();
}

// Adds up the stored areas without measuring them, so RecomputeAreas must come first when corners
// have changed. AddTriangle does not touch the total, which stays out of date until this runs.
void CTriangleList::UpdateTotalArea()
{
    m_fTotalArea = 0.0f;
    for (const CTriangle& triangle : m_Triangles)
        m_fTotalArea += triangle.area;
}

CVector3 CTriangleList::GetRandomPoint() const
{
    if (m_Triangles.empty())
        return {};
    const float r = m_fTotalArea * DrawUnit();
    return RandomPointInTriangle(m_Triangles[FindTriangleAt(r)]);
}

int CTriangleList::FindTriangleAt(float r) const
{
    const int nCount = GetTriangleCount();
    if (nCount == 0)
        return -1;
    // With areas 2, 3 and 5, r = 4 passes the first triangle, leaving 2, and stops at index 1. The
    // strict comparison passes over a triangle of zero area unless it is the last.
    int i = 0;
    while (i < nCount) {
        if (i == nCount - 1 || r < m_Triangles[i].area)
            break;
        r -= m_Triangles[i].area;
        ++i;
    }
    return i;
}

void CTriangleList::Clear()
{
    m_Triangles.clear();
    m_fTotalArea = 0.0f;
}

} // namespace Engine::Geometry
