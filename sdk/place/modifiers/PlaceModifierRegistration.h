#pragma once
// What every mesh modifier class registers, written once: its full type name with the display name, the base
// CPlaceBaseMeshModifier, the one constructor on the owning mesh ("pMeshObject"), and per property the setter, the
// getter and the property with its items (editable first, then the sprite check or the display scale).
//
//   static const bool s_bRegistered = [] {
//       CModifierRegistration<CPlaceFooModifier>("PlaceSDK::CPlaceFooModifier", "Foo Modifier")
//           .SpriteProperty<&CPlaceFooModifier::SetSprite, &CPlaceFooModifier::GetSprite>("Sprite")
//           .Property<&CPlaceFooModifier::SetLength, &CPlaceFooModifier::GetLength>("Length").DisplayScale(100.0f);
//       return true;
//   }();

#include "engine/reflection/Registrar.h"
#include "engine/scene/SceneAttributes.h"
#include "sdk/place/PlaceMeshModifier.h"
#include "sdk/place/PlaceObjectKinds.h"

namespace PlaceSDK {

template <class T>
class CModifierRegistration {
    static_assert(std::is_base_of_v<CPlaceBaseMeshModifier, T>, "a mesh modifier");

public:
    CModifierRegistration(const char* pTypeName, const char* pDisplayName)
        : m_registration(Engine::CString(pTypeName), false)
    {
        m_registration.template Attribute<Engine::Reflection::CDisplayNameAttribute>(Engine::CString(pDisplayName));
        m_registration.template Base<CPlaceBaseMeshModifier>();
        m_registration.template Constructor<CPlaceMeshObject*>({"pMeshObject"});
    }

    // "Set" + name and "Get" + name joined under the name, marked editable.
    template <auto pSetter, auto pGetter>
    CModifierRegistration& Property(const char* pName)
    {
        m_registration.template Property<pSetter, pGetter>(pName);
        return Item<CPlacePropGridEditable>();
    }
    // A sprite property whose sprite must keep whole frames.
    template <auto pSetter, auto pGetter>
    CModifierRegistration& SpriteProperty(const char* pName)
    {
        Property<pSetter, pGetter>(pName);
        return Item<CPlacePropMeshSprite>();
    }
    // The last property is shown multiplied by the scale.
    CModifierRegistration& DisplayScale(float fScale) { return Item<CPlacePropDisplayScale>(fScale); }

private:
    template <class TItem, class... TArgs>
    CModifierRegistration& Item(TArgs&&... args)
    {
        m_registration.GetRegistrar().pType->GetProperties().back()->AddAttribute(
            Engine::Reflection::Registry().Carve<TItem>(std::forward<TArgs>(args)...));
        return *this;
    }

    Engine::Reflection::CClassRegistration<T> m_registration;
};

}  // namespace PlaceSDK
