#pragma once
// The seven kinds of place objects: sprites, splines, groups, points, particle emitters, cameras and meshes, each with
// its own record after the object's, its copy and its wrapper kind.

#include "engine/core/Referenced.h"
#include "engine/core/TriangleList.h"
#include "sdk/particles/host/GlimPlaceAdapters.h"
#include "sdk/place/PlaceGlimFiles.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/modifiers/PlaceMeshGeometry.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CSpriteInstance;
}

namespace PlaceSDK {

class CPlaceBaseMeshModifier;
class CPlaceDocument;
class CPlaceGlimFile;
class CPlaceLayer;
class CPlaceSpriteRef;

class CPlaceSpriteObject : public CPlaceObject {
    QV_CLASS_TYPE_NODE(CPlaceSpriteObject, CPlaceObject)
public:
    // Sprite flags byte.
    enum ESpriteFlag : uint8_t {
        SPRITE_TILE_X = 1u << 0,
        SPRITE_TILE_Y = 1u << 1,
        // Set when the place's graphics are to be made again.
        SPRITE_GRAPHICS_DIRTY = 1u << 2,
        // Set at construction, not stored.
        SPRITE_RESERVED_3 = 1u << 3,
        // The frame follows the time.
        SPRITE_ANIMATED = 1u << 4,
    };

    explicit CPlaceSpriteObject(CPlaceDocument& document) : CPlaceObject(document) {}

    void CopyTo(CPlaceObject& target) const override;
    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    void VisitReferences(IPlaceReferenceVisitor& visitor) override;
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject(Engine::Scene::CObjectArena* pArena) override
    {
        return CreateAnimObjectOfKind(ANIM_SPRITE, pArena);
    }

    CPlaceSpriteRef* GetSprite() const { return m_pSprite; }
    // Stores the sprite; the type id becomes 1 with a sprite and 3 without.
    void SetSprite(CPlaceSpriteRef* pSprite);
    // The frame goes through the bound sprite instance when there is one.
    int32_t GetFrame() const;
    void SetFrame(int32_t nFrame);
    // The run-time instance the place file bound for the sprite (owned by the sprite file) on the object's handle,
    // or null.
    Engine::Graphics::CSpriteInstance* GetSpriteInstance() const;
    void SetSpriteInstance(Engine::Graphics::CSpriteInstance* pInstance);

    bool HasSprite() const override;
    int32_t GetSpriteFrameCount() const override;

    uint8_t m_nSpriteFlags = SPRITE_RESERVED_3;
    float m_fTileX = 1.0f;
    float m_fTileY = 1.0f;
    float m_fOffsetX = 0.0f;
    float m_fOffsetY = 0.0f;
    // 4 bits; the drawing code knows 0..4.
    int32_t m_nBlendMode = 0;

private:
    int32_t m_nFrame = 0;
    CPlaceSpriteRef* m_pSprite = nullptr;
};

// Its spline is the object's mask member, which this kind always holds.
class CPlaceSplineObject : public CPlaceObject {
    QV_CLASS_TYPE_NODE(CPlaceSplineObject, CPlaceObject)
public:
    explicit CPlaceSplineObject(CPlaceDocument& document);

    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject(Engine::Scene::CObjectArena* pArena) override
    {
        return CreateAnimObjectOfKind(ANIM_SPLINE, pArena);
    }
    Engine::Geometry::CSpline& GetSpline() { return *GetMask(); }
};

class CPlaceGroupObject : public CPlaceObject {
    QV_CLASS_TYPE_NODE(CPlaceGroupObject, CPlaceObject)
public:
    explicit CPlaceGroupObject(CPlaceDocument& document) : CPlaceObject(document) {}
    // Destroys the children from the last to the first (clearing the active camera first when a child is it).
    ~CPlaceGroupObject() override;

    void DropReferences(CPlaceObject& dying) override;
    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    void VisitReferences(IPlaceReferenceVisitor& visitor) override;
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject(Engine::Scene::CObjectArena* pArena) override
    {
        return CreateAnimObjectOfKind(ANIM_GROUP, pArena);
    }

