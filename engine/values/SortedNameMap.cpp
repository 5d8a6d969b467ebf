#include "engine/values/SortedNameMap.h"

#include "engine/core/Exception.h"

namespace Engine::SortedNameMapDetail {

bool EntryBeforeCStr(const CString& entryName, const char* pKey)
{
    if (pKey == nullptr)
        return false;
    if (entryName.IsSharedEmpty())
        return true;
    const unsigned char* pA = reinterpret_cast<const unsigned char*>(entryName.CStr());
    const unsigned char* pB = reinterpret_cast<const unsigned char*>(pKey);
    while (*pA != 0 && *pA == *pB) {
        ++pA;
        ++pB;
    }
    return *pA < *pB;
}

void ThrowNotFound(const char* pName)
{
    throw CException("Can't find setting named '%s'", pName != nullptr ? pName : "");
}

}  // namespace Engine::SortedNameMapDetail
