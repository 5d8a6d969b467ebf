#pragma once
// The animation wrappers of mesh modifiers and morph targets, and the list through which a mesh wrapper reaches its
// modifiers' wrappers. The modifiers store their settings as fractions; the wrappers show them in percent.
//
// A modifier wrapper stores no link of its own in a scene: the list (or the morph wrapper) that writes it stores the
// modifier's (or target's) index before it, and rebuilds the link on load. A stream may name a wrapper class that
// does not fit the object at that index, and a wrapper made by name has no object at all: every accessor checks the
// object's class, setters then do nothing and getters answer zeros.

#include <cstdint>

#include "engine/anim/AniPlaceBaseObject.h"
#include "engine/scene/PointListController.h"
#include "sdk/place/PlaceMeshModifier.h"

namespace PlaceSDK {
class CPlaceMeshObject;
}

class CAniMeshObject;

// The common base of the modifier and morph target wrappers; nothing is made of exactly this class.
class CAniMeshBaseModifier : public CAniBaseObject {
    QV_CLASS_TYPE_NODE(CAniMeshBaseModifier, CAniBaseObject)
    QV_SCENE_REGISTRATION
public:
    // Drops references, dependents and parameters, then the link to the modifier.
    void DeleteMe() override;
    // The modifier is going away.
    void DetachFromObject() override { DeleteMe(); }

    PlaceSDK::IPlaceEntity* GetEntity() const { return m_pEntity; }
    // The wrapped modifier or target when it is of class T, else null.
    template <class T>
    T* GetEntityAs() const
    {
        return Engine::DynamicCast<T>(m_pEntity);
    }

protected:
    // A percent property over a fraction the wrapped modifier of class T keeps; nothing without one.
    template <class T, void (T::*Setter)(float)>
    void SetPercent(float fPercent)
    {
        if (T* pModifier = GetEntityAs<T>())
            (pModifier->*Setter)(fPercent * kAniFromPercent);
    }
    template <class T, float (T::*Getter)() const>
    float GetPercent() const
    {
        const T* pModifier = GetEntityAs<T>();
        return pModifier ? (pModifier->*Getter)() * kAniToPercent : 0.0f;
    }

    // params.pTarget is the wrapped modifier or target, or null. The modifier holds the wrapper once it is made (or
    // read), not the constructor.
    explicit CAniMeshBaseModifier(const Engine::Scene::CCreationParams& params)
        : CAniBaseObject(params), m_pEntity(params.pTarget)
    {
    }

private:
    PlaceSDK::IPlaceEntity* m_pEntity;
};

class CAniMeshEditableMeshModifier : public CAniMeshBaseModifier {
    QV_CLASS_TYPE_NODE(CAniMeshEditableMeshModifier, CAniMeshBaseModifier)
    QV_SCENE_REGISTRATION
public:
    explicit CAniMeshEditableMeshModifier(const Engine::Scene::CCreationParams& params) : CAniMeshBaseModifier(params)
    {
        MakeParams(this);
    }
};

// "Weight" in percent over the target's weight.
class CAniMeshMorphModifierTarget : public CAniMeshBaseModifier {
    QV_CLASS_TYPE_NODE(CAniMeshMorphModifierTarget, CAniMeshBaseModifier)
    QV_SCENE_REGISTRATION
public:
    explicit CAniMeshMorphModifierTarget(const Engine::Scene::CCreationParams& params) : CAniMeshBaseModifier(params)
    {
        MakeParams(this);
    }

    void SetWeight(float fPercent);
    float GetWeight() const;
};

// No modifier of this system carries ribbons: "Phase" stays registered, because parameter order and stored
// controllers depend on it, but reads 0 and ignores writes.
class CAniMeshRibbonsModifier : public CAniMeshBaseModifier {
    QV_CLASS_TYPE_NODE(CAniMeshRibbonsModifier, CAniMeshBaseModifier)
    QV_SCENE_REGISTRATION
public:
    explicit CAniMeshRibbonsModifier(const Engine::Scene::CCreationParams& params) : CAniMeshBaseModifier(params)
    {
        MakeParams(this);
    }

