#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/DeviceObject.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/place/PlaceDrawSupport.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <array>
#include <cmath>
#include <vector>

namespace PlaceSDK {

using Engine::Geometry::CMatrix;
using Engine::Geometry::CMatrix23;
using Engine::Geometry::CMatrix44;
using Engine::Geometry::CVector2;
using Engine::Graphics::CGraphics;

namespace {

constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 10000.0f;

// The pixel size of what is drawn into: the current render target, else the back buffer; the view's own size when
// neither tells.
CVector2 TargetSize(const CGraphics& graphics, const CVector2& viewSize)
{
    Engine::CRefPtr<Engine::Graphics::CRenderTarget> pTarget = graphics.GetRenderTarget();
    if (!pTarget)
        pTarget = graphics.GetDefaultRenderTarget();
    if (!pTarget || pTarget->m_nWidth <= 0 || pTarget->m_nHeight <= 0)
        return viewSize;
    return {static_cast<float>(pTarget->m_nWidth), static_cast<float>(pTarget->m_nHeight)};
}

// The camera's placement with its origin on the centre of its rectangle, transform parents left out.
CMatrix CameraMatrix(const CPlaceCameraObject& camera)
{
    const CPlaceTransform& t = camera.GetTransform();
    CMatrix m = camera.GetLocalMatrix();
    m.TranslateLocal({(t.pivot.x - 0.5f) * t.size.x, (t.pivot.y - 0.5f) * t.size.y, 0.0f});
    return m;
}

// Extents a view can be scaled by: an empty or degenerate camera gives none.
bool IsUsable(const CVector2& extents)
{
    return std::isfinite(extents.x) && std::isfinite(extents.y) && extents.x > 0.0f && extents.y > 0.0f;
}

// Everything a camera view changes on the device comes back when the view ends, also by an exception.
class CViewRestore {
public:
    CViewRestore(CGraphics& graphics, Engine::CGlimParticleSystem* pParticles)
        : m_graphics(graphics), m_pParticles(pParticles), m_transform(graphics.GetTransform()),
          m_projection(graphics.GetProjectionMatrix()), m_view(graphics.GetViewMatrix())
    {
        if (m_pParticles)
            m_particleTransform = m_pParticles->GetTransform();
    }
    ~CViewRestore()
    {
        EndPerspective();
        m_graphics.SetTransform(m_transform);
        if (m_pParticles)
            m_pParticles->SetTransform(m_particleTransform);
        m_graphics.SetViewMatrix(m_view);
    }

    void SetTransform(const CMatrix23& transform)
    {
        m_graphics.SetTransform(transform);
        if (m_pParticles)
            m_pParticles->SetTransform(Engine::ViewTransformRecord(transform));
    }

    void BeginPerspective(uint8_t nFlags)
    {
        m_bPerspective = true;
        m_bDepth = (nFlags & CPlaceCameraObject::CAMERA_DEPTH_TEST) != 0;
        m_bCull = (nFlags & CPlaceCameraObject::CAMERA_FACE_CULLING) != 0;
        if (m_bDepth) {
            SwitchDepthTest(true);
            m_graphics.gClear(2);
        }
        if (m_bCull)
            m_graphics.gSetCullMode(Engine::Graphics::CULL_CW);
    }

    void EndPerspective()
    {
        if (!m_bPerspective)
            return;
        m_bPerspective = false;
        m_graphics.SetProjectionMatrix(m_projection);
        if (m_bDepth)
            SwitchDepthTest(false);
        // Culling left on would drop the 2D quads drawn after the view whose corners turn the other way.
        if (m_bCull)
            m_graphics.gSetCullMode(m_graphics.GetCullMode());
    }

private:
    // Through the requested state, so that the next draw does not switch it back.
    void SwitchDepthTest(bool bOn)
    {
        m_graphics.m_requestedSwitch[Engine::Graphics::SWITCH_DEPTH_TEST] = bOn ? 1 : 0;
        m_graphics.ApplyRenderState();
    }

