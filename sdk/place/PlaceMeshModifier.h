#pragma once
// The base of mesh modifiers: the operations a mesh object forwards to each of its modifiers. A modifier class is
// registered by its full type name, under which a mesh's record stores it.

#include "sdk/place/PlaceEntity.h"
#include "sdk/place/PlaceObject.h"

#include <cstdint>

class CArchive;

namespace PlaceSDK {

class CPlaceBaseMeshModifier : public IPlaceEntity {
    QV_CLASS_TYPE_NODE(CPlaceBaseMeshModifier, IPlaceEntity)
public:
    // Writes or reads the modifier's record with the place version.
    virtual void Serialize(CArchive& ar, int32_t nPlaceVersion) = 0;
    // Run once the place's meshes start.
    virtual void Start() = 0;
    virtual void AfterLoad(int32_t nFlag) = 0;
    // The object is going away: the modifier drops what it keeps of it.
    virtual void DropReferences(CPlaceObject& dying) = 0;
    virtual void RebuildShape() = 0;
    virtual void VisitReferences(IPlaceReferenceVisitor& visitor) = 0;
    // Writes the modifier's share of the mesh for the time.
    virtual void Apply(double dTime, double dDelta) = 0;
};

}  // namespace PlaceSDK
