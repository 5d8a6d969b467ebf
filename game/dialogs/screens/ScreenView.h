#pragma once
// The screens' renderer and its view: the screen's size, the cursor, and the view transform the sprites and the
// particles draw in.

#include "engine/app/GameApplication.h"
#include "engine/core/Vector.h"

#include <cstdint>

namespace Engine {
class CGlimParticleSystem;
}

namespace Engine::Graphics {
class CGraphics;
}

namespace Engine::Geometry {
struct CMatrix23;
struct CRect;
}  // namespace Engine::Geometry

// The application's renderer; null without one (or without an application).
Engine::Graphics::CGraphics* ScreenGraphics(Engine::CApplication* pApp);
// The screen width and height in pixels; 0 x 0 without a renderer.
void ScreenSize(Engine::CApplication* pApp, int32_t& nWidth, int32_t& nHeight);
// Sets the renderer's cursor mode (15 hides the pointer, 1 shows the arrow); nothing without a renderer.
void SetScreenCursorMode(Engine::CApplication* pApp, int32_t nMode);
// Makes the matrix the renderer's view transform and hands it to the particle system (when given) as a 3 x 4
// matrix, so that its emitters draw in the view of the sprites around them.
void ApplyViewTransform(Engine::CApplication* pApp, const Engine::Geometry::CMatrix23& view,
                        Engine::CGlimParticleSystem* pParticles);
// The application's fit transform as the renderer's view transform.
Engine::Geometry::CMatrix23 ViewMatrixOf(const Engine::STransform2x3& fit);
// Moves the rectangle so that its first corner lies on the point; the second corner moves by the same amount.
void ShiftPointAnchor(Engine::Geometry::CRect& rect, const Engine::Geometry::CVector2& point);
