#pragma once
// Pieces of the modifier chunks: the sprite reference stored by its key, and counts checked against the bytes left
// before anything is sized by them.

#include "engine/core/Archive.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <cstdint>

namespace PlaceSDK {

// The reference's key (0 for none); reading resolves it through the owner's table, an unknown key giving none.
inline void SerializeSpriteKey(CArchive& ar, CPlaceMeshObject& mesh, CPlaceSpriteRef*& pSprite)
{
    if (ar.IsWriting())
        ar.WriteUInt32(mesh.GetDocument().KeyOf(pSprite));
    else
        pSprite = mesh.GetDocument().FindByKey(ar.ReadUInt32());
}

// A uint32 count of records of nRecordBytes each; one that the rest of the stream cannot hold calls fail, which
// throws the modifier's own error.
template <class TFail>
uint32_t ReadModifierCount(CArchive& ar, int64_t nRecordBytes, TFail fail)
{
    const uint32_t nCount = ar.ReadUInt32();
    if (int64_t{nCount} * nRecordBytes > ar.GetBytesLeft())
        fail();
    return nCount;
}

}  // namespace PlaceSDK
