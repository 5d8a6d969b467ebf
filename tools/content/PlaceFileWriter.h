#pragma once
// Whole place files (".place"): the place document's own writer followed by the scene chunk, which the load reads
// after the document and which has no writer of its own in the place library.

#include <cstdint>
#include <vector>

namespace Engine::Scene {
class CScene;
}

namespace PlaceSDK {
class CPlaceDocument;
}

namespace Content {

// The document, two words, a chunk header, the scene and the chunk's end.
std::vector<uint8_t> WritePlaceBytes(PlaceSDK::CPlaceDocument& document, Engine::Scene::CScene& scene);

}  // namespace Content
