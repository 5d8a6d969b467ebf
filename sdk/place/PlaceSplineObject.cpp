/*
 * Keeps a spline object's mask present from construction on and reads or writes the spline stored
 * in it.
 */
#include "sdk/place/PlaceSplineObject.h"

#include "engine/core/Archive.h"
#include "engine/core/SplinePointArray.h"
#include "sdk/place/PlaceDocument.h"

namespace PlaceSDK {

using Engine::Geometry::CSpline;

CPlaceSplineObject::CPlaceSplineObject(CPlaceDocument& document) : CPlaceObject(document)
{
    EnsureMask();
}

void CPlaceSplineObject::Serialize(CArchive& ar, int32_t nPlaceVersion)
{
    CPlaceObject::Serialize(ar, nPlaceVersion);
    CSpline& spline = EnsureMask();
    SerializeSpline(ar, spline);
    // Version 4113 is the last one converted on reading; 4114 is taken as read.
    if (!ar.IsWriting() && nPlaceVersion <= 4113)
        ConvertOldSpline(*this, spline);
}

}  // namespace PlaceSDK
