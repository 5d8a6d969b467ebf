#pragma once
// A checked cast whose answer is kept for the last dynamic type met, for casts asked many times a frame of objects
// whose type seldom changes (the application, its graphics driver). Whether an object is a TTo depends only on its
// dynamic type, so the kept answer is always the checked cast's; a new type is checked once.

#include <typeinfo>

namespace Engine {

template <class TTo, class TFrom>
TTo* KeptDynamicCast(TFrom* pFrom)
{
    if (pFrom == nullptr)
        return nullptr;
    thread_local const std::type_info* pTypeSeen = nullptr;
    thread_local bool bTypeSeenIsTarget = false;
    const std::type_info& type = typeid(*pFrom);
    if (&type != pTypeSeen) {
        bTypeSeenIsTarget = dynamic_cast<TTo*>(pFrom) != nullptr;
        pTypeSeen = &type;
    }
    return bTypeSeenIsTarget ? static_cast<TTo*>(pFrom) : nullptr;
}

}  // namespace Engine
