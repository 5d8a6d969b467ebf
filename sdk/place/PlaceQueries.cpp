/*
 * Turns named custom properties into typed values or live place data, and works out where objects
 * lie and which sprite frame they show. Typed reads pass through FindSetting, which rejects a
 * missing name before the kind is tested, so the two failures give different exceptions. Link
 * reads take stored names the same way and, except for the bare file path, ask the caller's
 * CPlaceFileHolder for the file before searching inside it. Geometry comes either from the
 * object's own transform or from its world matrix, and the two must not be mixed. No state is kept
 * here between calls; the frame setters write to the object passed in.
 */
#include "sdk/place/PlaceQueries.h"

#include "engine/core/Exception.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/scene/Scene.h"
#include "sdk/place/PlaceCustomProperties.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlacePropertyValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace PlaceSDK {

using Engine::CException;
using Engine::CRefPtr;
using Engine::CString;
using Engine::Geometry::CIntRect;
using Engine::Geometry::CMatrix;
using Engine::Geometry::CMatrix23;
using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;

namespace {

// A null name counts as missing and is printed as an empty string, so neither the lookup nor the
// message formats a null pointer.
const CPlacePropertyValue& FindSetting(const CPlaceCustomProperties& properties, const char* pName)
{
    const CPlacePropertyValue* pValue = pName ? properties.FindValue(pName) : nullptr;
    if (!pValue)
        throw CException("Can't find setting named '%s'", pName ? pName : "");
    return *pValue;
}

// FindSetting has already thrown for a missing name, so a null from ValueAs can only mean that the
// value is of another kind.
template <class V>
const V& ValueOf(const CPlaceCustomProperties& properties, const char* pName)
{
    const V* pValue = ValueAs<V>(&FindSetting(properties, pName));
    if (!pValue)
        throw CException("Unable to convert");
    return *pValue;
}

// Gives a reference to the stored link, not a copy, so it must not be used after the holder's
// property value is gone.
template <class V>
const V& LinkOf(IPlacePropertyHolder& holder, const char* pName)
{
    return ValueOf<V>(holder.GetCustomProperties(), pName);
}

// Passing null through lets the group walk in ResolveObjectLink end quietly when an optional child
// is missing.
CPlaceObjectInstance* InstanceOf(CPlaceObject* pObject) { return pObject ? pObject->GetInstance() : nullptr; }

// Compares the type id exactly and returns the same pointer, unconverted. The instance is
// dereferenced at once, so callers must rule out null first.
CPlaceObjectInstance* CheckKind(CPlaceObjectInstance* pInstance, int32_t nKind, const char* pKindName)
{
    if (pInstance->GetObject().GetTypeId() != nKind)
        throw CException("Incompatible region type in '%s', %s requested", pInstance->GetObject().GetName().CStr(),
                         pKindName);
    return pInstance;
}

// floor(v + 0.5) with the sum kept at float precision.
int32_t Nearest(float v) { return static_cast<int32_t>(std::floor(static_cast<float>(v + 0.5f))); }

struct SScaled {
    float w;
    float h;
};

// Unrounded size after scaling: a size of 100 with a scale of 1.5 gives 150. A negative scale
// gives a negative width or height, which the rectangles built from it carry on.
SScaled ScaledSize(const CPlaceTransform& t)
{
    return {static_cast<float>(t.size.x * t.scale.x), static_cast<float>(t.size.y * t.scale.y)};
}

// Null covers two cases: the object is no sprite object, or it is one with no sprite instance
// bound.
Engine::Graphics::CSpriteInstance* SpriteInstanceOf(const CPlaceObjectInstance& instance)
{
    auto* pSprite = Engine::DynamicCast<CPlaceSpriteObject>(&instance.GetObject());
    return pSprite ? pSprite->GetSpriteInstance() : nullptr;
}

// Zero means either no sprite or a sprite without frames. Callers that treat these differently
// test m_pSprite themselves.
int32_t FrameRecords(const Engine::Graphics::CSpriteInstance& sprite)
{
    return sprite.m_pSprite ? static_cast<int32_t>(sprite.m_pSprite->m_Frames.size()) : 0;
}

}  // namespace

