/*
 * Logs one line for a held file, with the name and variant merged by ApplyFileVariant first and
 * the parenthesised part left out for an empty description.
 */
#include "engine/core/ResourceReport.h"

#include "engine/core/Logger.h"
#include "engine/core/Path.h"

namespace Engine {

void ReportResourceFile(const CString& name, const CString& variant, const CString& description)
{
    CStringPair pair;
    pair.first = name;
    pair.second = variant;
    const CString shown = ApplyFileVariant(pair);
    CLogger& log = CLogger::GetInstance();
    if (description.IsEmpty())
        log.Printf("'%s'", shown.CStr());
    else
        log.Printf("'%s' (%s)", shown.CStr(), description.CStr());
}

}  // namespace Engine
