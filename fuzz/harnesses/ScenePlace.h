#pragma once
// The place a scene input is read into, as a place file reads its scene: a point object and a mesh object whose
// modifiers are a morph modifier of two targets and an editable mesh modifier. The document gives the two objects
// the ids 1 and 2, as it writes them, so that the wrapper records of a scene find objects, modifiers and morph
// targets to attach to. Made anew for every input: reading attaches wrappers to the objects.

#include "engine/core/Referenced.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/modifiers/PlaceEditableMeshModifier.h"
#include "sdk/place/modifiers/PlaceMeshMorphModifier.h"

namespace QVFuzz {

struct CScenePlace {
    Engine::CRefPtr<PlaceSDK::CPlaceFile> file;
    PlaceSDK::CPlaceObject* pPoint = nullptr;
    PlaceSDK::CPlaceMeshObject* pMesh = nullptr;
    PlaceSDK::CPlaceMeshMorphModifier* pMorph = nullptr;
};

inline CScenePlace MakeScenePlace()
{
    using PlaceSDK::CPlaceDocument;
    using PlaceSDK::CPlaceObject;
    CScenePlace place;
    place.file = Engine::CRefPtr<PlaceSDK::CPlaceFile>(new PlaceSDK::CPlaceFile());
    CPlaceDocument& document = place.file->GetDocument();
    PlaceSDK::CPlaceLayer* pLayer = place.file->CreateLayer(document);
    place.file->AddLayer(document, pLayer, -1);
    place.pPoint = CPlaceDocument::CreateObjectByType(document, CPlaceObject::TYPE_POINT);
    place.pPoint->SetName("lamp");
    pLayer->AddObject(place.pPoint);
    place.pMesh =
        Engine::DynamicCast<PlaceSDK::CPlaceMeshObject>(CPlaceDocument::CreateObjectByType(document, CPlaceObject::TYPE_MESH));
    place.pMesh->SetName("mesh");
    pLayer->AddObject(place.pMesh);
    place.pMorph = new PlaceSDK::CPlaceMeshMorphModifier(place.pMesh);
    place.file->AttachModifier(*place.pMesh, place.pMorph);
    place.pMorph->AddTarget();
    place.pMorph->AddTarget();
    place.file->AttachModifier(*place.pMesh, new PlaceSDK::CPlaceEditableMeshModifier(place.pMesh));
    for (CPlaceObject* pObject : {place.pPoint, static_cast<CPlaceObject*>(place.pMesh)})
        document.AddObjectId(document.IdOf(pObject), pObject);
    document.SortIdMaps();
    return place;
}

}  // namespace QVFuzz
