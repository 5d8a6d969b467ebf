/*
 * Turns a place document and its scene into file bytes, and edits written bytes by loading them,
 * letting the caller change the loaded place and writing it again through the same writer.
 */
#include "tools/content/PlaceFileWriter.h"

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/scene/SceneSerialize.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceFile.h"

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

std::string EditPlaceBytes(const std::string& bytes, const std::function<void(PlaceSDK::CPlaceFile&)>& edit) {
    Engine::CRefPtr<PlaceSDK::CPlaceFile> pFile(new PlaceSDK::CPlaceFile());
    {
        CMemFile file(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
        CArchive ar(&file, false);
        pFile->Load(ar, true, false);
    }
    edit(*pFile);
    // The output comes from the loaded objects alone, so the edit must leave the place with a
    // scene, which is dereferenced here.
    const std::vector<uint8_t> edited = WritePlaceBytes(pFile->GetDocument(), *pFile->GetScene());
    return std::string(edited.begin(), edited.end());
}

}  // namespace Content
