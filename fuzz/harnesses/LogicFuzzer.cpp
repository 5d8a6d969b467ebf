// Logic documents: the input is read whole as a ".logic" file (registry chunk, settings, layers with their blocks,
// links, connector lists and connectors, string list and view state). A document read whole is written out again
// and read back into a second document, which must take the rewrite whole and write the same bytes.

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "sdk/logic/LogicDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void Write(LogicSDK::CLogicDocument& document, CMemFile& file)
{
    CArchive archive(&file, true);
    document.Serialize(archive);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    LogicSDK::CLogicDocument document;
    try {
        CMemFile file(data, static_cast<int>(size));
        CArchive archive(&file, false);
        document.Serialize(archive);
    } catch (const Engine::CException&) {
        // What was read before the damage stays, and must still write out.
        CMemFile partial;
        Write(document, partial);
        return 0;
    }
    CMemFile rewritten;
    Write(document, rewritten);
    LogicSDK::CLogicDocument copy;
    try {
        CMemFile file(rewritten.GetData(), rewritten.GetSize());
        CArchive archive(&file, false);
        copy.Serialize(archive);
    } catch (const Engine::CException&) {
        __builtin_trap();  // what the writer made of a document must read back
    }
    CMemFile again;
    Write(copy, again);
    if (again.GetSize() != rewritten.GetSize() ||
        std::memcmp(again.GetData(), rewritten.GetData(), static_cast<size_t>(again.GetSize())) != 0)
        __builtin_trap();
    return 0;
}
