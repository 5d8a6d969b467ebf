#include "sdk/place/PlaceObjectKinds.h"

#include "engine/core/Archive.h"

namespace PlaceSDK {

// Writes the type word and the record of an object; a sprite object's type first follows its sprite.
void WriteObjectRecord(CArchive& ar, CPlaceObject& object, int32_t nPlaceVersion)
{
    if (CPlaceSpriteObject* pSprite = Engine::DynamicCast<CPlaceSpriteObject>(&object))
        pSprite->SetSprite(pSprite->GetSprite());
    ar.WriteUInt32(static_cast<uint32_t>(object.GetTypeId()));
    object.Serialize(ar, nPlaceVersion);
}

}  // namespace PlaceSDK
