#pragma once
// Animatable objects: scene objects whose reflected properties controllers drive. Each reflected property of the
// object's class is one parameter, paired with the controller that drives it (or none); the object whose
// properties are set is the target, held as a boxed value.

#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/String.h"
#include "engine/core/Vector.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/Value.h"
#include "engine/scene/ObjectArena.h"
#include "engine/scene/ReferenceTarget.h"

class CArchive;

namespace Engine::Scene {

class CAnimatable;

// The process-wide capture flag: set while values are captured into controllers and while a scene sets its time.
// It makes every animatable answer not static, and keeps a scene from evaluating objects again while it evaluates.
bool IsCapturing();

// Sets the capture flag for its lifetime and clears it on every way out.
class CCaptureScope {
public:
    CCaptureScope();
    ~CCaptureScope();
    CCaptureScope(const CCaptureScope&) = delete;
    CCaptureScope& operator=(const CCaptureScope&) = delete;
};

// The registered interface through which an animatable asks its target for a name.
class IReflectionAnimObject : public CReferenceTarget {
    QV_CLASS_TYPE_NODE(IReflectionAnimObject, CReferenceTarget)
    QV_SCENE_REGISTRATION
public:
    using CReferenceTarget::CReferenceTarget;

    // The name the object is shown by.
    virtual CString GetName() const = 0;
};

// The objects one pass over a tree of animatables has reached, so that a controller shared by several owners is
// changed once.
class CVisitedSet {
public:
    // True when the object was not in the set yet.
    bool Insert(const CAnimatable* pObject) { return m_objects.insert(pObject).second; }
    bool Contains(const CAnimatable* pObject) const { return m_objects.count(pObject) != 0; }

private:
    std::set<const CAnimatable*> m_objects;
};

// The value type a sub-anim's values have; not valid when the sub-anim has none.
struct CSubAnimValueType {
    Reflection::CType* pType = nullptr;
    bool bValid = false;
};

class CAnimatable : public IReflectionAnimObject {
    QV_CLASS_TYPE_NODE(CAnimatable, IReflectionAnimObject)
    QV_SCENE_REGISTRATION
public:
    // Flags bits.
    static constexpr std::uint32_t kFlagChangedWhileUpdating = 0x1;
    static constexpr std::uint32_t kFlagUpdating = 0x4;

    // One reflected property and the controller that drives it.
    struct CParam {
        Reflection::CProperty* pProperty = nullptr;
        CRefPtr<CAnimatable> controller;
    };
    using CParamList = std::vector<CParam, ArenaAllocator<CParam>>;

    // No parameters yet: a class with reflected properties calls CreateParamControllers last in its constructor.
    explicit CAnimatable(const CCreationParams& params);
    // Tells the owners, gives the parameter storage back, then detaches as every scene object does.
    ~CAnimatable() override;

    // A change from a part while an update is open only marks the change and goes no further: the update sends one
    // change message when it ends.
    int NotifyRefChanged(CReferenceTarget* pFrom, int nMessage) override;
    // Also drops every parameter's controller and the parameters themselves.
    void DeleteMe() override;
    // The target's name; empty when the target is empty, null or this object itself.
    CString GetName() const override;

