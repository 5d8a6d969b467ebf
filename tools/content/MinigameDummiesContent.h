#pragma once
// The wig dummies mini-game's own files, written beside the shared mini-game files (Content::WriteMiniGameData with
// MinigameDummiesGame()): the scene place and its sprite file. The board is 924 x 600 over its "backdrop": three
// dummies in the layer "quest" ("dummy1" on the left, "dummy2" and "dummy3" overlapping on the right) with their
// figures in "bg" ("dummy1_look" ...), six parts of the types 2, 5 and 8 for the first two dummies (hidden objects of
// "bg" named after their icons of "inventory", each of its own picture), a strip of four 100-wide slots in
// "inventory_rect" with the arrows of "buttons", a three-point "fly_curve", the help group ("dlg", "button_close")
// with "button_help" at the board's left, and the sub-scene "final_action". The sprite file holds plain pictures of
// the right sizes (MinigameDummiesPlainSprites); a game's own pictures of those names may replace it.
//
//   Content::WriteChapterData(dir.Path());
//   Content::SMinigameDummiesData wigs;
//   wigs.omit = {"clip"};                           // objects left out
//   Content::WriteMinigameDummiesData(dir.Path() + "/data/", wigs);
//   Content::WriteMiniGameData(dir.Path(), Content::MinigameDummiesGame());

#include "tools/content/MiniGameContent.h"
#include "tools/content/StartupContent.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Content {

struct SMinigameDummiesData {
    std::string placeFile = "place/chapter2/minigame_wigs.place";
    std::string sprFile = "spr/chapter2/minigame_wigs.spr";
    // Objects (of any layer) left out by name.
    std::set<std::string> omit;
    // Parts whose scene object carries no "PartType".
    std::set<std::string> untyped;
    // The key points of "fly_curve" (a spline object); none: a plain region without a spline.
    std::vector<std::pair<float, float>> flyCurve = {{0.0f, 0.0f}, {50.0f, -40.0f}, {100.0f, 0.0f}};
    // The length of "final_action" in seconds; negative: the scene has no such sub-scene.
    double finalActionLength = 1.0;
    // The object "clip" (left, top, width, height): the board is drawn inside it.
    float clip[4] = {20.0f, 8.0f, 884.0f, 582.0f};
};

// The parts as (name, "PartType", "QuestObject"), in the order of the layer "inventory".
struct SMinigameDummiesPart {
    std::string name;
    int type;
    std::string dummy;
};
const std::vector<SMinigameDummiesPart>& MinigameDummiesParts();
// The game's own sounds: correct placement, wrong placement, scroll.
const std::vector<std::string>& MinigameDummiesSounds();
// The shared mini-game files for the game: its class "CMinigameDummies", its scene place (left to
// WriteMinigameDummiesData) and its sound part with its own sounds.
SMiniGameData MinigameDummiesGame(const SMinigameDummiesData& data = SMinigameDummiesData());

// The plain pictures of the board's sprite file, by the names its objects show.
std::vector<SSprite> MinigameDummiesPlainSprites();

// Writes the scene place and its sprite file under the data folder (with its slash); throws std::runtime_error
// when one cannot be written.
void WriteMinigameDummiesData(const std::string& dataFolder, const SMinigameDummiesData& data = SMinigameDummiesData());

}  // namespace Content
