#pragma once
// The root shared by place objects, the place document and mesh modifiers, so that a property grid or a reference
// walk can hold any of them and reach the complete object through a checked cast.

#include "engine/reflection/TypeNode.h"

namespace PlaceSDK {

class IPlaceEntity {
    QV_CLASS_TYPE_NODE(IPlaceEntity)
public:
    virtual ~IPlaceEntity() = default;
};

}  // namespace PlaceSDK
