/*
 * Animates an object's parameter within a sub-scene of a loaded place by giving it a controller
 * that holds time and value keys. Both public functions first resolve the names to a binding, a
 * sub-scene and a parameter index, then build the controller, and last attach it and list the
 * binding in the sub-scene. A vector takes one more level: a vector controller whose two
 * components have key tables of their own. Names that are not found and controllers that cannot be
 * made end in std::runtime_error.
 */
#include "tools/content/SceneKeys.h"

#include "engine/scene/FloatControllers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneSerialize.h"
#include "engine/scene/ValueControllers.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"

#include <stdexcept>

namespace Content {

namespace {

// The object's animation binding in the sub-scene, made on first use, and the index of its parameter.
struct SKeyTarget {
    Engine::CRefPtr<PlaceSDK::CPlaceAnimObject> pBinding;
    Engine::CRefPtr<Engine::Scene::CSubScene> pSubScene;
    int nParameter = -1;
};

SKeyTarget FindKeyTarget(PlaceSDK::CPlaceFile& place, const std::string& subScene, const std::string& object,
                         const char* pParameter)
{
    PlaceSDK::CPlaceObjectInstance* pInstance = place.FindObject(object.c_str());
    SKeyTarget target;
    target.pSubScene = PlaceSDK::FindSubScene(*place.GetScene(), subScene.c_str());
    if (pInstance == nullptr || !target.pSubScene)
        throw std::runtime_error("no object '" + object + "' or sub-scene '" + subScene + "' to key");
    // One binding of the object in every sub-scene that animates it.
    PlaceSDK::CPlaceObject& keyed = pInstance->GetObject();
    target.pBinding = keyed.GetAnimObject();
    if (!target.pBinding)
        target.pBinding = keyed.EnsureAnimObject(&place.GetSceneHolder().GetArena());
    // A missing binding gives the same -1 as the field's default, so it ends in the error below
    // too, and no caller gets a target with a negative index.
    target.nParameter = target.pBinding ? target.pBinding->FindParamIndex(pParameter) : -1;
    if (target.nParameter < 0)
        throw std::runtime_error("object '" + object + "' has no parameter '" + pParameter + "'");
    return target;
}

// A controller of the keys, straight from key to key or each value held until the next.
Engine::CRefPtr<Engine::Scene::CFloatKeyTableCtrl> KeyedFloat(PlaceSDK::CPlaceFile& place,
                                                              const std::vector<std::pair<double, float>>& keys,
                                                              bool bStep, const std::string& object)
{
    // With a key of value 0 at time 0 and one of value 10 at time 1, the linear type gives 5 at
    // time 0.5 and the step type still gives 0.
    Engine::Reflection::CType* pType = bStep ? Engine::Reflection::DescriptorOf<Engine::Scene::CStepFloatCtrl>()
                                             : Engine::Reflection::DescriptorOf<Engine::Scene::CLinearFloatCtrl>();
    Engine::CRefPtr<Engine::Scene::CAnimatable> pController(
        Engine::Scene::CreateObjectOfType(pType, {&place.GetSceneHolder().GetArena(), nullptr}));
    Engine::CRefPtr<Engine::Scene::CFloatKeyTableCtrl> pKeys(
        dynamic_cast<Engine::Scene::CFloatKeyTableCtrl*>(pController.Get()));
    // dynamic_cast gives null for a null pointer too, so this one test covers both a failed
    // creation and an object of another type.
    if (!pKeys)
        throw std::runtime_error("no keyed controller for '" + object + "'");
    pKeys->RemoveKeys(0);
    for (const auto& [dTime, fValue] : keys) {
        Engine::Scene::CFloatKey key;
        key.dTime = dTime;
        key.fValue = fValue;
        pKeys->AddKeyRecord(key);
    }
    return pKeys;
}

void Attach(const SKeyTarget& target, Engine::Scene::CAnimatable* pController)
{
    target.pBinding->AttachParamController(target.nParameter, pController);
    // The object's keyed parameters share one binding, so a second parameter keyed in the same
    // sub-scene finds it listed and does not add it twice.
    if (target.pSubScene->FindObject(target.pBinding.Get()) < 0)
        target.pSubScene->AddObject(target.pBinding.Get());
}

}  // namespace

void KeyObjectParameter(PlaceSDK::CPlaceFile& place, const std::string& subScene, const std::string& object,
                        const char* pParameter, const std::vector<std::pair<double, float>>& keys, bool bStep)
{
    const SKeyTarget target = FindKeyTarget(place, subScene, object, pParameter);
    // The temporary reference from KeyedFloat lasts to the end of this statement, so the raw
    // pointer stays valid throughout Attach.
    Attach(target, KeyedFloat(place, keys, bStep, object).Get());
}

void KeyObjectVector(PlaceSDK::CPlaceFile& place, const std::string& subScene, const std::string& object,
                     const char* pParameter, const std::vector<std::tuple<double, float, float>>& keys)
{
    const SKeyTarget target = FindKeyTarget(place, subScene, object, pParameter);
    std::vector<std::pair<double, float>> xKeys;
    std::vector<std::pair<double, float>> yKeys;
    // A key of time 0.5, x 10 and y 20 becomes (0.5, 10) and (0.5, 20), so both lists have the
    // same length and the same times.
    for (const auto& [dTime, x, y] : keys) {
        xKeys.emplace_back(dTime, x);
        yKeys.emplace_back(dTime, y);
    }
    // The vector's components are its own parameters, X then Y, each driven by its keys.
    Engine::CRefPtr<Engine::Scene::CAnimatable> pVector(Engine::Scene::CreateObjectOfType(
        Engine::Reflection::DescriptorOf<Engine::Scene::CVector2Controller>(),
        {&place.GetSceneHolder().GetArena(), nullptr}));
    if (!pVector)
        throw std::runtime_error("no vector controller for '" + object + "'");
    // Both components get their keys before the vector itself is attached below. The false makes
    // them linear, as this function offers no step form.
    pVector->AttachParamController(0, KeyedFloat(place, xKeys, false, object).Get());
    pVector->AttachParamController(1, KeyedFloat(place, yKeys, false, object).Get());
    Attach(target, pVector.Get());
}

}  // namespace Content
