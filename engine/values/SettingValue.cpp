/*
 * Holds the program-wide table of setting value types, one per class node, which
 * SettingValueTypeOf searches first and adds to only on a miss.
 */
#include "engine/values/SettingValue.h"

#include <map>
#include <memory>

namespace Engine {

CSettingValue::~CSettingValue() = default;

ClassTypeNode* CSettingValue::GetStaticType()
{
    return Reflection::MakeClassNode<CSettingValue>();
}

CSettingValueType::~CSettingValueType() = default;

namespace {

// Keyed by class node; the value types live until exit, when the map destroys them.
std::map<const ClassTypeNode*, std::unique_ptr<CSettingValueType>>& ValueTypes()
{
    // Built on the first call, so static initialisers in other files can use it already.
    static std::map<const ClassTypeNode*, std::unique_ptr<CSettingValueType>> s_types;
    return s_types;
}

}  // namespace

CSettingValueType* FindSettingValueType(const ClassTypeNode* pKey)
{
    auto& types = ValueTypes();
    const auto it = types.find(pKey);
    return it != types.end() ? it->second.get() : nullptr;
}

CSettingValueType* AddSettingValueType(CSettingValueType* pType)
{
    // Takes ownership at once: if the key is taken, pType is deleted on return, so callers must
    // continue with the returned pointer.
    std::unique_ptr<CSettingValueType> owned(pType);
    auto& types = ValueTypes();
    const auto it = types.find(pType->GetTypeKey());
    if (it != types.end())
        return it->second.get();
    CSettingValueType* pKept = owned.get();
    types.emplace(pType->GetTypeKey(), std::move(owned));
    return pKept;
}

}  // namespace Engine