int32_t GetIntSetting(const CPlaceCustomProperties& properties, const char* pName)
{
    // Runs before the value lookup, so a value stored under an undefined name is reported as
    // missing, whatever its kind.
    if (!pName || !properties.GetRegistry().Find(pName))
        throw CException("Can't find setting named '%s'", pName ? pName : "");
    return ValueOf<CPlaceIntValue>(properties, pName).GetValue();
}

float GetFloatSetting(const CPlaceCustomProperties& properties, const char* pName)
{
    return ValueOf<CPlaceFloatValue>(properties, pName).GetValue();
}

// Locale strings read as their key.
const CString& GetStringSetting(const CPlaceCustomProperties& properties, const char* pName)
{
    // One lookup serves both attempts below; only a value that is neither a plain nor a locale
    // string reaches the final throw.
    const CPlacePropertyValue& value = FindSetting(properties, pName);
    if (const auto* pString = ValueAs<CPlaceStringValue>(&value))
        return pString->GetValue();
    if (const auto* pLocale = ValueAs<CPlaceLocaleStringValue>(&value))
        return pLocale->GetValue().m_names[0];
    throw CException("Unable to convert");
}

bool GetBoolSetting(const CPlaceCustomProperties& properties, const char* pName)
{
    return ValueOf<CPlaceBoolValue>(properties, pName).GetValue();
}

int32_t GetIntProperty(IPlacePropertyHolder& holder, const char* pName)
{
    return GetIntSetting(holder.GetCustomProperties(), pName);
}

float GetFloatProperty(IPlacePropertyHolder& holder, const char* pName)
{
    return GetFloatSetting(holder.GetCustomProperties(), pName);
}

const CString& GetStringProperty(IPlacePropertyHolder& holder, const char* pName)
{
    return GetStringSetting(holder.GetCustomProperties(), pName);
}

bool GetBoolProperty(IPlacePropertyHolder& holder, const char* pName)
{
    return GetBoolSetting(holder.GetCustomProperties(), pName);
}

// Looks at the name alone. True does not promise that a typed read succeeds, since the kind may
// differ and the int read also wants a registry definition.
bool HasProperty(IPlacePropertyHolder& holder, const char* pName)
{
    return pName && holder.GetCustomProperties().HasValue(pName);
}

// Walks file, layer, then names from the outside in. For names {door, handle}, door is looked up
// in the layer and must be a group, then handle is looked up among its children; the last object
// may be of any kind. The result is a plain pointer and the local file reference ends on return,
// so the caller needs something else to keep the file alive.
CPlaceObjectInstance* ResolveObjectLink(const CPlaceObjectPath& link, CPlaceFileHolder& set,
                                        const char* pLayerOverride, bool bLayerOptional, bool bObjectOptional)
{
    CRefPtr<CPlaceFile> pFile = set.GetPlaceFile(link.m_sFile);
    // An override wins even when it is an empty string, and is passed on as such; only an empty
    // layer name in the link itself becomes null.
    const char* pLayerName = pLayerOverride ? pLayerOverride : (link.m_sLayer.IsEmpty() ? nullptr : link.m_sLayer.CStr());
    CPlaceLayerInstance* pLayer = bLayerOptional ? pFile->FindLayer(pLayerName) : pFile->GetLayer(pLayerName);
    if (!pLayer)
        return nullptr;
    // A link that names no object finds none: null where a missing object may be, else the missing-object error.
    if (link.m_names.empty()) {
        if (bObjectOptional)
            return nullptr;
        if (!pLayer->GetLayer())
            return pLayer->GetObject(nullptr);  // throws for a handle without its layer
        // This call must not return: the code below reads m_names[0], which does not exist for an
        // empty path.
        pFile->ThrowMissingObject(*pLayer->GetLayer(), "");
    }
    const auto nameOf = [](const CString& name) { return name.IsEmpty() ? nullptr : name.CStr(); };
    CPlaceObjectInstance* pCurrent = bObjectOptional ? pLayer->FindObject(nameOf(link.m_names[0]))
                                                     : pLayer->GetObjectByName(link.m_names[0]);
    // A null from an optional lookup ends the loop, and that null becomes the result.
    for (size_t i = 1; i < link.m_names.size() && pCurrent; ++i) {
        // Has to come before the static_cast, which checks nothing itself.
        CheckGroupObject(pCurrent);
        const auto& group = static_cast<const CPlaceGroupObject&>(pCurrent->GetObject());
        pCurrent = bObjectOptional ? InstanceOf(group.FindChild(link.m_names[i]))
                                   : InstanceOf(group.GetChild(link.m_names[i]));
    }
    return pCurrent;
}

