#pragma once
// The application's resource report lists the files each manager of loaded content holds. Every manager writes its
// own block of the report; the lines of its files share one form.

#include "engine/core/ResourceFileList.h"
#include "engine/core/String.h"

namespace Engine {

// A manager of loaded files as the resource report reaches it.
class IResourceReport {
public:
    virtual ~IResourceReport() = default;
    // Writes the manager's block: its live files in registry order, with their descriptions and any totals.
    virtual void ReportFiles() = 0;
};

// One file line of the report: "'name'", the name with its variant applied, then " (description)" unless the
// description is empty.
void ReportResourceFile(const CString& name, const CString& variant, const CString& description);

// Calls the action with every live file of the registry, in registry order.
template <class T, class TAction>
void ForEachLiveFile(FileNameMap<T>& files, TAction action)
{
    for (auto it = files.LowerBound(CString()); it != files.End(); ++it)
        if (it->second.file && it->second.file->IsAlive())
            action(*it->second.file);
}

}  // namespace Engine
