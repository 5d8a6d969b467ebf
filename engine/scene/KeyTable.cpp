/*
 * Stores the float key payload, writes or requires empty class chunks, and checks key counts
 * before a table grows.
 */
#include "engine/scene/KeyTable.h"

#include <stdexcept>

namespace Engine::Scene {

void CKeyTraits<CFloatKey>::SerializePayload(CArchive& ar, CFloatKey& key, std::uint32_t)
{
    if (ar.IsWriting())
        ar.WriteFloat(key.fValue);
    else
        key.fValue = ar.ReadFloat();
}

void SerializeEmptyChunk(CArchive& ar, std::uint32_t nId)
{
    if (ar.IsWriting()) {
        ar.BeginChunk(nId, 257);
        ar.EndChunk();
    } else {
        RequireChunk(ar, nId);
    }
}

void CheckKeyCount(std::size_t nOld, std::size_t nAdd)
{
    // Subtracting first keeps nOld + nAdd from wrapping around; nOld must not exceed kMaxCount.
    if (nAdd > ArenaAllocator<CFloatKey>::kMaxCount - nOld)
        throw std::length_error("vector<T> too long");
}

}  // namespace Engine::Scene
