#include "game/registry/ConstructorArguments.h"

#include "engine/reflection/Holders.h"
#include "engine/reflection/ReflectionException.h"
#include "game/part/PartGame.h"
#include "sdk/logic/LogicObjects.h"

static_assert(Engine::Reflection::CValue::FitsRoom<Engine::Reflection::HolderOf<CPartGameArgument>>() &&
                  Engine::Reflection::CValue::FitsRoom<Engine::Reflection::HolderOf<CActionObjectBlockArgument>>() &&
                  Engine::Reflection::CValue::FitsRoom<Engine::Reflection::HolderOf<CAppArgument>>(),
              "constructor arguments are boxed without a heap block");

Engine::Reflection::CValue& BoxPartGameArgument(Engine::Reflection::CValue& out, CPartGame* pPartGame)
{
    return Engine::Reflection::Box(out, CPartGameArgument{pPartGame});
}

Engine::Reflection::CValue& BoxActionObjectBlockArgument(Engine::Reflection::CValue& out,
                                                         LogicSDK::CLogicActionObjectBlock* pBlock)
{
    return Engine::Reflection::Box(out, CActionObjectBlockArgument{pBlock});
}

Engine::Reflection::CValue& BoxAppArgument(Engine::Reflection::CValue& out, Engine::CGameApplication* pApp)
{
    return Engine::Reflection::Box(out, CAppArgument{pApp});
}

namespace {

// The argument as boxed, or else the boxed pointer converted over its object's class tree to TClass: a pointer to
// the class itself or to a class derived from it (moved onto the TClass part of the object) reads as the argument;
// a pointer to another class, a value that is no pointer and an empty value raise "Unable to convert".
template <class TArgument, class TClass>
TClass* ConvertOverClassTree(const Engine::Reflection::CValue& value)
{
    const Engine::Reflection::CValueHolder* pHolder = value.GetHolder();
    if (pHolder == nullptr)
        Engine::Reflection::ThrowUnableToConvert();
    if (pHolder->GetType()->GetClassNode() == Engine::Reflection::TypeNodeOf<TArgument>())
        return static_cast<const Engine::Reflection::HolderOf<TArgument>*>(pHolder)->GetValue();
    if (!pHolder->IsPointer())
        Engine::Reflection::ThrowUnableToConvert();
    return static_cast<TClass*>(pHolder->Cast(TClass::GetStaticType()));
}

}  // namespace

CPartGameArgument ConvertPartGameArgument(const Engine::Reflection::CValue& value)
{
    return CPartGameArgument{ConvertOverClassTree<CPartGameArgument, CPartGame>(value)};
}

CActionObjectBlockArgument ConvertActionObjectBlockArgument(const Engine::Reflection::CValue& value)
{
    const CActionObjectBlockArgument argument{
        ConvertOverClassTree<CActionObjectBlockArgument, LogicSDK::CLogicActionObjectBlock>(value)};
    if (argument.pBlock == nullptr)
        Engine::Reflection::ThrowUnableToConvert();
    return argument;
}

CAppArgument ConvertAppArgument(const Engine::Reflection::CValue& value)
{
    return Engine::Reflection::Unbox<CAppArgument>(value);
}