// The optional flags cover only the layer and object lookups. A missing property, or one that is
// no object link, still throws.
CPlaceObjectInstance* GetObjectProperty(IPlacePropertyHolder& holder, CPlaceFileHolder& set, const char* pName,
                                        const char* pLayerOverride, bool bLayerOptional, bool bObjectOptional)
{
    const CPlaceObjectPath& link = LinkOf<CPlaceObjectRefValue>(holder, pName).GetValue();
    return ResolveObjectLink(link, set, pLayerOverride, bLayerOptional, bObjectOptional);
}

CPlaceLayerInstance* GetLayerProperty(IPlacePropertyHolder& holder, CPlaceFileHolder& set, const char* pName)
{
    const CPlaceLayerName& link = LinkOf<CPlaceLayerRefValue>(holder, pName).GetValue();
    // Name 0 is the file and name 1 the layer. The file reference is dropped on return, so the
    // layer pointer relies on another owner.
    CRefPtr<CPlaceFile> pFile = set.GetPlaceFile(link.m_names[0]);
    const CString& layer = link.m_names[1];
    return pFile->GetLayer(layer.IsEmpty() ? nullptr : layer.CStr());
}

CRefPtr<CPlaceFile> GetPlaceFileProperty(IPlacePropertyHolder& holder, CPlaceFileHolder& set, const char* pName)
{
    return set.GetPlaceFile(LinkOf<CPlaceFileRefValue>(holder, pName).GetValue().m_names[0]);
}

// Takes no file set because nothing is looked up; the caller gets its own copy of the stored name.
CString GetPlaceFilePathProperty(IPlacePropertyHolder& holder, const char* pName)
{
    return LinkOf<CPlaceFileRefValue>(holder, pName).GetValue().m_names[0];
}

CSceneIntervalRef GetSceneIntervalProperty(IPlacePropertyHolder& holder, CPlaceFileHolder& set, const char* pName)
{
    const CPlaceSceneIntervalName& link = LinkOf<CPlaceSceneIntervalRefValue>(holder, pName).GetValue();
    CSceneIntervalRef result;
    // Stored in the result first, so the file stays referenced while its scene is used below and
    // for as long as the caller keeps the result.
    result.m_pFile = set.GetPlaceFile(link.m_names[0]);
    Engine::Scene::CScene& scene = *result.m_pFile->GetScene();
    const CString& subScene = link.m_names[1];
    result.m_pSubScene = FindSubScene(scene, subScene.CStr());
    if (!result.m_pSubScene)
        throw CException("Can't find sub-scene '%s' in place file '%s'", subScene.CStr(),
                         result.m_pFile->GetPath().CStr());
    const CString& interval = link.m_names[2];
    // Without an interval name the start stays 0 and the name stays empty, which marks the whole
    // sub-scene.
    if (interval.IsEmpty()) {
        result.m_dEnd = scene.GetSubSceneDuration(*result.m_pSubScene);
        return result;
    }
    // Interval bounds are stored in scene time units and divided into seconds: with a scale of
    // 1000, 500 to 2000 becomes 0.5 to 2.0. The scale must not be zero.
    const double dScale = scene.GetTime().fScale;
    const Engine::Scene::CSceneInterval found = result.m_pSubScene->GetInterval(interval.CStr());
    result.m_dStart = found.dStart / dScale;
    result.m_dEnd = found.dEnd / dScale;
    result.m_sName = interval;
    return result;
}

