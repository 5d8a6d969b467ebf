#pragma once
// The animation wrappers of place objects: animatables whose registered properties read and write one place object,
// converting between the units animators see (degrees, percent) and the units the object stores (radians,
// fractions, 8-bit colour channels). The object holds its wrapper counted; the wrapper's link back is plain and is
// cleared when the object goes (DetachFromObject).
//
// A scene stream names the wrapper's class and its object's id apart, so a wrapper may meet an object of another
// kind, or none: every accessor checks its object, setters then do nothing and getters answer zeros.

#include <cstdint>

#include "engine/core/String.h"
#include "engine/core/Vector.h"
#include "engine/reflection/Holders.h"
#include "engine/scene/SceneRegistration.h"
#include "sdk/place/PlaceObject.h"

class CArchive;

// Animator units: the single-precision factors between degrees and radians and between percent and fractions.
constexpr float kAniDegreesToRadians = 0.01745329f;
constexpr float kAniRadiansToDegrees = 57.29578f;
constexpr float kAniFromPercent = 0.01f;
constexpr float kAniToPercent = 100.0f;

// Chunk ids of the wrappers' own records in scene streams.
constexpr uint32_t kChunkAniPlaceObject = 0x4545;
constexpr uint32_t kChunkAniSpriteObject = 0x5050;
constexpr uint32_t kChunkAniGlimObject = 0xACDC;

// The common base of every wrapper.
class CAniBaseObject : public PlaceSDK::CPlaceAnimObject {
    QV_CLASS_TYPE_NODE(CAniBaseObject, PlaceSDK::CPlaceAnimObject)
public:
    explicit CAniBaseObject(const Engine::Scene::CCreationParams& params) : CPlaceAnimObject(params) {}

    // The float type, valid, for every sub-anim: the answer of wrappers whose parameters are all floats.
    static Engine::Scene::CSubAnimValueType FloatParamValueType(int nIndex);

protected:
    // The last steps of every concrete wrapper's constructor: the wrapper boxed as its own class becomes the
    // animatable's target, so that its registered properties are found, then one parameter per property.
    template <class T>
    void MakeParams(T* pSelf)
    {
        Engine::Reflection::CValue self;
        Engine::Reflection::Box<T*>(self, pSelf);
        SetTarget(self);
        CreateParamControllers();
    }
};

class CAniPlaceBaseObject : public CAniBaseObject {
    QV_CLASS_TYPE_NODE(CAniPlaceBaseObject, CAniBaseObject)
    QV_SCENE_REGISTRATION
public:
    // params.pTarget is the place object to wrap, or null. The concrete class's constructor attaches it once the
    // wrapper is whole (Finish), so a failed construction leaves the object without one.
    explicit CAniPlaceBaseObject(const Engine::Scene::CCreationParams& params);

    // The object's name; empty while detached.
    Engine::CString GetName() const override;
    // Drops references, dependents and parameters, then the link to the object.
    void DeleteMe() override;
    // The object is going away.
    void DetachFromObject() override { DeleteMe(); }
    // From version 261 the animatable's record first (false, nothing more, when it was written before in this
    // pass), then chunk 0x4545 with the object's id. Reading resolves the id through the document of the place being
    // read (CAniCurrentPlace): 0 leaves the wrapper detached, an unknown id throws "Can't find object by ID : '%d'".
    bool Serialize(CArchive& ar, uint32_t nVersion) override;

    // Rescale or shift the keys of the zoom and position parameters, for callers that rescale a whole object.
    virtual void ScaleZoomKeys(Engine::Scene::CVisitedSet& visited, const Engine::Geometry::CVector3& factors);
    virtual void OffsetPositionKeys(Engine::Scene::CVisitedSet& visited, const Engine::Geometry::CVector3& offsets);
    virtual void ScalePositionKeys(Engine::Scene::CVisitedSet& visited, const Engine::Geometry::CVector3& factors);

    PlaceSDK::CPlaceObject* GetPlaceObject() const { return m_pObject; }
    // The object when it is of class T, else null.
    template <class T>
    T* GetPlaceObjectAs() const
    {
        return Engine::DynamicCast<T>(m_pObject);
    }

    // "Angle" in degrees over the rotation angle in radians; "Rotation3D" is the same angle, unconverted, with the
    // axis.
    void SetAngle(float fDegrees);
    float GetAngle() const;
    // "Position" and "Size" write 0 into z.
    void SetPosition(const Engine::Geometry::CVector2& value);
    Engine::Geometry::CVector2 GetPosition() const;
    void SetPosition3D(const Engine::Geometry::CVector3& value);
    Engine::Geometry::CVector3 GetPosition3D() const;
    void SetRotation3D(const Engine::Geometry::CAXYZ& value);
    Engine::Geometry::CAXYZ GetRotation3D() const;
    // Percent; "Zoom" writes 1 into z.
    void SetZoom(const Engine::Geometry::CVector2& value);
    Engine::Geometry::CVector2 GetZoom() const;
    void SetZoom3D(const Engine::Geometry::CVector3& value);
    Engine::Geometry::CVector3 GetZoom3D() const;
    void SetSize(const Engine::Geometry::CVector2& value);
    Engine::Geometry::CVector2 GetSize() const;
    // Percent per channel r, g, b, a; the stored colour keeps 8 bits per channel.
    void SetColor(const Engine::Geometry::CVector4& value);
    Engine::Geometry::CVector4 GetColor() const;
    // The hidden bit of the flags byte.
    void SetHide(bool bHide);
    bool GetHide() const;

protected:
    // The last steps of a concrete wrapper's constructor: its parameters, then the link to params' object.
    template <class T>
    void Finish(T* pSelf, const Engine::Scene::CCreationParams& params)
    {
        PlaceSDK::CPlaceObject* pObject = PlaceObjectOf(params);
        MakeParams(pSelf);
        Attach(pObject);
    }
    // The place object params name, or null for none. A stream may hand a place object's wrapper a modifier or a
    // morph target: CException "Unable to convert".
    static PlaceSDK::CPlaceObject* PlaceObjectOf(const Engine::Scene::CCreationParams& params);
    // Links the wrapper and the object both ways. An object that held another wrapper detaches it first, and an
    // object this wrapper was linked to before lets it go, so no wrapper is left pointing at an object that would
    // never detach it.
    void Attach(PlaceSDK::CPlaceObject* pObject);
    // "Opacity" of the sprite, mesh and emitter wrappers: the alpha of the object's colour in percent.
    void SetOpacity(float fPercent);
    float GetOpacity() const;

private:
    PlaceSDK::CPlaceObject* m_pObject = nullptr;
};
