#pragma once
// What game code holds of a loaded place: the handles of its layers and objects. Each handle sits in the place
// file's arena right after the layer or object it stands for; lookups by name return handles, and the game reaches
// the layer or object through them.

#include "engine/core/Color.h"
#include "engine/core/Matrix23.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "sdk/place/PlaceCustomProperties.h"
#include "sdk/place/PlaceObject.h"

#include <cstdint>

namespace Engine {
namespace Graphics {
class CDrawContext;
class CSpriteInstance;
}  // namespace Graphics
namespace Scene {
class CSubScene;
}
}  // namespace Engine

namespace PlaceSDK {

class CPlaceFile;
class CPlaceLayer;
class CPlaceObjectInstance;

// Anything game code reads custom properties from: a layer, an object or the place file itself.
class IPlacePropertyHolder {
public:
    virtual CPlaceCustomProperties& GetCustomProperties() = 0;
    virtual Engine::Geometry::CMatrix23 GetLocal2DTransform() const = 0;
    virtual Engine::Geometry::CMatrix23 GetWorld2DTransform() const = 0;

protected:
    ~IPlacePropertyHolder() = default;
};

class CPlaceLayerInstance : public IPlacePropertyHolder {
public:
    CPlaceLayerInstance(CPlaceFile& file, CPlaceLayer* pLayer) : m_pFile(&file), m_pLayer(pLayer) {}
    virtual ~CPlaceLayerInstance() = default;

    // The layer's own properties (the place's when the handle has no layer).
    CPlaceCustomProperties& GetCustomProperties() override;
    // Layers do not move.
    Engine::Geometry::CMatrix23 GetLocal2DTransform() const override { return {}; }
    Engine::Geometry::CMatrix23 GetWorld2DTransform() const override { return {}; }

    // The top-level object of the name (ignoring case; an empty name matches only the null name), or null.
    CPlaceObjectInstance* FindObject(const char* pName) const;
    // Logs and throws "Can't find object '%s' in place layer '%s' in place file '%s'".
    CPlaceObjectInstance* GetObject(const char* pName) const;
    // GetObject with the string; the empty string stands for the null name.
    CPlaceObjectInstance* GetObjectByName(const Engine::CString& name) const;
    Engine::CRefPtr<CPlaceFile> GetPlaceFile() const;
    CPlaceFile& GetFile() const { return *m_pFile; }
    CPlaceLayer* GetLayer() const { return m_pLayer; }
    // A walk over this layer's objects (all layers for a handle without a layer), groups' children included.
    CPlaceObjectIterator BeginObjects() const;

private:
    CPlaceFile* m_pFile;
    CPlaceLayer* m_pLayer;
};

class CPlaceObjectInstance : public IPlacePropertyHolder {
public:
    explicit CPlaceObjectInstance(CPlaceObject& object);
    // Destroys the object in place; its memory stays in the arena until the place file goes.
    virtual ~CPlaceObjectInstance();
    CPlaceObjectInstance(const CPlaceObjectInstance&) = delete;
    CPlaceObjectInstance& operator=(const CPlaceObjectInstance&) = delete;

    CPlaceCustomProperties& GetCustomProperties() override;
    // The object's own placement of its unit square, without transform parents.
    Engine::Geometry::CMatrix23 GetLocal2DTransform() const override;
    // Through the chain of transform parents.
    Engine::Geometry::CMatrix23 GetWorld2DTransform() const override;
    // Only sprites queue themselves into a context; only sprites and meshes draw on their own.
    virtual void Draw(Engine::Graphics::CDrawContext& context, float x, float y, bool bForce, float fAlpha);
    virtual void DrawAlone(float x, float y, bool bForce, float fAlpha);

    CPlaceObject& GetObject() const { return *m_pObject; }
    // The place file whose factory made the object, or null.
    CPlaceFile* GetPlaceFile() const;
    // The first scene the object's live animation wrapper depends on, counted; null without one.
    Engine::CRefPtr<Engine::Scene::CSubScene> GetAnimatingSubScene() const;

private:
    CPlaceObject* m_pObject;
};

class CPlaceSpriteInstance : public CPlaceObjectInstance {
public:
    using CPlaceObjectInstance::CPlaceObjectInstance;
    // Queues the bound sprite's frame over the object's rectangle moved by (x, y), its colour's alpha multiplied by
    // fAlpha. Unless forced, nothing for a hidden object (or group above it).
    void Draw(Engine::Graphics::CDrawContext& context, float x, float y, bool bForce, float fAlpha) override;
    // Draw into a fresh context of the place's graphics, drawn at once.
    void DrawAlone(float x, float y, bool bForce, float fAlpha) override;

    // Bound after load; owned by its sprite file.
    Engine::Graphics::CSpriteInstance* m_pSpriteInstance = nullptr;

private:
    // Everything of the object and its frame that the draw state depends on, copied as it was when the state was
    // worked out. Compared bit for bit, so that a value that changes in any way (a sign of zero, a NaN's bits)
    // works the state out again.
    struct SDrawKey {
        // The whole transform, compared in blocks of 16 bytes with the fields nothing here depends on (the angle,
        // the depths, the rest of the stretch and the axis) masked out: what places the object's rectangle and tells
        // a plain rotation.
        CPlaceTransform transform;
        Engine::CColor color;
        float fTileX;
        float fTileY;
        float fOffsetX;
        float fOffsetY;
        int32_t nBlendMode;
        int32_t nFrameWidth;
        int32_t nFrameHeight;
        uint8_t nFlags;
        uint8_t nSpriteFlags;
        uint8_t bParented;
        uint8_t nUnused;
    };
    // What a draw works out from the key alone: every frame, only the offset, the alpha, the angle and the transform
    // parents' matrices are applied to it.
    struct SDrawState {
        // The object's packed colour.
        uint32_t nColor;
        uint32_t nFlags;
        bool bOpaque;
        // False for an empty frame, which draws nothing.
        bool bSized;
        bool bPlainRotation;
        float fRectWidth;
        float fRectHeight;
        float fFactorX;
        float fFactorY;
        float fSourceX;
        float fSourceY;
        float fSourceWidth;
        float fSourceHeight;
        // The rectangle's centre and the rotation centre's offset from it.
        float fCentreX;
        float fCentreY;
        float fPivotX;
        float fPivotY;
    };
    static void WorkOutDrawState(const SDrawKey& key, SDrawState& state);

    SDrawKey m_drawKey{};
    SDrawState m_drawState{};
    bool m_bDrawState = false;
};

class CPlaceMeshInstance : public CPlaceObjectInstance {
public:
    using CPlaceObjectInstance::CPlaceObjectInstance;
    // The mesh straight to the device with its parts' own textures.
    void DrawAlone(float x, float y, bool bForce, float fAlpha) override;

    // The time the mesh stood still off screen; it only grows.
    double m_dSkippedTime = 0.0;
};

class CPlaceEmitterInstance : public CPlaceObjectInstance {
public:
    using CPlaceObjectInstance::CPlaceObjectInstance;

    // The time the emitter stood still off screen; it only grows.
    double m_dSkippedTime = 0.0;
};

}  // namespace PlaceSDK