CString GetNthSettingNameOfKind4(const CPlaceCustomProperties& properties, int32_t n)
{
    int32_t nFound = 0;
    for (const auto& entry : properties.GetValues()) {
        const CSettingDefinition& definition = properties.GetRegistry().FindSetting(entry.name);
        // The count goes up only for control points, because && stops before nFound++ otherwise.
        // With n = 1 and control points a and c, a compares 0 with 1 and c compares 1 with 1, so c
        // is returned. A negative n matches nothing.
        if (definition.m_pType && definition.m_pType->GetId() == PROPERTY_CONTROL_POINT && nFound++ == n)
            return entry.name;
    }
    return CString();
}

CPlaceObjectInstance* AsSpriteObject(CPlaceObjectInstance* pInstance)
{
    return CheckKind(pInstance, CPlaceObject::TYPE_SPRITE, "SpriteObject");
}

CPlaceObjectInstance* CheckGroupObject(CPlaceObjectInstance* pInstance)
{
    return CheckKind(pInstance, CPlaceObject::TYPE_GROUP, "GroupObject");
}

CPlaceObjectInstance* PlaceRegionAsCameraObject(CPlaceObjectInstance* pInstance)
{
    return CheckKind(pInstance, CPlaceObject::TYPE_CAMERA, "CameraObject");
}

// Rounds the left and top edges and the size separately, so the width and height match
// PlaceObjectScaledSize wherever the object stands. At x 10.4 with pivot 0 and width 5.3, left is
// 10 and right is 15; rounding the true right edge of 15.7 would give 16 and let the width change
// as the object moves.
CIntRect PlaceObjectScreenRect(const CPlaceObject& object)
{
    const CPlaceTransform& t = object.GetTransform();
    const SScaled s = ScaledSize(t);
    CIntRect r;
    r.left = Nearest(static_cast<float>(t.position.x - s.w * t.pivot.x));
    r.top = Nearest(static_cast<float>(t.position.y - s.h * t.pivot.y));
    r.right = r.left + Nearest(s.w);
    r.bottom = r.top + Nearest(s.h);
    return r;
}

CIntRect PlaceObjectScaledSize(const CPlaceObject& object)
{
    const SScaled s = ScaledSize(object.GetTransform());
    return {0, 0, Nearest(s.w), Nearest(s.h)};
}

// Halves the rounded rectangle in integers, dropping the remainder: edges 10 and 15 give 12.
int32_t ObjectCenterX(const CPlaceObject& object)
{
    const CIntRect r = PlaceObjectScreenRect(object);
    return r.left + (r.right - r.left) / 2;
}

int32_t ObjectCenterY(const CPlaceObject& object)
{
    const CIntRect r = PlaceObjectScreenRect(object);
    return r.top + (r.bottom - r.top) / 2;
}

// The unrounded rectangle. The far edges use pivot - 1, which is the same as adding the part of
// the size beyond the pivot: position 100, width 50 and pivot 0.5 give 75 and 125.
CRect ObjectScreenRect(const CPlaceTransform& t)
{
    const SScaled s = ScaledSize(t);
    return {t.position.x - t.pivot.x * s.w, t.position.y - t.pivot.y * s.h, t.position.x - s.w * (t.pivot.x - 1.0f),
            t.position.y - s.h * (t.pivot.y - 1.0f)};
}

// Keeps the fraction that ObjectCenterX and ObjectCenterY lose: x 10.4, width 5.3 and pivot 0 give
// 13.05 here but 12 there.
CVector2 ObjectCenter(const CPlaceObject& object)
{
    const CPlaceTransform& t = object.GetTransform();
    const SScaled s = ScaledSize(t);
    return {(t.position.x - s.w * t.pivot.x) + s.w * 0.5f, (t.position.y - s.h * t.pivot.y) + s.h * 0.5f};
}

