#pragma once
// The games hall of the sample's road chapters: location2, entered by the door at the left of location1 and left by
// its "Back" plate. Its stands are plates with a game's name; a click on one starts that game from the chapter's
// action-object block, which names the class that the registry makes. Every mini-game of the sample has its stand.

#include "tools/content/ChapterContent.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace LogicSDK {
class CLogicDocument;
}

namespace SampleGame {

class CSampleFont;

struct SHallGame {
    // The class the block names.
    std::string className;
    // The game's scene place.
    std::string placeFile;
    // The last part of its objects' and blocks' names ("stand_<name>", "play_<name>", "game_<name>").
    std::string name;
    // The stand's caption.
    std::string label;
    // What the game's Hint button tells ("HintTextLocaleID" of its block names the text "HINT_<NAME>").
    std::string hint;
};

// The games of the chapter's hall, in the order of its stands (rows of six from the top left); the piano plays the
// chapter's own place.
std::vector<SHallGame> HallGames(int32_t nChapter);
// The locale id of a game's hint text, and every game's hint text by its id.
std::string HallHintId(const SHallGame& game);
std::vector<std::pair<std::string, std::string>> HallHintStrings();
// The screen rectangle of the stand of that index, of the door in location1 and of the hall's "Back" plate.
Content::SPlaceObject HallStand(size_t nIndex);
Content::SPlaceObject HallDoor();
Content::SPlaceObject HallBack();

// The objects of location2's "bg" layer after its backdrop, and the door of location1.
std::vector<Content::SPlaceObject> HallObjects(int32_t nChapter);
Content::SPlaceObject HallDoorObject(int32_t nChapter);
// The stands', the door's and the plate's pictures for the chapter's items file.
std::vector<Content::SSprite> HallSprites(const CSampleFont& font);
// The hall's backdrop: a gallery with its name above the stands.
Content::SImage HallBackdrop(const CSampleFont& font);
// The blocks: the door's and the plate's moves, and per stand its click and its mini-game.
void HallLogic(LogicSDK::CLogicDocument& document, int32_t nChapter);

}  // namespace SampleGame
