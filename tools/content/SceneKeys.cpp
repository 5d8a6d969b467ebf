#include "tools/content/SceneKeys.h"

#include "engine/scene/FloatControllers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneSerialize.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"

#include <stdexcept>

namespace Content {

void KeyObjectParameter(PlaceSDK::CPlaceFile& place, const std::string& subScene, const std::string& object,
                        const char* pParameter, const std::vector<std::pair<double, float>>& keys, bool bStep)
{
    PlaceSDK::CPlaceObjectInstance* pInstance = place.FindObject(object.c_str());
    Engine::CRefPtr<Engine::Scene::CSubScene> pSubScene = PlaceSDK::FindSubScene(*place.GetScene(), subScene.c_str());
    if (pInstance == nullptr || !pSubScene)
        throw std::runtime_error("no object '" + object + "' or sub-scene '" + subScene + "' to key");
    Engine::Scene::CObjectArena& arena = place.GetSceneHolder().GetArena();
    PlaceSDK::CPlaceObject& target = pInstance->GetObject();
    // One binding of the object in every sub-scene that animates it.
    Engine::CRefPtr<PlaceSDK::CPlaceAnimObject> pBinding = target.GetAnimObject();
    if (!pBinding)
        pBinding = target.EnsureAnimObject(&arena);
    const int nParameter = pBinding ? pBinding->FindParamIndex(pParameter) : -1;
    if (nParameter < 0)
        throw std::runtime_error("object '" + object + "' has no parameter '" + pParameter + "'");
    Engine::Reflection::CType* pType = bStep ? Engine::Reflection::DescriptorOf<Engine::Scene::CStepFloatCtrl>()
                                             : Engine::Reflection::DescriptorOf<Engine::Scene::CLinearFloatCtrl>();
    Engine::CRefPtr<Engine::Scene::CAnimatable> pController(
        Engine::Scene::CreateObjectOfType(pType, {&arena, nullptr}));
    auto* pKeys = dynamic_cast<Engine::Scene::CFloatKeyTableCtrl*>(pController.Get());
    if (pKeys == nullptr)
        throw std::runtime_error("no keyed controller for '" + object + "'");
    pKeys->RemoveKeys(0);
    for (const auto& [dTime, fValue] : keys) {
        Engine::Scene::CFloatKey key;
        key.dTime = dTime;
        key.fValue = fValue;
        pKeys->AddKeyRecord(key);
    }
    pBinding->AttachParamController(nParameter, pKeys);
    if (pSubScene->FindObject(pBinding.Get()) < 0)
        pSubScene->AddObject(pBinding.Get());
}

}  // namespace Content
