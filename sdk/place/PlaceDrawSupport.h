#pragma once
// What the drawing of sprites, meshes and camera views shares.

#include "engine/core/Matrix.h"
#include "engine/core/Matrix23.h"
#include "engine/graphics/DrawContext.h"

#include <cstdint>

namespace PlaceSDK {

// The draw flags of the blend modes 0..4; other modes blend by the device's default.
inline uint32_t BlendFlags(int32_t nMode)
{
    static const uint32_t kFlags[] = {0x40, 0x200, 0x80, 0x100, 0x400};
    return nMode >= 0 && nMode < 5 ? kFlags[nMode] : 0;
}

// Draws the context's queue when the scope ends, also by an exception.
struct SFlushOnExit {
    Engine::Graphics::CDrawContext& context;
    ~SFlushOnExit() { context.Flush(); }
};

// The 2D part of a 3D map: x and y rows, z column dropped.
inline Engine::Geometry::CMatrix23 To2D(const Engine::Geometry::CMatrix& m)
{
    Engine::Geometry::CMatrix23 r;
    r.a = m.m[0][0];
    r.b = m.m[0][1];
    r.tx = m.m[0][3];
    r.c = m.m[1][0];
    r.d = m.m[1][1];
    r.ty = m.m[1][3];
    return r;
}

}  // namespace PlaceSDK
