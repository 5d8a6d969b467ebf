#pragma once

#include <cstdint>

// Float and integer rectangles {left, top, right, bottom}. A rectangle is empty when right <= left or
// bottom <= top; nothing normalises a rectangle unless it says so.

namespace Engine::Geometry {

struct CPoint;

struct CRect
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    // Grows by dx on the left and right and dy on the top and bottom; a negative amount that crosses the edges
    // over collapses the rectangle onto its right and bottom edges.
    void Inflate(float dx, float dy);
    // Shrinks by dx and dy on each side, collapsing onto the right and bottom edges when it crosses over.
    void Deflate(float dx, float dy);
    // True when the rectangles share any point, an edge or a corner included.
    static bool Intersects(const CRect& a, const CRect& b);
    // Writes the common part into out when the rectangles intersect; out is left alone otherwise.
    static bool Intersection(const CRect& a, const CRect& b, CRect& out);

    bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CRect& o) const { return !(*this == o); }
};

struct CIntRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    // The same rules as CRect::Inflate and CRect::Deflate, in integers.
    void Inflate(int32_t dx, int32_t dy);
    void Deflate(int32_t dx, int32_t dy);

    bool operator==(const CIntRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CIntRect& o) const { return !(*this == o); }
};

// Rounds each field as RoundPoint does.
CIntRect RoundRect(const CRect& r);
// True only for two non-empty rectangles that share an area; touching edges do not overlap.
bool IntRectsOverlap(const CIntRect& a, const CIntRect& b);
// The common part; empty when the rectangles do not overlap.
CIntRect IntersectIntRect(const CIntRect& a, const CIntRect& b);
// Left and top edges inside, right and bottom edges outside.
bool PointInRect(const CIntRect& r, const CPoint& p);

} // namespace Engine::Geometry
