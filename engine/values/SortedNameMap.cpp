#include "engine/values/SortedNameMap.h"

#include <cstring>

#include "engine/core/Exception.h"

namespace Engine::SortedNameMapDetail {

bool EntryBeforeCStr(const CString& entryName, const char* pKey)
{
    if (pKey == nullptr)
        return false;
    if (entryName.IsSharedEmpty())
        return true;
    // strcmp orders by unsigned bytes, as the map does, and compares many bytes at a time: the settings' names
    // share long prefixes, and the frame looks some up by name.
    return std::strcmp(entryName.CStr(), pKey) < 0;
}

void ThrowNotFound(const char* pName)
{
    throw CException("Can't find setting named '%s'", pName != nullptr ? pName : "");
}

}  // namespace Engine::SortedNameMapDetail
