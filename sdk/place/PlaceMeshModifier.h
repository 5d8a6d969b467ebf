#pragma once
// The bases of mesh modifiers: the operations a mesh object forwards to each of its modifiers, the walks over a
// modifier's registered properties, the grid and sprite helpers the modifiers build their geometry with, and the link
// between a modifier's animation wrapper and its mesh's. A modifier class is registered by its full type name, under
// which a mesh's record stores it (sdk/place/modifiers/PlaceModifierRegistration.h).

#include "engine/core/Referenced.h"
#include "engine/reflection/Type.h"
#include "sdk/place/PlaceEntity.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/modifiers/PlaceMeshGeometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CArchive;

namespace Engine::Scene {
class CReferenceTarget;
}

namespace PlaceSDK {

class CPlaceMeshObject;
class CPlaceSpriteRef;
class IPlaceMessageSink;

// Marks a modifier property that the property grid shows and edits.
class CPlacePropGridEditable : public Engine::Reflection::CAttribute {
    QV_CLASS_TYPE_NODE(CPlacePropGridEditable, Engine::Reflection::CAttribute)
};

// Marks a sprite property whose sprite must keep whole frames (the modifier maps texture coordinates over them).
class CPlacePropMeshSprite : public Engine::Reflection::CAttribute {
    QV_CLASS_TYPE_NODE(CPlacePropMeshSprite, Engine::Reflection::CAttribute)
};

// The factor by which an editor shows a property's value: 100 for fractions shown in percent, 57.29578 for radians
// shown in degrees.
class CPlacePropDisplayScale : public Engine::Reflection::CAttribute {
    QV_CLASS_TYPE_NODE(CPlacePropDisplayScale, Engine::Reflection::CAttribute)
public:
    explicit CPlacePropDisplayScale(float fScale) : m_fScale(fScale) {}
    float GetScale() const { return m_fScale; }

private:
    float m_fScale;
};

// Every place object pointer a modifier's properties hold; the visitor may replace it.
class IPlaceObjectVisitor {
public:
    virtual ~IPlaceObjectVisitor() = default;
    virtual void VisitObject(CPlaceObject*& pObject) = 0;
};

// The wrapper kinds of modifiers and morph targets; the animation bindings register a creator for each.
enum EPlaceModifierAnimKind : int32_t {
    ANIM_MORPH_MODIFIER,
    ANIM_MORPH_TARGET,
    ANIM_EDITABLE_MESH_MODIFIER,
    ANIM_SPLINE_RAY_MODIFIER,
    ANIM_SPLINE_HIGHLIGHT_MODIFIER,
    ANIM_SPLINE_NOISE_MODIFIER,
    ANIM_HOTEL_FLAG_MODIFIER,
    ANIM_WRAP_MODIFIER,
    ANIM_RIPPLE_MODIFIER,
    ANIM_MODIFIER_KIND_COUNT
};
using PlaceModifierAnimCreator = Engine::CRefPtr<CPlaceAnimObject> (*)(IPlaceEntity& owner);
// Registers the creator of one kind's wrapper (null removes it).
void SetPlaceModifierAnimCreator(EPlaceModifierAnimKind kind, PlaceModifierAnimCreator creator);
// A new wrapper for the owner from the registered creator; null when the bindings registered none.
Engine::CRefPtr<CPlaceAnimObject> CreateModifierAnimObject(EPlaceModifierAnimKind kind, IPlaceEntity& owner);

// Makes pWrapper (or none) the held wrapper; a different one held before is detached.
void AdoptWrapper(Engine::CRefPtr<CPlaceAnimObject>& held, CPlaceAnimObject* pWrapper);

// What a mesh object's wrapper offers its modifiers: the list that collects their wrappers in modifier order.
class IPlaceMeshAnimObject {
public:
    virtual ~IPlaceMeshAnimObject() = default;
    // Appends a modifier's wrapper to the modifier list.
    virtual void AddModifierWrapper(CPlaceAnimObject* pWrapper) = 0;
    // The modifier list, whose dependents hear when its make-up changes.
    virtual Engine::Scene::CReferenceTarget& GetModifierList() = 0;
};

// What a morph modifier's wrapper offers its targets: the wrappers of the targets are its children.
class IPlaceMorphAnimObject {
public:
    virtual ~IPlaceMorphAnimObject() = default;
    virtual void AddTargetWrapper(CPlaceAnimObject* pWrapper) = 0;
};

// Messages that tell a wrapper's dependents a child wrapper came or went.
constexpr int kWrapperAdded = 19;
constexpr int kWrapperRemoved = 18;

// A wrapper counts only while someone holds it.
inline bool IsLiveWrapper(const CPlaceAnimObject* pWrapper) { return pWrapper && pWrapper->GetRefCount() > 0; }

class CPlaceBaseModifier : public IPlaceEntity {
    QV_CLASS_TYPE_NODE(CPlaceBaseModifier, IPlaceEntity)
public:
    // The owner is fixed for the modifier's life; the mesh's list owns the modifier.
    explicit CPlaceBaseModifier(CPlaceMeshObject* pMeshObject) : m_pMeshObject(pMeshObject) {}
    // Detaches and releases the wrapper.
    ~CPlaceBaseModifier() override;
    CPlaceBaseModifier(const CPlaceBaseModifier&) = delete;
    CPlaceBaseModifier& operator=(const CPlaceBaseModifier&) = delete;

