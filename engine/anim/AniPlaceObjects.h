#pragma once
// The wrappers of the plain, group, spline, point, camera and mesh objects. The first four only give their objects
// the common properties; the camera adds its field of view and the mesh its opacity and its modifiers.

#include "engine/anim/AniPlaceBaseObject.h"
#include "sdk/place/PlaceMeshModifier.h"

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

class CAniMeshModifierList;

// Besides "Opacity", the mesh wrapper owns the list of its modifiers' wrappers, its one child past the parameters,
// named "ModifierList".
class CAniMeshObject : public CAniPlaceBaseObject, public PlaceSDK::IPlaceMeshAnimObject {
    QV_CLASS_TYPE_NODE(CAniMeshObject, CAniPlaceBaseObject)
    QV_SCENE_REGISTRATION
public:
    explicit CAniMeshObject(const Engine::Scene::CCreationParams& params);
    // Lets go of the modifier list first.
    ~CAniMeshObject() override;

    // From version 261 the modifier list's record follows the base's.
    bool Serialize(CArchive& ar, uint32_t nVersion) override;

    Engine::CRefPtr<CAniMeshModifierList> GetModifierListObject() const;
    // Holds a modifier's new wrapper in the list.
    void AddModifierWrapper(PlaceSDK::CPlaceAnimObject* pWrapper) override;
    Engine::Scene::CReferenceTarget& GetModifierList() override;

    Engine::CRefPtr<Engine::Scene::CAnimatable> GetParamController(int nIndex) const override;
    // Ignored for the list's slot.
    void SetParamController(Engine::Scene::CAnimatable* pController, int nIndex) override;
    int GetNumSubAnims() const override;
    Engine::CRefPtr<Engine::Scene::CAnimatable> GetSubAnim(int nIndex) const override;
    Engine::CString GetSubAnimName(int nIndex) const override;
    Engine::Reflection::CProperty* GetParamProperty(int nIndex) const override;

    using CAniPlaceBaseObject::GetOpacity;
    using CAniPlaceBaseObject::SetOpacity;

private:
    bool IsListSlot(int nIndex) const { return nIndex == GetNumParams(); }

    Engine::CRefPtr<CAniMeshModifierList> m_pModifierList;
};
