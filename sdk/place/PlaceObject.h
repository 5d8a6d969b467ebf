#pragma once
// The base of every object of a place: its name, kind, transform, colour, flags, custom properties and optional mask
// spline, its membership in a layer or a group, and the transform parent whose matrix it inherits. Objects are made
// and freed by the document's object factory; the kinds add their own state (PlaceObjectKinds.h gathers them).

#include "engine/core/Color.h"
#include "engine/core/Matrix.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Referenced.h"
#include "engine/core/Spline.h"
#include "engine/core/String.h"
#include "engine/scene/Animatable.h"
#include "sdk/place/PlaceCustomProperties.h"
#include "sdk/place/PlaceEntity.h"

#include <cstdint>

class CArchive;

namespace Engine {
class CGlimParticleFile;
namespace Reflection {
class CType;
}
}  // namespace Engine

namespace PlaceSDK {

class CPlaceBaseMeshModifier;
class CPlaceDocument;
class CPlaceEmitterRuntime;
class CPlaceGlimFile;
class CPlaceGlimObject;
class CPlaceGroupObject;
class CPlaceLayer;
class CPlaceMeshObject;
class CPlaceObject;
class CPlaceObjectInstance;
class CPlaceSpriteRef;

// Where an object sits and how it is sized: unit space (0..1 over width and height) maps to local space through the
// size and pivot, local space to its parent's through the rest.
struct CPlaceTransform {
    Engine::Geometry::CVector3 size;
    Engine::Geometry::CVector3 position;
    // A fraction of the size.
    Engine::Geometry::CVector3 pivot{0.5f, 0.5f, 0.0f};
    Engine::Geometry::CVector3 scale{1.0f, 1.0f, 1.0f};
    // The frame in which the scale stretches.
    Engine::Geometry::CQuat stretch;
    // Radians about the axis; the axis is used as stored.
    float angle = 0.0f;
    Engine::Geometry::CVector3 axis{0.0f, 0.0f, 1.0f};

    void Reset() { *this = CPlaceTransform(); }
};

// Every pointer to a sprite reference that an object or a modifier keeps, so that references can be counted,
// described and cleared when their file goes.
class IPlaceReferenceVisitor {
public:
    virtual ~IPlaceReferenceVisitor() = default;
    virtual void VisitReference(CPlaceSpriteRef*& pReference) = 0;
};

// The animation wrapper of a place object: the scene object through which scenes drive the object's values.
class CPlaceAnimObject : public Engine::Scene::CAnimatable {
    QV_CLASS_TYPE_NODE(CPlaceAnimObject, Engine::Scene::CAnimatable)
public:
    using CAnimatable::CAnimatable;
    // The object is going away: the wrapper must stop reaching it.
    virtual void DetachFromObject() = 0;
};

// The kinds of wrappers, one per object kind; the animation bindings register a creator for each.
enum EPlaceAnimKind : int32_t {
    ANIM_PLACE_OBJECT,
    ANIM_SPRITE,
    ANIM_SPLINE,
    ANIM_GROUP,
    ANIM_POINT,
    ANIM_GLIM,
    ANIM_CAMERA,
    ANIM_MESH,
    ANIM_KIND_COUNT
};
// The wrapper is made in the arena (the heap when null) and attached to the object.
using PlaceAnimCreator = Engine::CRefPtr<CPlaceAnimObject> (*)(CPlaceObject& object,
                                                              Engine::Scene::CObjectArena* pArena);
// Registers the creator of one kind's wrapper (null removes it).
void SetPlaceAnimCreator(EPlaceAnimKind kind, PlaceAnimCreator creator);

// How a document and its objects make and free their parts; the runtime place file implements it.
class IPlaceObjectFactory {
public:
    virtual ~IPlaceObjectFactory() = default;