    // Offers the value of every property that holds a place object pointer; a replaced one is written back.
    virtual void RemapObjects(IPlaceObjectVisitor& visitor);
    // Writes or reads the modifier's chunk; the version is the place file's.
    virtual void Serialize(CArchive& ar, int32_t nPlaceVersion) = 0;
    // Rewrites the owner's geometry and parts for the animation time and step.
    virtual void Apply(double dTime, double dDelta) = 0;
    // Reports every checked sprite that does not keep whole frames; nothing to check here.
    virtual void VisitMarkedSprites(IPlaceMessageSink& reporter);
    // Offers every non-null sprite property value; a replaced one is written back through the property's setter.
    virtual void RemapSprites(IPlaceReferenceVisitor& visitor);

    // Animation wrapper: attached (when the owner's wrapper is live), the attached one, made, and detached.
    virtual void SetAnimObject();
    Engine::CRefPtr<CPlaceAnimObject> GetAnimObject() const { return m_pAnimObject; }
    virtual Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject() = 0;
    void ReleaseAnimObject();
    // Holds a wrapper read from a scene (or none) in place of the current one, which is detached.
    void AdoptAnimObject(CPlaceAnimObject* pWrapper);

    CPlaceMeshObject* GetMeshObject() const { return m_pMeshObject; }

protected:
    // Makes the wrapper through CreateAnimObject and keeps it, releasing the previous one.
    CPlaceAnimObject* AttachAnimObject();

private:
    Engine::CRefPtr<CPlaceAnimObject> m_pAnimObject;
    CPlaceMeshObject* m_pMeshObject;
};

class CPlaceBaseMeshModifier : public CPlaceBaseModifier {
    QV_CLASS_TYPE_NODE(CPlaceBaseMeshModifier, CPlaceBaseModifier)
public:
    using CPlaceBaseModifier::CPlaceBaseModifier;

    // Every sprite property marked with CPlacePropMeshSprite goes through CheckWholeFrameSprite.
    void VisitMarkedSprites(IPlaceMessageSink& reporter) override;
    // Runs once after the place is loaded, so that a modifier that caches generated geometry prepares it anew.
    virtual void Reset();
    // The mesh object changed what a modifier may derive cached geometry from.
    virtual void Refresh();
    // Links the modifier's new wrapper into the mesh wrapper's modifier list; nothing without a live mesh wrapper.
    void SetAnimObject() override;
};

// The rectangle of a sprite frame's part in its texture, in texture coordinates.
struct CPlaceTexRect {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
};

// A regular grid of (segX + 1) x (segY + 1) vertices from (startX, startY) over the size, with texture coordinates
// from (u0, v0) to (u1, v1); two triangles per cell. Steps add up in single precision. A negative segment count, or
// a grid of more vertices than 16-bit indices reach, gives an empty geometry.
void BuildGrid(CPlaceMeshGeometry& geometry, float fSizeX, float fSizeY, int32_t nSegX, int32_t nSegY, float fStartX,
               float fStartY, float fU0, float fV0, float fU1, float fV1);
// Gives the owner's part the texture of the first part of the sprite's first frame and answers that part's
// rectangle; without a sprite, frame or part the part is untextured and the rectangle is (0, 0, 1, 1).
CPlaceTexRect SetPartSprite(CPlaceBaseModifier& modifier, int32_t nPart, const CPlaceSpriteRef* pSprite);
// Makes the owner's geometry one part over the sprite drawing all the indices, sized for nVertices vertices that the
// caller then writes, and answers the sprite's rectangle for their texture coordinates.
CPlaceTexRect SetSinglePartMesh(CPlaceBaseModifier& modifier, const CPlaceSpriteRef* pSprite, size_t nVertices,
                                const std::vector<uint16_t>& indices);
// Reports "'Auto Crop' and 'Optimize Parts' must be turned off for sprite '%s' in '%s' for object '%s'" for a loaded
// sprite whose frames are not whole; never throws.
void CheckWholeFrameSprite(const CPlaceBaseModifier& modifier, const CPlaceSpriteRef* pSprite,
                           IPlaceMessageSink& reporter);

}  // namespace PlaceSDK