    // The controller of parameter nIndex, or null.
    virtual CRefPtr<CAnimatable> GetParamController(int nIndex) const;
    // Replaces the controller of parameter nIndex; links nothing.
    virtual void SetParamController(CAnimatable* pController, int nIndex);
    // Detaches the sub-anim nIndex from everything (its DeleteMe) and clears parameter nIndex's controller.
    virtual void DeleteParamController(int nIndex);
    virtual int GetNumSubAnims() const;
    virtual CRefPtr<CAnimatable> GetSubAnim(int nIndex) const;
    virtual CString GetSubAnimName(int nIndex) const;
    // The property of parameter nIndex; null for a sub-anim that is no parameter.
    virtual Reflection::CProperty* GetParamProperty(int nIndex) const;
    // The short name of the object's class.
    virtual CString GetClassName() const;
    virtual CSubAnimValueType GetSubAnimValueType(int nIndex) const;
    // Multiply or add to key values; only controllers with keys have any.
    virtual void ScaleKeyValues(CVisitedSet& visited, const Geometry::CVector3& factors);
    virtual void OffsetKeyValues(CVisitedSet& visited, const Geometry::CVector3& offsets);
    // Evaluates the sub-anims that are no driven parameters (sub-scenes, objects, curves), then sets each property
    // from its live, not static controller's value at dTime.
    virtual void Evaluate(double dTime);
    // True when no live controller below changes over time (and values are not being captured).
    virtual bool IsStatic() const;
    // Writes the target's current values into the controllers: as keys or values at dTime with bCreateKeys, else by
    // shifting each animation by the difference. Tells the owners once at the end.
    virtual void CaptureValues(double dTime, bool bCreateKeys);
    // Moves the keys of every controller below by dOffset, each controller once.
    virtual void MoveKeys(double dOffset);
    // Writes or reads the object's chunks. Writing starts with the object reference (class name and tag) and
    // answers false, writing nothing more, when the object was written before in this scene; reading starts after
    // the reference. nVersion is the version of the enclosing scene chunk.
    virtual bool Serialize(CArchive& ar, std::uint32_t nVersion);

    // The loops of the value controllers over their parameters: set each property of target from its controller's
    // value at dTime; hand each controller the property's value read from source; hand each controller its
    // component of the delta object as a value delta.
    void ApplyParamValues(double dTime, const Reflection::CValue& target);
    void StoreParamValues(double dTime, const Reflection::CValue& source);
    void OffsetParamValues(const Reflection::CValue& delta, CAnimatable* pContext);

    // Rebuilds the parameters: one per reflected property of the object's class (base classes' first), without
    // controllers.
    void CreateParamControllers();
    // Appends a parameter, linking its controller when that is live.
    void AddParam(CAnimatable* pController, Reflection::CProperty* pProperty);
    // Installs a controller for parameter nIndex in place of the old one (which is detached) and links it.
    void AttachParamController(int nIndex, CAnimatable* pController);
    // Index of the parameter of that name, -1 when none or for null.
    int FindParamIndex(const char* pName) const;
    // Index of the sub-anim of that name, -1 when none or for null.
    int FindSubAnimIndex(const char* pName) const;
    // Index of the parameter of that property, -1 when none.
    int FindParamByProperty(const Reflection::CProperty* pProperty) const;
    // The controller of the parameter of that name, or null.
    CRefPtr<CAnimatable> GetParamController(const char* pName) const;
    // Scale or move the keys of the named parameter's controller; nothing without a live one.
    void ScaleParamKeys(CVisitedSet& visited, const char* pName, const Geometry::CVector3& factors);
    void OffsetParamKeys(CVisitedSet& visited, const char* pName, const Geometry::CVector3& offsets);
    // The first owner, or null.
    CRefPtr<CReferenceTarget> GetFirstDependent() const;

    // Merges the change messages of an edit of several parts into one: between the two calls a part's change
    // message stops here, and EndUpdate sends one change message when any arrived.
    void BeginUpdate();
    void EndUpdate();

    int GetNumParams() const { return static_cast<int>(m_params.size()); }
    const CParamList& GetParams() const { return m_params; }
    const Reflection::CValue& GetTarget() const { return m_target; }
    void SetTarget(const Reflection::CValue& target) { m_target = target; }
    std::uint32_t GetFlags() const { return m_nFlags; }
    void SetFlags(std::uint32_t nFlags) { m_nFlags = nFlags; }
    // Stored with the object; nothing in evaluation reads it.
    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    // The arena the object's parameters come from (null for a heap object).
    CObjectArena* GetArena() const { return m_params.get_allocator().GetArena(); }

private:
    // Empties the parameter list and gives its storage back; the controllers are released after the list is empty.
    void ReleaseParams();

    Reflection::CValue m_target;
    CParamList m_params;
    std::uint32_t m_nFlags = 0;
    bool m_bEnabled = true;
};

}  // namespace Engine::Scene