    // The emitter link of an emitter object was read or cleared.
    virtual void AttachEmitterCallbacks(CPlaceGlimObject& object) = 0;
    virtual void AttachModifier(CPlaceMeshObject& mesh, CPlaceBaseMeshModifier* pModifier) = 0;
    virtual void DetachModifier(CPlaceMeshObject& mesh, CPlaceBaseMeshModifier* pModifier) = 0;
    virtual CPlaceLayer* CreateLayer(CPlaceDocument& document) = 0;
    // A modifier of the registered class for the mesh.
    virtual CPlaceBaseMeshModifier* CreateModifier(Engine::Reflection::CType* pType, CPlaceMeshObject& mesh) = 0;
    virtual void DestroyModifier(CPlaceBaseMeshModifier* pModifier) = 0;
    virtual void DestroyLayer(CPlaceLayer* pLayer) = 0;
    virtual void DestroyObject(CPlaceObject* pObject) = 0;
    // Inserts the layer at the index; -1 appends.
    virtual void AddLayer(CPlaceDocument& document, CPlaceLayer* pLayer, int32_t nIndex) = 0;
    virtual CPlaceObject* CreateSpriteObject(CPlaceDocument& document) = 0;
    virtual CPlaceObject* CreateSplineObject(CPlaceDocument& document) = 0;
    virtual CPlaceObject* CreateMeshObject(CPlaceDocument& document) = 0;
    virtual CPlaceObject* CreatePointObject(CPlaceDocument& document) = 0;
    virtual CPlaceObject* CreateCameraObject(CPlaceDocument& document) = 0;
    virtual CPlaceObject* CreateGroupObject(CPlaceDocument& document) = 0;
    virtual CPlaceObject* CreateEmitterObject(CPlaceDocument& document) = 0;
    // Inserts the object into the group's children at the index; -1 appends.
    virtual void MoveToGroup(CPlaceGroupObject& group, CPlaceObject* pObject, int32_t nIndex) = 0;
    // Inserts the object into the layer's objects at the index; -1 appends.
    virtual void MoveToLayer(CPlaceLayer& layer, CPlaceObject* pObject, int32_t nIndex) = 0;
    virtual void RemoveFromParent(CPlaceObject* pObject) = 0;
    // Takes the object off the layer of its outermost group.
    virtual void RemoveFromLayer(CPlaceObject* pObject) = 0;
    // A transform with the defaults.
    virtual CPlaceTransform* CreateTransform() = 0;
    virtual void DestroyTransform(CPlaceTransform* pTransform) = 0;
    virtual Engine::CRefPtr<CPlaceEmitterRuntime> CreateEmitterRuntime(CPlaceGlimFile* pFile,
                                                                       const Engine::CString& emitterName) = 0;
    // An empty spline, for a mask or a spline object's own path.
    virtual Engine::Geometry::CSpline* CreateRegion() = 0;
    virtual void DestroyRegion(Engine::Geometry::CSpline* pSpline) = 0;
};

// While one lives on a thread, the place's objects are taken to stand still there (no transform, link or object
// changes): each object's parent matrix is worked out once and kept for the rest of the outermost pass, so a chain of
// n objects drawn in one pass costs n matrix products, not n * n / 2. Drawing a place, a layer or an object opens one;
// whoever draws objects one by one and may move some in between ends the pass before moving and opens another after.
class CPlaceMatrixPass {
public:
    CPlaceMatrixPass();
    ~CPlaceMatrixPass();
    CPlaceMatrixPass(const CPlaceMatrixPass&) = delete;
    CPlaceMatrixPass& operator=(const CPlaceMatrixPass&) = delete;
};

class CPlaceObject : public IPlaceEntity {
    QV_CLASS_TYPE_NODE(CPlaceObject, IPlaceEntity)
public:
    // The kinds by type id.
    enum EType : int32_t {
        TYPE_SPRITE = 1,
        TYPE_SPLINE = 2,
        TYPE_SPRITE_WITHOUT_SPRITE = 3,
        TYPE_GROUP = 4,
        TYPE_POINT = 5,
        TYPE_EMITTER = 6,
        TYPE_CAMERA = 7,
        TYPE_MESH = 8,
    };
    // The region type is the type id: sprite objects with a sprite are type 1.
    enum ERegionType : int32_t { REGION_SPRITE = TYPE_SPRITE };

    // The flags byte.
    enum EFlag : uint8_t {
        FLAG_FLIP_X = 1u << 0,
        FLAG_FLIP_Y = 1u << 1,
        FLAG_RESERVED_2 = 1u << 2,
        FLAG_HIDDEN = 1u << 3,
        // Drawn with the opaque blend whatever its blend mode.
        FLAG_OPAQUE = 1u << 4,
        // A group whose children an iterator that honours it enters.
        FLAG_OPEN = 1u << 5,
        FLAG_RESERVED_6 = 1u << 6,
        FLAG_RESERVED_7 = 1u << 7,
    };

    // The transform comes from the document's factory; the custom properties are bound to its registry.
    explicit CPlaceObject(CPlaceDocument& document);
    // Detaches the wrapper, drops every reference the document's objects hold to this one, clears transform links
    // to it, leaves its layer or group and frees the mask and the transform through the factory.
    ~CPlaceObject() override;
    CPlaceObject(const CPlaceObject&) = delete;
    CPlaceObject& operator=(const CPlaceObject&) = delete;

