#include "sdk/place/PlaceMeshModifier.h"

#include "engine/reflection/Registrar.h"

namespace PlaceSDK {
namespace {

// Modifier classes register as derived from this one; the factory refuses any other class.
const bool s_bRegistered = [] {
    Engine::Reflection::CClassRegistration<CPlaceBaseMeshModifier>("PlaceSDK::CPlaceBaseMeshModifier");
    return true;
}();

}  // namespace
}  // namespace PlaceSDK
