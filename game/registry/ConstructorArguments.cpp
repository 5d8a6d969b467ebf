#include "game/registry/ConstructorArguments.h"

#include "engine/reflection/Holders.h"
#include "engine/reflection/ReflectionException.h"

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

CPartGameArgument ConvertPartGameArgument(const Engine::Reflection::CValue& value)
{
    return Engine::Reflection::Unbox<CPartGameArgument>(value);
}

CActionObjectBlockArgument ConvertActionObjectBlockArgument(const Engine::Reflection::CValue& value)
{
    const CActionObjectBlockArgument argument = Engine::Reflection::Unbox<CActionObjectBlockArgument>(value);
    if (argument.pBlock == nullptr)
        Engine::Reflection::ThrowUnableToConvert();
    return argument;
}

CAppArgument ConvertAppArgument(const Engine::Reflection::CValue& value)
{
    return Engine::Reflection::Unbox<CAppArgument>(value);
}