    // Run with 0 on every object of a freshly loaded place.
    virtual void AfterLoad(int32_t nFlag);
    // Copies this object's state into the target: transform, flags, colour, name, type, mask and custom properties
    // (adding the definitions the target's document lacks). Links and the wrapper stay the target's.
    virtual void CopyTo(CPlaceObject& target) const;
    // The object is going away: holders drop what they keep of it.
    virtual void DropReferences(CPlaceObject& dying);
    virtual void RebuildShape();
    // Writes or reads the object record (chunk 0x1111); the type word outside it belongs to the container.
    virtual void Serialize(CArchive& ar, int32_t nPlaceVersion);
    // Links that name other objects or layers by id, resolved once the document's layers are read.
    virtual void ResolveLinks();
    // Every sprite reference pointer the object keeps.
    virtual void VisitReferences(IPlaceReferenceVisitor& visitor);
    // Hands the object's custom properties to the visitor.
    template <class TVisitor>
    void VisitProperties(TVisitor&& visitor) { visitor(m_properties); }

    // Animation wrapper: a new one stored in place of the old (counted); the stored one; detached and released.
    Engine::CRefPtr<CPlaceAnimObject> EnsureAnimObject(Engine::Scene::CObjectArena* pArena);
    Engine::CRefPtr<CPlaceAnimObject> GetAnimObject() const { return m_pAnimObject; }
    void ReleaseAnimObject();
    void SetAnimObject(CPlaceAnimObject* pWrapper) { m_pAnimObject = pWrapper; }
    // A new wrapper of the object's kind from the registered creator; null when the bindings registered none.
    virtual Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject(Engine::Scene::CObjectArena* pArena);

    // Matrices (points are columns; A·B applies B first).
    Engine::Geometry::CMatrix GetLocalMatrix() const;
    Engine::Geometry::CMatrix GetUnitMatrix() const;
    // The local matrix under the transform-parent chain: the parent's parent matrix times the local matrix, the
    // top of the chain's being its local matrix. A chain that loops throws the loop message.
    Engine::Geometry::CMatrix GetParentMatrix() const;
    // Unit space to place space.
    Engine::Geometry::CMatrix GetWorldMatrix() const;
    Engine::Geometry::CMatrix GetFlipMatrix() const;

    static constexpr const char* kTransformLoopMessage =
        "PlaceSDK::CPlaceObject::SetTransformParent(...) : FAILED : Unable to set transform parent: reference loop "
        "found";
    // Links the child to the parent (null clears). With the check, a link that would close a loop throws the loop
    // message and the old link stays.
    static void SetTransformParent(CPlaceObject* pParent, CPlaceObject* pChild, bool bCheck);
    static bool HasTransformLoop(const CPlaceObject* pChild, const CPlaceObject* pNewParent);
    // Every object of the document whose transform parent is the object loses it.
    static void ClearTransformChildren(CPlaceObject& object);
    CPlaceObject* GetTransformParent() const { return m_pTransformParent; }
    // The mask spline, made through the factory when there is none.
    Engine::Geometry::CSpline& EnsureMask();
    Engine::Geometry::CSpline* GetMask() const { return m_pMask; }

    // Custom properties. Readers test HasProperty first; reading a missing property throws "Can't find setting named
    // '%s'", one of another kind "Unable to convert"; the int read needs the name defined in the place's registry.
    // The setters define an undefined name with the setter's type and throw "Property types don't match" for a name
    // defined with another.
    bool HasProperty(const char* sName) const;
    bool GetBoolProperty(const char* sName) const;
    int32_t GetIntProperty(const char* sName) const;
    float GetFloatProperty(const char* sName) const;
    Engine::CString GetStringProperty(const char* sName) const;
    void SetBoolProperty(const char* sName, bool bValue);
    void SetIntProperty(const char* sName, int32_t nValue);
    void SetFloatProperty(const char* sName, float fValue);
    void SetStringProperty(const char* sName, const Engine::CString& sValue);
    CPlaceCustomProperties& GetCustomProperties() { return m_properties; }
    const CPlaceCustomProperties& GetCustomProperties() const { return m_properties; }

    CPlaceTransform& GetTransform() { return *m_pTransform; }
    const CPlaceTransform& GetTransform() const { return *m_pTransform; }
    const Engine::CString& GetName() const { return m_sName; }
    void SetName(const Engine::CString& sName) { m_sName = sName; }
    int32_t GetTypeId() const { return m_nType; }
    void SetTypeId(int32_t nType) { m_nType = nType; }
    int32_t GetRegionType() const { return m_nType; }
    uint8_t GetFlags() const { return m_nFlags; }
    void SetFlags(uint8_t nFlags) { m_nFlags = nFlags; }
    bool HasFlag(uint8_t nFlag) const { return (m_nFlags & nFlag) != 0; }
    void SetFlag(uint8_t nFlag, bool bOn) { m_nFlags = bOn ? (m_nFlags | nFlag) : (m_nFlags & ~nFlag); }
    const Engine::CColor& GetColor() const { return m_color; }
    void SetColor(const Engine::CColor& color) { m_color = color; }