    void SetPhase(float) {}
    float GetPhase() const { return 0.0f; }
};

// "Length" and "Offset" in percent over the highlight's window.
class CAniMeshSplineHighlightModifier : public CAniMeshBaseModifier {
    QV_CLASS_TYPE_NODE(CAniMeshSplineHighlightModifier, CAniMeshBaseModifier)
    QV_SCENE_REGISTRATION
public:
    explicit CAniMeshSplineHighlightModifier(const Engine::Scene::CCreationParams& params)
        : CAniMeshBaseModifier(params)
    {
        MakeParams(this);
    }

    void SetLength(float fPercent);
    float GetLength() const;
    void SetOffset(float fPercent);
    float GetOffset() const;
};

// "Length", "Offset" and "Width" in percent over the ray's stretch and width.
class CAniMeshSplineRayModifier : public CAniMeshBaseModifier {
    QV_CLASS_TYPE_NODE(CAniMeshSplineRayModifier, CAniMeshBaseModifier)
    QV_SCENE_REGISTRATION
public:
    explicit CAniMeshSplineRayModifier(const Engine::Scene::CCreationParams& params) : CAniMeshBaseModifier(params)
    {
        MakeParams(this);
    }

    void SetLength(float fPercent);
    float GetLength() const;
    void SetOffset(float fPercent);
    float GetOffset() const;
    void SetWidth(float fPercent);
    float GetWidth() const;
};

// "WaveAmp", "Length" and "Phase" in percent over the ripple's fractions, "Position" in percent per component over
// its centre.
class CAniMeshRippleModifier : public CAniMeshBaseModifier {
    QV_CLASS_TYPE_NODE(CAniMeshRippleModifier, CAniMeshBaseModifier)
    QV_SCENE_REGISTRATION
public:
    explicit CAniMeshRippleModifier(const Engine::Scene::CCreationParams& params) : CAniMeshBaseModifier(params)
    {
        MakeParams(this);
    }

    void SetWaveAmp(float fPercent);
    float GetWaveAmp() const;
    void SetLength(float fPercent);
    float GetLength() const;
    void SetPhase(float fPercent);
    float GetPhase() const;
    void SetPosition(Engine::Geometry::CVector2 percent);
    Engine::Geometry::CVector2 GetPosition() const;
};

// "Points": the wrap modifier's control points, passed whole and unconverted. Parameter 0 starts with an empty,
// enabled point-list controller, so a scene can key the grid without a controller being picked for it.
class CAniMeshWrapModifier : public CAniMeshBaseModifier {
    QV_CLASS_TYPE_NODE(CAniMeshWrapModifier, CAniMeshBaseModifier)
    QV_SCENE_REGISTRATION
public:
    explicit CAniMeshWrapModifier(const Engine::Scene::CCreationParams& params);

    // Assigns the whole list; the modifier's list then has the given length.
    void SetPoints(Engine::Scene::CPointList points);
    // A copy of the modifier's list; empty without a wrap modifier.
    Engine::Scene::CPointList GetPoints() const;
};

class CAniMeshHotelFlagModifier : public CAniMeshBaseModifier {
    QV_CLASS_TYPE_NODE(CAniMeshHotelFlagModifier, CAniMeshBaseModifier)
    QV_SCENE_REGISTRATION
public:
    explicit CAniMeshHotelFlagModifier(const Engine::Scene::CCreationParams& params) : CAniMeshBaseModifier(params)
    {
        MakeParams(this);
    }
};

