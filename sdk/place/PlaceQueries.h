#pragma once
// What game code reads of a loaded place: typed custom properties of objects, layers and the file, links to other
// objects, layers, files and scene intervals, casts to an object kind, and the geometry of objects on screen.

#include "engine/core/Matrix23.h"
#include "engine/core/Polyline.h"
#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/Spline.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"
#include "sdk/place/PlaceInstance.h"

#include <cstdint>

namespace Engine::Scene {
class CScene;
class CSubScene;
}  // namespace Engine::Scene

namespace PlaceSDK {

class CPlaceCustomProperties;
class CPlaceFileHolder;
class CPlaceGroupObject;
class CPlaceCameraObject;
class CPlaceSpriteObject;
struct CPlaceObjectPath;

// A resolved scene interval: its start and end in seconds, the sub-scene and the file that holds it.
class CSceneIntervalRef {
public:
    double m_dStart = 0.0;
    double m_dEnd = 0.0;
    // Declared before the sub-scene, so that it is released after it: the file owns the arena the sub-scene lives
    // in.
    Engine::CRefPtr<CPlaceFile> m_pFile;
    Engine::CRefPtr<Engine::Scene::CSubScene> m_pSubScene;
    // Empty for the whole sub-scene.
    Engine::CString m_sName;
};

// Typed reads of a property set. Each throws "Can't find setting named '%s'" for a missing name and
// "Unable to convert" for a value of another kind; the int read also requires the name to be defined in the place's
// registry.
int32_t GetIntSetting(const CPlaceCustomProperties& properties, const char* pName);
float GetFloatSetting(const CPlaceCustomProperties& properties, const char* pName);
const Engine::CString& GetStringSetting(const CPlaceCustomProperties& properties, const char* pName);
bool GetBoolSetting(const CPlaceCustomProperties& properties, const char* pName);

int32_t GetIntProperty(IPlacePropertyHolder& holder, const char* pName);
float GetFloatProperty(IPlacePropertyHolder& holder, const char* pName);
const Engine::CString& GetStringProperty(IPlacePropertyHolder& holder, const char* pName);
bool GetBoolProperty(IPlacePropertyHolder& holder, const char* pName);
bool HasProperty(IPlacePropertyHolder& holder, const char* pName);

// Links, resolved through the caller's set of place files.
CPlaceObjectInstance* GetObjectProperty(IPlacePropertyHolder& holder, CPlaceFileHolder& set, const char* pName,
                                        const char* pLayerOverride = nullptr, bool bLayerOptional = false,
                                        bool bObjectOptional = false);
CPlaceLayerInstance* GetLayerProperty(IPlacePropertyHolder& holder, CPlaceFileHolder& set, const char* pName);
Engine::CRefPtr<CPlaceFile> GetPlaceFileProperty(IPlacePropertyHolder& holder, CPlaceFileHolder& set,
                                                 const char* pName);
// The path of the place file the property links to, unresolved.
Engine::CString GetPlaceFilePathProperty(IPlacePropertyHolder& holder, const char* pName);
// Throws "Can't find sub-scene '%s' in place file '%s'" when the linked sub-scene is missing.
CSceneIntervalRef GetSceneIntervalProperty(IPlacePropertyHolder& holder, CPlaceFileHolder& set, const char* pName);
// The object a path names. The optional modes give null for a missing layer or object, but a path through an object
// that is no group throws "Incompatible region type in '%s', GroupObject requested" in every mode.
CPlaceObjectInstance* ResolveObjectLink(const CPlaceObjectPath& link, CPlaceFileHolder& set,
                                        const char* pLayerOverride, bool bLayerOptional, bool bObjectOptional);

// The name of the n-th property (from 0, in name order) defined as a control point, or empty.
Engine::CString GetNthSettingNameOfKind4(const CPlaceCustomProperties& properties, int32_t n);

// Casts that throw "Incompatible region type in '%s', SpriteObject requested" (GroupObject, CameraObject).
CPlaceObjectInstance* AsSpriteObject(CPlaceObjectInstance* pInstance);
CPlaceObjectInstance* CheckGroupObject(CPlaceObjectInstance* pInstance);
CPlaceObjectInstance* PlaceRegionAsCameraObject(CPlaceObjectInstance* pInstance);

// Geometry from the object's own transform: transform parents and the angle are ignored.
Engine::Geometry::CIntRect PlaceObjectScreenRect(const CPlaceObject& object);
// {width, height} rounded.
Engine::Geometry::CIntRect PlaceObjectScaledSize(const CPlaceObject& object);
int32_t ObjectCenterX(const CPlaceObject& object);
int32_t ObjectCenterY(const CPlaceObject& object);
Engine::Geometry::CRect ObjectScreenRect(const CPlaceTransform& transform);
Engine::Geometry::CVector2 ObjectCenter(const CPlaceObject& object);

// Frame sizes of the sprite instance bound to a sprite object; a negative frame means the current one (0 when
// none), and a frame past the records measures the last (0 with none).
float GetFrameWidth(const CPlaceObjectInstance& instance, int32_t nFrame);
float GetFrameHeight(const CPlaceObjectInstance& instance);
void SetLastFrameIndex(CPlaceObjectInstance& instance);
void SetFrameClamped(CPlaceObjectInstance& instance, int32_t nFrame);

// A group above the object has the hidden flag.
bool IsParentGroupHidden(const CPlaceObject& object);
// The object's or any group above it has the hidden flag. Inline: every object drawn asks, and most lie on a layer.
inline bool IsHiddenInChain(const CPlaceObject& object)
{
    return object.HasFlag(CPlaceObject::FLAG_HIDDEN) ||
           (object.GetParentGroup() != nullptr && IsParentGroupHidden(object));
}
// The bounding rectangle of the unit square in place space, and the pivot there.
Engine::Geometry::CRect GetWorldBounds(const CPlaceObject& object);
Engine::Geometry::CVector2 GetWorldPivot(const CPlaceObject& object);
// Scale and angle about the pivot at the position, without transform parents.
Engine::Geometry::CMatrix23 Get2DTransform(const CPlaceObject& object);
// The mask spline in place space (empty without a mask).
Engine::Geometry::CSpline GetWorldRegion(const CPlaceObject& object);
bool HitTestRegion(Engine::Geometry::CPolyline& polyline, const CPlaceObject& object,
                   const Engine::Geometry::CVector2& point, Engine::Geometry::CSpline& spline, float fStep);

// The first sub-scene of exactly that name (null equals empty), counted, or null.
Engine::CRefPtr<Engine::Scene::CSubScene> FindSubScene(Engine::Scene::CScene& scene, const char* pName);

}  // namespace PlaceSDK
