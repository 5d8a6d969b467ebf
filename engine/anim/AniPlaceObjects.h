#pragma once
// The wrappers of the plain, group, spline, point, camera and mesh objects. The first four only give their objects
// the common properties; the camera adds its field of view and the mesh its opacity.

#include "engine/anim/AniPlaceBaseObject.h"

// Declares a wrapper that adds nothing to the common properties but its own class.
#define QV_ANI_PLAIN_WRAPPER(CName)                                                                   \
    class CName : public CAniPlaceBaseObject {                                                        \
        QV_CLASS_TYPE_NODE(CName, CAniPlaceBaseObject)                                                \
        QV_SCENE_REGISTRATION                                                                         \
    public:                                                                                           \
        explicit CName(const Engine::Scene::CCreationParams& params) : CAniPlaceBaseObject(params)    \
        {                                                                                             \
            Finish(this, params);                                                                     \
        }                                                                                             \
    };

QV_ANI_PLAIN_WRAPPER(CAniPlaceObject)
QV_ANI_PLAIN_WRAPPER(CAniGroupObject)
QV_ANI_PLAIN_WRAPPER(CAniSplineObject)
QV_ANI_PLAIN_WRAPPER(CAniPointObject)

#undef QV_ANI_PLAIN_WRAPPER

class CAniCameraObject : public CAniPlaceBaseObject {
    QV_CLASS_TYPE_NODE(CAniCameraObject, CAniPlaceBaseObject)
    QV_SCENE_REGISTRATION
public:
    explicit CAniCameraObject(const Engine::Scene::CCreationParams& params) : CAniPlaceBaseObject(params)
    {
        Finish(this, params);
    }

    // Degrees over the camera's field of view in radians; not range-checked. Needs a camera object.
    void SetFOV(float fDegrees);
    float GetFOV() const;
};

// The mesh's modifier list is not animated yet: the wrapper carries the common properties and "Opacity" only.
class CAniMeshObject : public CAniPlaceBaseObject {
    QV_CLASS_TYPE_NODE(CAniMeshObject, CAniPlaceBaseObject)
    QV_SCENE_REGISTRATION
public:
    explicit CAniMeshObject(const Engine::Scene::CCreationParams& params) : CAniPlaceBaseObject(params)
    {
        Finish(this, params);
    }

    using CAniPlaceBaseObject::GetOpacity;
    using CAniPlaceBaseObject::SetOpacity;
};
