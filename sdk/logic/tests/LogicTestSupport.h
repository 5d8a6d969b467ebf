#pragma once
// Archives over memory for the logic tests (what a document writes, and a document read from given bytes); layers
// of documents built in memory come from the logic builder.

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "sdk/logic/LogicDocument.h"
#include "tests/support/LogicBuilder.h"

#include <cstdint>
#include <vector>

namespace LogicTests {

using CBytes = std::vector<uint8_t>;

inline CBytes WriteDocument(LogicSDK::CLogicDocument& document)
{
    CMemFile file;
    CArchive ar(&file, true);
    document.Serialize(ar);
    return CBytes(file.GetData(), file.GetData() + file.GetSize());
}

// The stream ends where the bytes do, so a reader that wants more meets a short read.
inline void ReadDocument(LogicSDK::CLogicDocument& document, const CBytes& bytes)
{
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive ar(&file, false);
    document.Serialize(ar);
}

// How many strings share the text's buffer: a block that holds a copy of it and dies gives its share back.
inline int32_t SharesOf(const Engine::CString& text)
{
    return text.GetHeader()->shareCount.load();
}

using TestSupport::AddLayer;

}  // namespace LogicTests
