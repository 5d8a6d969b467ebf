#pragma once
// Keys of a place's scene, for the edits of a written place (Content::EditPlaceBytes): a sub-scene that animates an
// object of the place through the object's animation binding, as a scene made in an editor does.
//
//   Content::EditPlaceBytes(bytes, [](PlaceSDK::CPlaceFile& place) {
//       Content::KeyObjectParameter(place, "box1_move", "box1", "Frame", {{0.0, 0.0f}, {5.0, 100.0f}});
//   });

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace PlaceSDK {
class CPlaceFile;
}

namespace Content {

// A float parameter of the place's object of that name ("Frame" of a sprite, "Opacity") keyed in the place's
// sub-scene of that name by (time, value) keys, the time in the scene's units as the sub-scene's length and intervals
// are given (a place's scene runs five of them a second): straight from key to key, or each value held until the
// next key. A sprite's "Frame" runs over its frames in percent: 0 the first, 100 the last. Throws std::runtime_error
// when the object, the sub-scene or the parameter is missing.
void KeyObjectParameter(PlaceSDK::CPlaceFile& place, const std::string& subScene, const std::string& object,
                        const char* pParameter, const std::vector<std::pair<double, float>>& keys, bool bStep = false);

// A two-component parameter of the object ("Position" in place units, "Zoom" in percent) keyed the same way, each
// component straight from key to key: (time, x, y) keys.
void KeyObjectVector(PlaceSDK::CPlaceFile& place, const std::string& subScene, const std::string& object,
                     const char* pParameter, const std::vector<std::tuple<double, float, float>>& keys);

}  // namespace Content