class CAniMeshSplineNoiseModifier : public CAniMeshBaseModifier {
    QV_CLASS_TYPE_NODE(CAniMeshSplineNoiseModifier, CAniMeshBaseModifier)
    QV_SCENE_REGISTRATION
public:
    explicit CAniMeshSplineNoiseModifier(const Engine::Scene::CCreationParams& params) : CAniMeshBaseModifier(params)
    {
        MakeParams(this);
    }
};

// Its children are the wrappers of the morph modifier's targets, named "Target %d"; it has no controllers of its own.
class CAniMeshMorphModifier : public CAniMeshBaseModifier, public PlaceSDK::IPlaceMorphAnimObject {
    QV_CLASS_TYPE_NODE(CAniMeshMorphModifier, CAniMeshBaseModifier)
    QV_SCENE_REGISTRATION
public:
    explicit CAniMeshMorphModifier(const Engine::Scene::CCreationParams& params) : CAniMeshBaseModifier(params)
    {
        MakeParams(this);
    }

    // The animatable's record (false, nothing more, when it was written before in this pass), then the targets'
    // wrappers by index. Reading an index past the targets throws
    // "CAniMeshMorphModifier::Serialize(...) : FAILED : Invalid target index %d"; targets attached before stay.
    bool Serialize(CArchive& ar, uint32_t nVersion) override;
    // Holds the new target wrapper in the reference graph.
    void AddTargetWrapper(PlaceSDK::CPlaceAnimObject* pWrapper) override;

    Engine::CRefPtr<Engine::Scene::CAnimatable> GetParamController(int nIndex) const override;
    // Ignored: the children are the targets' wrappers.
    void SetParamController(Engine::Scene::CAnimatable* pController, int nIndex) override;
    // The number of targets; 0 without a morph modifier.
    int GetNumSubAnims() const override;
    // The wrapper target nIndex holds, or null.
    Engine::CRefPtr<Engine::Scene::CAnimatable> GetSubAnim(int nIndex) const override;
    Engine::CString GetSubAnimName(int nIndex) const override;
    Engine::Reflection::CProperty* GetParamProperty(int nIndex) const override;
    Engine::Scene::CSubAnimValueType GetSubAnimValueType(int nIndex) const override;
};

// The mesh wrapper's child "ModifierList": its children are the wrappers of the mesh object's modifiers, named by
// the modifier's class. Computed on every call, so it always follows the mesh's list.
class CAniMeshModifierList : public Engine::Scene::CAnimatable {
    QV_CLASS_TYPE_NODE(CAniMeshModifierList, Engine::Scene::CAnimatable)
    QV_SCENE_REGISTRATION
public:
    // The owner keeps the list alive; the list's link back is plain and cleared when the owner goes.
    CAniMeshModifierList(const Engine::Scene::CCreationParams& params, CAniMeshObject* pOwner);

    Engine::CString GetName() const override { return Engine::CString("Modifiers"); }
    // No record of its own: the count of children with a live wrapper, then each one's index and record. Reading an
    // index past the modifiers throws "CAniMeshModifierList::Serialize(...) : FAILED : Invalid modifier index %d";
    // modifiers attached before stay.
    bool Serialize(CArchive& ar, uint32_t nVersion) override;

    Engine::CRefPtr<Engine::Scene::CAnimatable> GetParamController(int nIndex) const override;
    // Ignored: the children are the modifiers' wrappers.
    void SetParamController(Engine::Scene::CAnimatable* pController, int nIndex) override;
    // The number of modifiers of the owner's mesh object; 0 without one.
    int GetNumSubAnims() const override;
    Engine::CRefPtr<Engine::Scene::CAnimatable> GetSubAnim(int nIndex) const override;
    // The modifier's registered class name without its namespace.
    Engine::CString GetSubAnimName(int nIndex) const override;
    Engine::Reflection::CProperty* GetParamProperty(int nIndex) const override;

    void ClearOwner() { m_pOwner = nullptr; }

private:
    PlaceSDK::CPlaceMeshObject* GetMesh() const;

    CAniMeshObject* m_pOwner;
};
