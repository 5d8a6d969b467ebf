#pragma once
// Archives over memory for the place record tests: what a writer produces, and a reader run over given bytes.

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace PlaceTests {

using CBytes = std::vector<uint8_t>;

inline CBytes WrittenBytes(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    CArchive ar(&file, true);
    write(ar);
    return CBytes(file.GetData(), file.GetData() + file.GetSize());
}

// The stream ends where the bytes do, so a reader that wants more meets a short read.
inline void ReadBytes(const CBytes& bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive ar(&file, false);
    read(ar);
}

}  // namespace PlaceTests