float GetFrameWidth(const CPlaceObjectInstance& instance, int32_t nFrame)
{
    const Engine::Graphics::CSpriteInstance* pSprite = SpriteInstanceOf(instance);
    if (!pSprite)
        return 0.0f;
    // With no sprite there are no frame records to index, so the size of the image is used and
    // nFrame is ignored.
    if (!pSprite->m_pSprite)
        return static_cast<float>(Engine::Graphics::SpriteImageWidth(*pSprite));
    const int32_t nRecords = FrameRecords(*pSprite);
    // Must come before the clamp below, which would otherwise yield index -1.
    if (nRecords == 0)
        return 0.0f;
    if (nFrame < 0)
        nFrame = std::max(0, pSprite->m_Item.m_nFrame);
    // With 4 records, a request for frame 9 measures frame 3.
    return static_cast<float>(Engine::Graphics::SpriteFrameWidth(std::min(nFrame, nRecords - 1), *pSprite));
}

// Follows the same cases as GetFrameWidth but has no frame parameter: it measures the current
// frame, so it pairs with a width asked for with a negative frame.
float GetFrameHeight(const CPlaceObjectInstance& instance)
{
    const Engine::Graphics::CSpriteInstance* pSprite = SpriteInstanceOf(instance);
    if (!pSprite)
        return 0.0f;
    if (!pSprite->m_pSprite)
        return static_cast<float>(Engine::Graphics::SpriteImageHeight(*pSprite));
    const int32_t nRecords = FrameRecords(*pSprite);
    if (nRecords == 0)
        return 0.0f;
    const int32_t nFrame = std::max(0, pSprite->m_Item.m_nFrame);
    return static_cast<float>(Engine::Graphics::SpriteFrameHeight(std::min(nFrame, nRecords - 1), *pSprite));
}

// Writes only to the sprite instance and, unlike SetFrameClamped, does not call SetFrame on the
// object. Five records give index 4; an instance without a sprite gets 0.
void SetLastFrameIndex(CPlaceObjectInstance& instance)
{
    if (Engine::Graphics::CSpriteInstance* pSprite = SpriteInstanceOf(instance))
        pSprite->m_Item.m_nFrame = pSprite->m_pSprite ? FrameRecords(*pSprite) - 1 : 0;
}

void SetFrameClamped(CPlaceObjectInstance& instance, int32_t nFrame)
{
    auto* pObject = Engine::DynamicCast<CPlaceSpriteObject>(&instance.GetObject());
    if (!pObject)
        return;
    Engine::Graphics::CSpriteInstance* pSprite = pObject->GetSpriteInstance();
    // At least 1, because std::clamp needs its upper bound to be no lower than its lower one. With
    // no sprite or no records, every request ends up as frame 0.
    const int32_t nFrames = pSprite && pSprite->m_pSprite ? std::max(1, FrameRecords(*pSprite)) : 1;
    const int32_t nClamped = std::clamp(nFrame, 0, nFrames - 1);
    if (pSprite)
        pSprite->m_Item.m_nFrame = nClamped;
    // Done even when no instance is bound, so the object and its instance, if there is one,
    // receive the same index.
    pObject->SetFrame(nClamped);
}

bool IsParentGroupHidden(const CPlaceObject& object)
{
    // Starts at the parent, so the object's own flag is not considered; IsHiddenInChain tests that
    // first.
    for (const CPlaceObject* p = object.GetParentGroup(); p; p = p->GetParentGroup()) {
        if (p->HasFlag(CPlaceObject::FLAG_HIDDEN))
            return true;
    }
    return false;
}

