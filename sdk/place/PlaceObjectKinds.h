#pragma once
// The seven kinds of place objects: sprites, splines, groups, points, particle emitters, cameras and meshes, each with
// its own record after the object's, its copy and its wrapper kind (one header each); and the writing of an object's
// record by its kind.

#include "sdk/place/PlaceCameraObject.h"
#include "sdk/place/PlaceGlimObject.h"
#include "sdk/place/PlaceGroupObject.h"
#include "sdk/place/PlaceMeshObject.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlacePointObject.h"
#include "sdk/place/PlaceSplineObject.h"
#include "sdk/place/PlaceSpriteObject.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {

// Writes the type word and the record of an object; a sprite object's type first follows its sprite.
void WriteObjectRecord(CArchive& ar, CPlaceObject& object, int32_t nPlaceVersion);

// Removes the first occurrence of the pointer, keeping the order of the rest.
template <class T>
void RemovePointer(std::vector<T*>& list, const T* pItem)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == pItem) {
            list.erase(it);
            return;
        }
    }
}

}  // namespace PlaceSDK