    int32_t GetChildCount() const { return static_cast<int32_t>(m_children.size()); }
    CPlaceObject* GetChild(int32_t nIndex) const { return m_children[static_cast<size_t>(nIndex)]; }
    // The child of the name, ignoring case; throws "Can't find child '%s' in place group object".
    CPlaceObject* GetChild(const Engine::CString& name) const;
    // The first child of the name as layers match names (an empty name only the empty one), or null.
    CPlaceObject* FindChild(const Engine::CString& name) const;
    std::vector<CPlaceObject*>& GetChildren() { return m_children; }
    const std::vector<CPlaceObject*>& GetChildren() const { return m_children; }

private:
    std::vector<CPlaceObject*> m_children;
};

class CPlacePointObject : public CPlaceObject {
    QV_CLASS_TYPE_NODE(CPlacePointObject, CPlaceObject)
public:
    explicit CPlacePointObject(CPlaceDocument& document) : CPlaceObject(document) {}
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject(Engine::Scene::CObjectArena* pArena) override
    {
        return CreateAnimObjectOfKind(ANIM_POINT, pArena);
    }
};

class CPlaceEmitterRuntime;

// One running copy of a runtime's emitter: the library emitter with its own clock, age marks and place.
struct SPlaceEmitterSlot {
    CPlaceEmitterRuntime* pOwner = nullptr;
    // On the runtime's clock.
    float fStartTime = 0.0f;
    // Ages (runtime time minus start time) when the emitter last had particles and when it was last stepped; the
    // second is negative until the first step.
    float fLastActiveAge = 0.0f;
    float fLastUpdateAge = -1.0f;
    // Relative to the object: a key point, or a point the object chose on its spline.
    Engine::Geometry::CVector3 position;
    // None when the particle file is gone.
    Engine::CRefPtr<Engine::CGlimEmitterInstance> pEmitter;
};

// The running state of one emitter object: which emitter of which particle file, its clock, its look and its slots.
// The particle library draws the slots together through the runtime's emitter list and asks it where each new
// particle of an area emitter is born.
class CPlaceEmitterRuntime : public Engine::CReferenced,
                             public Engine::IGlimEmitterInstanceList,
                             public Engine::IGlimSpawnHandler {
public:
    // How the slots are kept: the object's settings of one update.
    struct SSlotRules {
        bool bRateMode = false;
        float fRate = 0.0f;
        bool bActivityMode = false;
        float fMinimumAge = 0.0f;
        float fInactiveTime = 0.0f;
        float fLifetime = 0.0f;
        int32_t nMaximum = 0;
        int32_t nTarget = 1;
        // Places each new slot by its index; none leaves new slots at the object.
        const CPlaceGlimObject* pPlacer = nullptr;
    };

    CPlaceEmitterRuntime(CPlaceGlimFile* pFile, const Engine::CString& emitterName);
    // Releases every slot.
    ~CPlaceEmitterRuntime() override;
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    CPlaceGlimFile* GetFile() const { return m_pFile.Get(); }
    const Engine::CString& GetEmitterName() const { return m_emitterName; }
    // The emitter object whose emission points the runtime's slots and particles ask for.
    CPlaceGlimObject* GetCallbackObject() const { return m_pCallbackObject; }
    void SetCallbackObject(CPlaceGlimObject* pObject) { m_pCallbackObject = pObject; }
    // The state stored in the emitter link: the emitting flag, the opacity and the tint packed.
    void Serialize(CArchive& ar);

    // The loaded particle file the slots' emitters come from; null for a placeholder or a file that is gone.
    Engine::CGlimParticleFile* GetParticleFile() const;
    // The particles of every slot.
    int32_t GetParticleCount() const;
    // Whether any slot's emitter still has particles.
    bool IsAlive() const;
    // The bounding radius the particle file gives the emitter; 0 when the file or the emitter is missing.
    float GetRadius() const;
    // Clears every slot's particles.
    void Reset();

    // Adds the slots the rules ask for, then drops those beyond the target (or, in rate mode, the finished ones and
    // the oldest beyond the maximum).
    void ManageSlots(const SSlotRules& rules);
    // Steps one slot's emitter from its last update to the runtime's time and emits at the emitter position. In
    // object space the slot emits around the origin and drawing moves it into place. With the spawn handler every
    // new particle asks the object for its birth point.
    void UpdateSlot(SPlaceEmitterSlot& slot, const Engine::Geometry::CVector3& base,
                    const Engine::Geometry::CVector3& splineOffset, bool bObjectSpace, bool bSpawnHandler);
    std::vector<SPlaceEmitterSlot>& GetSlots() { return m_slots; }
    const std::vector<SPlaceEmitterSlot>& GetSlots() const { return m_slots; }

    // The slots' emitters as the particle library's list.
    int32_t GetEmitterInstanceCount() override { return static_cast<int32_t>(m_slots.size()); }
    Engine::CRefPtr<Engine::CGlimEmitterInstance> GetEmitterInstanceAt(int32_t nIndex) override;
    // A new particle of an area emitter is born at a point of the object's area, around where the library put it.
    void OnParticleSpawn(GlimParticles::CGlimSpawnInfo& info) override;

    Engine::CColor m_tint{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t m_nValue = 0;
    bool m_bEmitting = true;
    float m_fTime = 0.0f;
    float m_fOpacity = 1.0f;
    // Rate mode's clock: the time of the last spawn (negative before the first) and the fraction of a slot carried.
    float m_fLastSpawnTime = -1.0f;
    float m_fSpawnCarry = 0.0f;

private:
    // Takes the slot's emitter out of its particle file; the slot's reference goes with it.
    void ReleaseSlot(SPlaceEmitterSlot& slot);
    void RemoveSlot(size_t nIndex);

    // Counted: a file the place no longer names may go while an object still holds the runtime.
    Engine::CRefPtr<CPlaceGlimFile> m_pFile;
    Engine::CString m_emitterName;
    CPlaceGlimObject* m_pCallbackObject = nullptr;
    std::vector<SPlaceEmitterSlot> m_slots;
};

// A particle emitter placed in the scene.
class CPlaceGlimObject : public CPlaceObject {
    QV_CLASS_TYPE_NODE(CPlaceGlimObject, CPlaceObject)
public:
    enum EEmitterFlag : uint8_t {
        EMITTER_PAUSE_OFFSCREEN = 1u << 0,
        // Restart by activity instead of by lifetime.
        EMITTER_ACTIVITY_MODE = 1u << 1,
        EMITTER_CULL_BY_RADIUS = 1u << 2,
        EMITTER_RESERVED_3 = 1u << 3,
        EMITTER_NO_RESTART = 1u << 4,
        EMITTER_OBJECT_SPACE = 1u << 5,
        EMITTER_ALONG_SPLINE = 1u << 6,
        EMITTER_FROM_KEY_POINTS = 1u << 7,
    };
    enum EShapeFlag : uint8_t {
        // Emit from the spline's interior.
        SHAPE_AREA_MASK = 1u << 0,
        SHAPE_RATE_MODE = 1u << 1,
    };

    explicit CPlaceGlimObject(CPlaceDocument& document) : CPlaceObject(document) {}
    // Releases the runtime before the object's own part goes.
    ~CPlaceGlimObject() override;

    void CopyTo(CPlaceObject& target) const override;
    // Triangulates the spline for area emission, or measures it for emission along it.
    void RebuildShape() override;
    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject(Engine::Scene::CObjectArena* pArena) override
    {
        return CreateAnimObjectOfKind(ANIM_GLIM, pArena);
    }

    // The time window: restarts the time (and the last active time) at 0 when the lifetime or the inactivity ran out.
    void UpdateTime(float& fTime, bool bAlive);
    // An emission point relative to the object's world origin; random draws come from the global generator.
    Engine::Geometry::CVector3 GetEmitPoint(int32_t nIndex) const;

    CPlaceEmitterRuntime* GetEmitter() const { return m_pEmitter.Get(); }
    void SetEmitter(const Engine::CRefPtr<CPlaceEmitterRuntime>& pEmitter) { m_pEmitter = pEmitter; }
    const Engine::Geometry::CTriangleList& GetTriangles() const { return m_triangles; }

    float m_fShapeOffset = 0.0f;
    float m_fShapeSpread = 1.0f;
    float m_fMinimumAge = 0.0f;
    float m_fInactiveTime = 0.2f;
    float m_fLifetime = 3.0f;
    float m_fLastActiveTime = 0.0f;
    uint8_t m_nEmitterFlags = EMITTER_ACTIVITY_MODE | EMITTER_RESERVED_3;
    uint8_t m_nShapeFlags = SHAPE_AREA_MASK;
    float m_fSpawnRate = 10.0f;
    int32_t m_nMaxSlots = 100;

private:
    void SerializeLink(CArchive& ar);

    Engine::Geometry::CTriangleList m_triangles;
    Engine::CRefPtr<CPlaceEmitterRuntime> m_pEmitter;
};

// How many emitter slots to add: without rate mode the shortfall; in rate mode the whole slots the rate gave since
// the last call, carrying the fraction.
int32_t CountEmittersToSpawn(int32_t nTarget, int32_t nCurrent, CPlaceEmitterRuntime& runtime, bool bRateMode,
                             float fRate);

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

class IPlaceMessageSink;

class CPlaceMeshObject : public CPlaceObject {
    QV_CLASS_TYPE_NODE(CPlaceMeshObject, CPlaceObject)
public:
    explicit CPlaceMeshObject(CPlaceDocument& document);
    // Detaches and destroys the modifiers, last first, through the factory.
    ~CPlaceMeshObject() override;

    void CopyTo(CPlaceObject& target) const override;
    void DropReferences(CPlaceObject& dying) override;
    void RebuildShape() override;
    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    void VisitReferences(IPlaceReferenceVisitor& visitor) override;
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject(Engine::Scene::CObjectArena* pArena) override
    {
        return CreateAnimObjectOfKind(ANIM_MESH, pArena);
    }

    // The apply pass: clears the texture of every part and applies every modifier in list order, so a later
    // modifier replaces what an earlier one wrote.
    void Update(double dTime, double dDelta);
    // Each modifier's Reset, in list order.
    void ResetModifiers();
    // Each modifier reports its sprites that do not keep whole frames.
    void CheckSprites(IPlaceMessageSink& reporter);
    // The blend mode it is drawn with: the opaque flag counts as mode 4.
    int32_t GetDrawBlendMode() const;
    // Its colour's alpha is 0 and it is not drawn opaque: drawing shows nothing, so updating may skip it.
    bool IsClear() const;

    std::vector<CPlaceBaseMeshModifier*>& GetModifiers() { return m_modifiers; }
    const std::vector<CPlaceBaseMeshModifier*>& GetModifiers() const { return m_modifiers; }
    // What the modifiers wrote for drawing.
    CPlaceMeshGeometry& GetGeometry() { return m_geometry; }
    const CPlaceMeshGeometry& GetGeometry() const { return m_geometry; }
    std::vector<CPlaceMeshPart>& GetParts() { return m_parts; }
    const std::vector<CPlaceMeshPart>& GetParts() const { return m_parts; }

    bool m_bRenderFlag1 = false;
    bool m_bRenderFlag2 = false;
    int32_t m_nBlendMode = 0;

private:
    std::vector<CPlaceBaseMeshModifier*> m_modifiers;
    CPlaceMeshGeometry m_geometry;
    std::vector<CPlaceMeshPart> m_parts;
};

// Writes the type word and the record of an object; a sprite object's type first follows its sprite.
void WriteObjectRecord(CArchive& ar, CPlaceObject& object, int32_t nPlaceVersion);

// Removes the first occurrence of the pointer, keeping the order of the rest.
template <class T>
void RemovePointer(std::vector<T*>& list, const T* pItem)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == pItem) {
            list.erase(it);
            return;
        }
    }
}

}  // namespace PlaceSDK