// All four corners are needed because a rotation can make any of them the outermost. Corners
// landing on (5,1), (2,4), (8,4) and (5,7) give left 2, top 1, right 8, bottom 7. Depth is
// dropped.
CRect GetWorldBounds(const CPlaceObject& object)
{
    const CMatrix world = object.GetWorldMatrix();
    const CVector3 corners[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
    CRect r;
    for (size_t i = 0; i < 4; ++i) {
        const CVector3 p = world.TransformPoint(corners[i]);
        // The first corner seeds the rectangle; starting from zeros would wrongly pull the origin
        // into the bounds.
        if (i == 0) {
            r = {p.x, p.y, p.x, p.y};
            continue;
        }
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

CVector2 GetWorldPivot(const CPlaceObject& object)
{
    const CPlaceTransform& t = object.GetTransform();
    // The pivot is a fraction of the unit square that the world matrix maps, so it goes in without
    // being multiplied by the size.
    const CVector3 p = object.GetWorldMatrix().TransformPoint({t.pivot.x, t.pivot.y, 0.0f});
    return {p.x, p.y};
}

// The angle is in radians. The translation is chosen so that the point (px, py) lands on the
// position: with scale 1, angle 0, size 100 by 50, pivot 0.5 on both axes and position (200, 100),
// that point is (50, 25) and the translation is (150, 75).
CMatrix23 Get2DTransform(const CPlaceObject& object)
{
    const CPlaceTransform& t = object.GetTransform();
    const float c = std::cos(t.angle);
    const float s = std::sin(t.angle);
    CMatrix23 m;
    m.a = t.scale.x * c;
    m.b = -t.scale.x * s;
    m.c = t.scale.y * s;
    m.d = t.scale.y * c;
    const float px = t.scale.x * t.size.x * t.pivot.x;
    const float py = t.scale.y * t.size.y * t.pivot.y;
    m.tx = t.position.x - (m.a * px + m.b * py);
    m.ty = t.position.y - (m.c * px + m.d * py);
    return m;
}

Engine::Geometry::CSpline GetWorldRegion(const CPlaceObject& object)
{
    Engine::Geometry::CSpline region;
    if (!object.GetMask())
        return region;
    region = *object.GetMask();
    const CMatrix world = object.GetWorldMatrix();
    // Handles are transformed as points, just like positions, so they are taken as absolute
    // coordinates rather than offsets from their key.
    for (Engine::Geometry::CSpline::CKeyPoint& key : region.GetKeys()) {
        key.position = world.TransformPoint(key.position);
        key.inHandle = world.TransformPoint(key.inHandle);
        key.outHandle = world.TransformPoint(key.outHandle);
    }
    return region;
}

// Point must be in place space, since the mask is moved there before the test. Both spline and
// polyline are caller-owned outputs: the region is computed again on each call, and they hold it
// afterwards for further use. A smaller or larger fStep affects only how the polyline is built
// from the spline.
bool HitTestRegion(Engine::Geometry::CPolyline& polyline, const CPlaceObject& object, const CVector2& point,
                   Engine::Geometry::CSpline& spline, float fStep)
{
    spline = GetWorldRegion(object);
    polyline.BuildFromSpline(spline, fStep);
    return polyline.ContainsPoint(point.x, point.y);
}

CRefPtr<Engine::Scene::CSubScene> FindSubScene(Engine::Scene::CScene& scene, const char* pName)
{
    const char* pWanted = pName ? pName : "";
    for (int32_t i = 0; i < scene.GetNumSubScenes(); ++i) {
        Engine::Scene::CSubScene* pSubScene = scene.GetSubScene(i);
        // Null names are turned into empty strings on both sides because strcmp may not be given
        // null. An empty slot is skipped and never matches, even when the wanted name is empty.
        const char* pSceneName = pSubScene ? pSubScene->GetSceneName() : nullptr;
        if (pSubScene && std::strcmp(pSceneName ? pSceneName : "", pWanted) == 0)
            return CRefPtr<Engine::Scene::CSubScene>(pSubScene);
    }
    return {};
}

}  // namespace PlaceSDK
