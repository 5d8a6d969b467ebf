/*
 * Resizes, intersects, rounds and hit-tests rectangles. Inflate and Deflate move the edges first
 * and then share one clamp, so neither leaves crossed edges. The float tests count touching edges
 * as contact, while the integer ones treat right and bottom as outside.
 */
#include "engine/core/Rect.h"

#include "engine/core/Point.h"

#include <algorithm>
#include <cmath>

namespace Engine::Geometry {

namespace {

// Deflating {0, 0, 4, 4} by 3 gives left 3 and right 1; left then moves back to 1, and top
// likewise.
template <typename TRect>
void ClampCrossedEdges(TRect& r)
{
    if (r.right < r.left)
        r.left = r.right;
    if (r.top > r.bottom)
        r.top = r.bottom;
}

// Integer edges are moved in 64 bits and saturated so that a huge inflate cannot overflow.
int32_t Saturate(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

void CRect::Inflate(float dx, float dy)
{
    left -= dx;
    top -= dy;
    right += dx;
    bottom += dy;
    ClampCrossedEdges(*this);
}

void CRect::Deflate(float dx, float dy)
{
    left += dx;
    top += dy;
    right -= dx;
    bottom -= dy;
    ClampCrossedEdges(*this);
}

bool CRect::Intersects(const CRect& a, const CRect& b)
{
    // Compares twice the distance between centres with the summed widths, which saves the halving:
    // 0..2 and 2..6 give 6 <= 6, so they touch.
    const bool horizontal = std::fabs((b.left + b.right) - (a.left + a.right)) <=
                            (a.right - a.left) + (b.right - b.left);
    const bool vertical = std::fabs((b.top + b.bottom) - (a.top + a.bottom)) <=
                          (a.bottom - a.top) + (b.bottom - b.top);
    return horizontal && vertical;
}

bool CRect::Intersection(const CRect& a, const CRect& b, CRect& out)
{
    if (!Intersects(a, b))
        return false;
    // Each field depends only on the same field of a and b, so out may be either of them.
    out.left = std::max(a.left, b.left);
    out.top = std::max(a.top, b.top);
    out.right = std::min(a.right, b.right);
    out.bottom = std::min(a.bottom, b.bottom);
    return true;
}

void CIntRect::Inflate(int32_t dx, int32_t dy)
{
    left = Saturate(int64_t{left} - dx);
    top = Saturate(int64_t{top} - dy);
    right = Saturate(int64_t{right} + dx);
    bottom = Saturate(int64_t{bottom} + dy);
    ClampCrossedEdges(*this);
}

void CIntRect::Deflate(int32_t dx, int32_t dy)
{
    left = Saturate(int64_t{left} + dx);
    top = Saturate(int64_t{top} + dy);
    right = Saturate(int64_t{right} - dx);
    bottom = Saturate(int64_t{bottom} - dy);
    ClampCrossedEdges(*this);
}

CIntRect RoundRect(const CRect& r)
{
    return {RoundHalfUp(r.left), RoundHalfUp(r.top), RoundHalfUp(r.right), RoundHalfUp(r.bottom)};
}

bool IntRectsOverlap(const CIntRect& a, const CIntRect& b)
{
    // Without this an empty {5, 5, 5, 5} inside {0, 0, 10, 10} would pass the comparisons below.
    if (a.left >= a.right || a.top >= a.bottom || b.left >= b.right || b.top >= b.bottom)
        return false;
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

CIntRect IntersectIntRect(const CIntRect& a, const CIntRect& b)
{
    // Disjoint spans come out crossed, not collapsed: 0..2 and 5..8 give left 5, right 2.
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool PointInRect(const CIntRect& r, const CPoint& p)
{
    // Half-open edges give a point on the border of two abutting rectangles to just one.
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

} // namespace Engine::Geometry
