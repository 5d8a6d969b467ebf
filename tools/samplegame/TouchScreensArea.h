#pragma once
// What the road chapters hold for the small touch screens.
//
// The hidden-object scene of the two smallest touch screens ("3g" and "4"). Their list of words shows exactly twelve
// entries in a fixed pattern and refuses a scene of another count, while the desktop's scene ho1 lists three. On
// those devices the game reads a file under the device's name first ("ho1@4.place", "chapter1_ho1@4.logic"), so
// the scene's place and logic are written a second time under each of the two names: the desktop's three items and
// nine more stand on the shelves, twelve words to find.
//
// The wall clock of location1: a group of its face and its pendulum on the left wall. The face has two pictures, the
// desktop's and the bolder one the small screens show; a click (a tap beside it, on a small screen) on the face
// stops the clock: its pendulum goes.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Content {
struct SChapterData;
struct SPlaceLayer;
struct SPlaceObject;
}  // namespace Content
namespace LogicSDK {
class CLogicDocument;
}

namespace SampleGame {

// An item of a hidden-object scene: its place object's name and the locale id of its word.
struct SHiddenItem {
    const char* pName;
    const char* pWord;
};

// The devices whose scene lists twelve words.
const std::vector<std::string>& SmallScreenDevices();
// Their twelve items, the desktop's three first.
const std::vector<SHiddenItem>& SmallScreenHiddenItems();
// The pictures of the nine items the desktop's scene lacks join the chapter's items.
void AddSmallScreenItems(Content::SChapterData& chapter);
// The scene's place for each small device ("place/chapter%i/<scene>@<device>.place": the objects given, its
// backdrop, then the twelve items, with the scene "main") and its logic ("logic/chapter%i_<scene>@<device>.logic",
// made by the function).
void WriteSmallScreenScenes(const std::string& dataFolder, int32_t nChapter, const std::string& scene,
                            const std::vector<Content::SPlaceObject>& backdrop,
                            const std::function<void(LogicSDK::CLogicDocument&)>& logic);
// The clock's group joins location1's objects, its pictures the chapter's items.
void AddWallClock(Content::SChapterData& chapter, int32_t nChapter);
// Its blocks: the face and the pendulum, and the click on the face that hides the pendulum.
void WallClockLogic(LogicSDK::CLogicDocument& document, int32_t nChapter);
// Where the face and the pendulum stand in location1's place: their top-left corner and size.
struct SClockPart {
    float x, y, w, h;
};
SClockPart WallClockFace();
SClockPart WallClockPendulum();
// The game place laid out for a small screen (the device's name): the layers of the plain place, edited. The HUD's
// buttons a player taps, the combine, hint and pause buttons, stand in a row at the screen's foot under the panel's
// cells, the panel's page arrows beside its cells, and the HUD's other buttons clear of them; on the smallest screen
// the message balloon is as narrow as half the screen and a character's message as wide as the screen.
void LayOutSmallScreenGamePlace(const std::string& device, std::vector<Content::SPlaceLayer>& layers);
// The inventory rows of the small screens join the chapter's game sprites: a plate across the panel under the
// cells (the coin plate the HUD bar draws at the panel's top lies under it) and plates over its two ends.
void AddSmallScreenRows(Content::SChapterData& chapter);
// The nine words the desktop's scene does not have.
const std::vector<std::pair<std::string, std::string>>& SmallScreenSceneStrings();

}  // namespace SampleGame
