#include "tools/content/PlaceFileWriter.h"

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/scene/SceneSerialize.h"
#include "sdk/place/PlaceDocument.h"

namespace Content {

std::vector<uint8_t> WritePlaceBytes(PlaceSDK::CPlaceDocument& document, Engine::Scene::CScene& scene) {
    CMemFile file;
    CArchive ar(&file, true);
    document.Serialize(ar);
    ar.WriteUInt32(0);
    ar.WriteUInt32(0);
    ar.BeginChunk(1, 1);
    Engine::Scene::SerializeScene(ar, scene);
    ar.EndChunk();
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

}  // namespace Content