    CPlaceDocument& GetDocument() const { return *m_pDocument; }
    // The group whose children hold the object, or null on a layer.
    CPlaceGroupObject* GetParentGroup() const { return m_pParentGroup; }
    // The layer whose list holds the object directly; null inside a group.
    CPlaceLayer* GetLayer() const { return m_pLayer; }
    // The layer of the outermost group (or the object's own).
    CPlaceLayer* GetOwnerLayer() const;
    // The runtime handle the place file made with the object, or null.
    CPlaceObjectInstance* GetInstance() const { return m_pInstance; }
    void SetInstance(CPlaceObjectInstance* pInstance) { m_pInstance = pInstance; }

    // Whether the object has a sprite to show.
    virtual bool HasSprite() const { return false; }
    // The number of frames of the sprite (0 without one).
    virtual int32_t GetSpriteFrameCount() const { return 0; }

protected:
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObjectOfKind(EPlaceAnimKind kind, Engine::Scene::CObjectArena* pArena);

private:
    friend void AddObjectToGroup(CPlaceObject* pObject, CPlaceGroupObject& group, int32_t nIndex);
    friend bool RemoveObjectFromGroup(CPlaceObject* pObject);
    friend void AddObjectToLayer(CPlaceLayer& layer, CPlaceObject* pObject, int32_t nIndex);
    friend void RemoveObjectFromLayer(CPlaceLayer& layer, CPlaceObject* pObject);

    void SerializeTransform(CArchive& ar, int32_t nPlaceVersion);

    Engine::CRefPtr<CPlaceAnimObject> m_pAnimObject;
    CPlaceObject* m_pTransformParent = nullptr;
    CPlaceTransform* m_pTransform;
    CPlaceCustomProperties m_properties;
    CPlaceGroupObject* m_pParentGroup = nullptr;
    CPlaceLayer* m_pLayer = nullptr;
    uint8_t m_nFlags = 0;
    Engine::CColor m_color{1.0f, 1.0f, 1.0f, 1.0f};
    Engine::CString m_sName;
    CPlaceDocument* m_pDocument;
    Engine::Geometry::CSpline* m_pMask = nullptr;
    int32_t m_nType = TYPE_SPRITE_WITHOUT_SPRITE;
    CPlaceObjectInstance* m_pInstance = nullptr;
    // The parent matrix as the matrix pass of this number worked it out (0: none).
    mutable uint64_t m_nParentMatrixPass = 0;
    mutable Engine::Geometry::CMatrix m_parentMatrix;
};

// Membership; the factory's move and remove operations forward to these.
void AddObjectToGroup(CPlaceObject* pObject, CPlaceGroupObject& group, int32_t nIndex);
bool RemoveObjectFromGroup(CPlaceObject* pObject);
void AddObjectToLayer(CPlaceLayer& layer, CPlaceObject* pObject, int32_t nIndex);
void RemoveObjectFromLayer(CPlaceLayer& layer, CPlaceObject* pObject);

// Older places store splines in place coordinates: carries the spline into the object's unit space.
void ConvertOldSpline(const CPlaceObject& object, Engine::Geometry::CSpline& spline);

// A pre-order walk over the document's objects, layer by layer, each group followed by its children.
class CPlaceObjectIterator {
public:
    explicit CPlaceObjectIterator(const CPlaceDocument& document) : m_pDocument(&document) {}
    // Walks one layer only.
    CPlaceObjectIterator(const CPlaceDocument& document, int32_t nLayer)
        : m_pDocument(&document), m_nLayer(nLayer), m_bSingleLayer(true) {}
    // Walks the subtree of one object: the object first, then its descendants.
    static CPlaceObjectIterator Subtree(CPlaceObject& root);

    // Advances; the current object is readable after a true result.
    bool Next();
    CPlaceObject* GetCurrent() const { return m_pCurrent; }
    // Without it a closed group's children are skipped.
    void SetIgnoreOpen(bool bIgnore) { m_bIgnoreOpen = bIgnore; }
    // Whether the next step enters the current group.
    void SetDescend(bool bDescend) { m_bDescend = bDescend; }

private:
    bool Enters(const CPlaceObject* pObject) const;

    const CPlaceDocument* m_pDocument;
    int32_t m_nLayer = 0;
    int32_t m_nObject = -1;
    bool m_bSingleLayer = false;
    int32_t m_nChild = -1;
    CPlaceObject* m_pCurrent = nullptr;
    bool m_bDescend = true;
    bool m_bIgnoreOpen = true;
    CPlaceObject* m_pStop = nullptr;
    // A subtree walk's first step yields the root itself.
    bool m_bStarted = true;
};

}  // namespace PlaceSDK
