#pragma once
// A camera placed in the scene: the layers it shows, its view and its aspect.

#include "sdk/place/PlaceObject.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {

class CPlaceDocument;
class CPlaceLayer;

class CPlaceCameraObject : public CPlaceObject {
    QV_CLASS_TYPE_NODE(CPlaceCameraObject, CPlaceObject)
public:
    enum ECameraFlag : uint8_t {
        CAMERA_RESERVED_0 = 1u << 0,
        CAMERA_RESERVED_1 = 1u << 1,
        CAMERA_DEPTH_TEST = 1u << 2,
        CAMERA_FACE_CULLING = 1u << 3,
        CAMERA_PERSPECTIVE = 1u << 4,
    };

    // Flips Y, as cameras look at the place upside down.
    explicit CPlaceCameraObject(CPlaceDocument& document);

    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    // Turns the layer ids read into layers (id 0 gives a null entry).
    void ResolveLinks() override;
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject(Engine::Scene::CObjectArena* pArena) override
    {
        return CreateAnimObjectOfKind(ANIM_CAMERA, pArena);
    }

    // The extents of the view for the drawing code's choice of flags and values.
    static Engine::Geometry::CVector2 GetViewExtents(const CPlaceCameraObject* pCamera, float fAngle, bool bP, bool bQ,
                                                     float fB, float fC, float fWidth, float fHeight);
    // The cameras the start camera shows, directly or through the cameras it shows, itself included, in document
    // order.
    static void CollectNestedCameras(const CPlaceDocument& document, CPlaceCameraObject* pStart,
                                     std::vector<CPlaceCameraObject*>& out);

    // Stored reduced by the greatest common divisor (0:0 stays as it is).
    void SetAspect(int32_t nNumerator, int32_t nDenominator);
    int32_t GetAspectNumerator() const { return m_nAspectNumerator; }
    int32_t GetAspectDenominator() const { return m_nAspectDenominator; }

    std::vector<CPlaceLayer*> m_layers;
    std::vector<uint32_t> m_pendingLayerIds;
    float m_fDistance = 100.0f;
    float m_fScale;
    float m_fFieldOfView = 0.7853982f;
    uint8_t m_nCameraFlags = CAMERA_RESERVED_0 | CAMERA_RESERVED_1 | CAMERA_FACE_CULLING;

private:
    int32_t m_nAspectNumerator = 4;
    int32_t m_nAspectDenominator = 3;
};

}  // namespace PlaceSDK
