#pragma once

#include "engine/core/Vector.h"

#include <vector>

// A shape triangulated once, with each triangle's area, so that uniformly distributed random points inside the
// shape cost one area walk and three draws of the program-wide generator each.

namespace Engine::Geometry {

class CPolyline;

// Refuses an outline the tessellator cannot take, before it starts: a point that is not a finite number (it crashes
// on such points or makes triangles of garbage), more points than its 16-bit vertex range, or more crossings of the
// edges than that range holds beside the points (every crossing becomes a vertex, and the tessellator runs over all
// of them before it can tell that they overflow: minutes and gigabytes for an outline crossing itself millions of
// times). Throws a place's error (CPlaceException) saying which; fast at any size.
void CheckTessellatableOutline(const CPolyline& polyline);

// 40 bytes: three corners and the area in the x-y plane.
struct CTriangle
{
    CVector3 corners[3];
    float area = 0.0f;

    // |cross product of the edges from corner 0| / 2 over x and y; z is carried but not measured.
    float ComputeArea() const;
};

// A uniform point inside the triangle; draws two values of the program-wide generator.
CVector3 RandomPointInTriangle(const CTriangle& triangle);

class CTriangleList
{
public:
    // Replaces the content by the triangles of the polygon (non-zero winding). Throws the tessellator's CException
    // and leaves the content as it was when the polygon cannot be tessellated, and CheckTessellatableOutline's error
    // for an outline the tessellator cannot take.
    void Build(const CPolyline& polyline);
    void RecomputeAreas();
    // Sums the areas in order from the first triangle.
    void UpdateTotalArea();
    // A uniform point inside the shape; (0, 0, 0) without drawing anything when the list is empty.
    CVector3 GetRandomPoint() const;
    // The triangle an area position r in [0, total] falls into; the last triangle takes whatever remains, so float
    // error never runs past the end. -1 when the list is empty.
    int FindTriangleAt(float r) const;
    void Clear();

    void AddTriangle(const CTriangle& triangle) { m_Triangles.push_back(triangle); }
    int GetTriangleCount() const { return static_cast<int>(m_Triangles.size()); }
    const CTriangle& GetTriangle(int nIndex) const { return m_Triangles[nIndex]; }
    float GetTotalArea() const { return m_fTotalArea; }

private:
    std::vector<CTriangle> m_Triangles;
    float m_fTotalArea = 0.0f;
};

} // namespace Engine::Geometry
