#pragma once
// Whole place files (".place"): the place document's own writer followed by the scene chunk, which the load reads
// after the document and which has no writer of its own in the place library.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine::Scene {
class CScene;
}

namespace PlaceSDK {
class CPlaceDocument;
class CPlaceFile;
}  // namespace PlaceSDK

namespace Content {

// The document, two words, a chunk header, the scene and the chunk's end.
std::vector<uint8_t> WritePlaceBytes(PlaceSDK::CPlaceDocument& document, Engine::Scene::CScene& scene);

// Edits of a written place: the bytes are read back into a place (no sprites bound), the edit changes what the
// simple writers cannot express (typed properties, colours, scene intervals) and the place is written again.
std::string EditPlaceBytes(const std::string& bytes, const std::function<void(PlaceSDK::CPlaceFile&)>& edit);

}  // namespace Content
