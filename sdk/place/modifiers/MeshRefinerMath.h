#pragma once
// The small helpers the refinement's source files share: the limits, the corner steps around a triangle, the error
// and the two position tests. Only those source files include it, so its arithmetic too is built without
// floating-point contraction.

#include "engine/core/Exception.h"

namespace PlaceSDK::MeshRefinement {

inline constexpr int kMaxInsertions = 300;
inline constexpr int kMaxVertices = 65536;

inline int Next(int i) { return (i + 1) % 3; }
inline int Prev(int i) { return (i + 2) % 3; }

[[noreturn]] inline void Fatal(const char* message) { throw Engine::CException("%s", message); }

inline double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

inline bool OnSegment(double px, double py, double ax, double ay, double bx, double by, double t2)
{
    double dx = bx - ax, dy = by - ay;
    double len2 = dx * dx + dy * dy;
    double dot = (px - ax) * dx + (py - ay) * dy;
    if (dot < 0.0 || dot > len2)
        return false;
    double cross = dx * (py - ay) - dy * (px - ax);
    return cross * cross <= t2 * len2;
}

}  // namespace PlaceSDK::MeshRefinement