    CGraphics& m_graphics;
    Engine::CGlimParticleSystem* m_pParticles;
    CMatrix23 m_transform;
    CMatrix44 m_projection;
    CMatrix m_view;
    std::array<float, 12> m_particleTransform{};
    bool m_bPerspective = false;
    bool m_bDepth = false;
    bool m_bCull = false;
};

}  // namespace

void CPlaceFile::RenderObjectInView(CPlaceObjectInstance& camera, const CVector2& viewSize, const CVector2& viewOffset,
                                    float fAlpha)
{
    auto* pStart = Engine::DynamicCast<CPlaceCameraObject>(&camera.GetObject());
    if (!pStart || !m_pGraphics || !(viewSize.x > 0.0f) || !(viewSize.y > 0.0f))
        return;
    CGraphics& graphics = *m_pGraphics;
    const CVector2 target = TargetSize(graphics, viewSize);
    // Declared before the context, so that the context is drawn while the view still holds.
    CViewRestore restore(graphics, m_pParticles.get());
    Engine::Graphics::CDrawContext context(m_pGraphics);
    SFlushOnExit flush{context};

    std::vector<CPlaceCameraObject*> cameras;
    CPlaceCameraObject::CollectNestedCameras(m_document, pStart, cameras);
    for (CPlaceCameraObject* pCamera : cameras) {
        const CMatrix world = CameraMatrix(*pCamera);
        const float fAngle = pCamera->m_fFieldOfView;
        if (pCamera->m_nCameraFlags & CPlaceCameraObject::CAMERA_PERSPECTIVE) {
            // The frustum at unit distance that shows the camera's rectangle whole; the eye stands where the
            // rectangle's width fills it.
            const CVector2 extents =
                CPlaceCameraObject::GetViewExtents(pCamera, fAngle, false, false, 0.0f, 0.0f, viewSize.x, viewSize.y);
            const float fDistance = pCamera->GetTransform().size.x / (2.0f * std::tan(fAngle / 2.0f));
            if (!IsUsable(extents) || !std::isfinite(fDistance) || fDistance <= 0.0f)
                continue;
            restore.BeginPerspective(pCamera->m_nCameraFlags);
            restore.SetTransform(CMatrix23());
            // The projection spans the whole target at the view's scale; the view matrix moves the camera's centre
            // onto the view's centre, y up and the place in front of the eye.
            graphics.SetPerspective(extents.x * target.x / viewSize.x, extents.y * target.y / viewSize.y, kNearPlane,
                                    kFarPlane);
            const float fShiftX = (viewOffset.x + (viewSize.x - target.x) * 0.5f) * extents.x * fDistance / viewSize.x;
            const float fShiftY = (viewOffset.y + (viewSize.y - target.y) * 0.5f) * extents.y * fDistance / viewSize.y;
            CMatrix eye;
            eye.m[1][1] = -1.0f;
            eye.m[2][2] = -1.0f;
            eye.m[0][3] = fShiftX;
            eye.m[1][3] = -fShiftY;
            eye.m[2][3] = -fDistance;
            graphics.SetViewMatrix(CMatrix::Multiply(eye, CMatrix::Invert(world)));
        } else {
            // The camera's rectangle, fitted to the view's shape and zoomed by its scale, fills the view.
            const CVector2 extents = CPlaceCameraObject::GetViewExtents(
                pCamera, fAngle, false, true, 0.0f, pCamera->m_fScale * pCamera->m_fDistance, viewSize.x, viewSize.y);
            if (!IsUsable(extents))
                continue;
            CMatrix23 transform = CMatrix23::Invert(To2D(world));
            transform.Scale(viewSize.x / extents.x, viewSize.y / extents.y);
            transform.tx += viewOffset.x + viewSize.x * 0.5f;
            transform.ty += viewOffset.y + viewSize.y * 0.5f;
            restore.SetTransform(transform);
        }
        RenderLayers(context, pCamera->m_layers, 0.0f, 0.0f, fAlpha);
        restore.EndPerspective();
    }
}

}  // namespace PlaceSDK
