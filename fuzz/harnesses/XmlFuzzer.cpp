// Parses the input as an XML document, then visits every element: its text, every attribute through every typed
// getter, and lookups of attributes and children by name, present and missing.

#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/core/XMLFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Throwing is slow under the sanitizers: the getters and lookups that throw are tried on the first elements only.
constexpr int kFailingLookups = 16;

void VisitAttributes(const CXMLAttrList& list, bool tryThrowing)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        const CXMLAttr& attr = list[i];
        int32_t i32 = 0;
        uint32_t u32 = 0;
        float f = 0;
        double d = 0;
        bool b = false;
        attr.TryGetIntValue(i32);
        attr.TryGetUIntValue(u32);
        attr.TryGetFloatValue(f);
        attr.TryGetDoubleValue(d);
        attr.TryGetBoolValue(b);
        if (tryThrowing) {
            try {
                attr.GetIntValue();
            } catch (const Engine::CException&) {
            }
            try {
                attr.GetFloatValue();
            } catch (const Engine::CException&) {
            }
            try {
                attr.GetBoolValue();
            } catch (const Engine::CException&) {
            }
        }
        const char* name = attr.GetName().CStr();
        if (list.FindIndex(name) < 0 || list.FindIndex(name) > i)
            __builtin_trap();  // the attribute itself, or an earlier one of the same name, must be found
        list.FindSafe(name);
        list.GetValue(name);
    }
    list.GetValue("fuzz-missing");
    if (!tryThrowing)
        return;
    try {
        list.FindSafe("fuzz-missing");
    } catch (const Engine::CException&) {
    }
}

void Visit(const CXMLElement* root)
{
    // Iterative: the document's depth is the input's to choose.
    std::vector<const CXMLElement*> pending{root};
    for (int visited = 0; !pending.empty(); ++visited) {
        const CXMLElement* element = pending.back();
        pending.pop_back();
        element->GetName();
        element->GetText();
        const bool tryThrowing = visited < kFailingLookups;
        VisitAttributes(element->GetAttributes(), tryThrowing);
        const CXMLElement* previous = nullptr;
        for (int i = 0; i < element->GetChildCount(); ++i) {
            const CXMLElement* child = element->GetChild(i);
            if (element->FindChild(child->GetName().CStr()) == nullptr)
                __builtin_trap();
            element->FindChild(child->GetName().CStr(), previous);
            previous = child;
            pending.push_back(child);
        }
        if (!tryThrowing)
            continue;
        try {
            element->FindChildSafe("fuzz-missing");
        } catch (const Engine::CException&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    CMemFile stream(data, static_cast<int>(size));
    CXMLFile document;
    try {
        document.Parse(stream);
    } catch (const Engine::CException&) {
        // Not even a root element: the parser's own error.
        return 0;
    }
    if (document.GetRoot() == nullptr)
        __builtin_trap();  // Parse returned without a tree and without its error
    Visit(document.GetRoot());
    return 0;
}
