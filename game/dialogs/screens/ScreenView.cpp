/*
 * Reaches the renderer through one checked cast, so the screen size, cursor and view calls can be
 * made without a renderer or an application. The matrix and rectangle helpers are plain arithmetic
 * and touch neither.
 */
#include "game/dialogs/screens/ScreenView.h"

#include "engine/core/Rect.h"
#include "engine/graphics/Graphics.h"
#include "sdk/particles/host/GlimParticleSystem.h"

Engine::Graphics::CGraphics* ScreenGraphics(Engine::CApplication* pApp) {
    return pApp != nullptr ? dynamic_cast<Engine::Graphics::CGraphics*>(pApp->GetGraphics()) : nullptr;
}

void ScreenSize(Engine::CApplication* pApp, int32_t& nWidth, int32_t& nHeight) {
    const Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(pApp);
    nWidth = pGraphics != nullptr ? pGraphics->GetVideoMode().m_nWidth : 0;
    nHeight = pGraphics != nullptr ? pGraphics->GetVideoMode().m_nHeight : 0;
}

void SetScreenCursorMode(Engine::CApplication* pApp, int32_t nMode) {
    if (Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(pApp))
        pGraphics->SetCursorMode(nMode);
}

void ApplyViewTransform(Engine::CApplication* pApp, const Engine::Geometry::CMatrix23& view,
                        Engine::CGlimParticleSystem* pParticles) {
    // Renderer and particle system are set from the same matrix in one call; setting only one
    // would let effects drift away from the sprites.
    if (Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(pApp))
        pGraphics->SetTransform(view);
    if (pParticles != nullptr)
        pParticles->SetTransform(Engine::ViewTransformRecord(view));
}

Engine::Geometry::CMatrix23 ViewMatrixOf(const Engine::STransform2x3& fit) {
    // The two types share field names but not a type, so the values are copied one by one,
    // unchanged.
    Engine::Geometry::CMatrix23 view;
    view.a = fit.a;
    view.b = fit.b;
    view.c = fit.c;
    view.d = fit.d;
    view.tx = fit.tx;
    view.ty = fit.ty;
    return view;
}

void ShiftPointAnchor(Engine::Geometry::CRect& rect, const Engine::Geometry::CVector2& point) {
    const float dx = point.x - rect.left;
    const float dy = point.y - rect.top;
    rect.left = point.x;
    rect.top = point.y;
    // Left and top already hold the new values here, so the far corner has to move by the saved
    // offsets.
    rect.right += dx;
    rect.bottom += dy;
}
