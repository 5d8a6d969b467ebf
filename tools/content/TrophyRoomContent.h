#pragma once
// The sample trophy room that the main menu and the game part both open: its place ("bg" with the workspace and the
// achievement medals, the trophies' groups with their placeholder and owned pictures, the strokes, "glim"), its
// sprites, the reveal scenes and "xml/trophy.xml".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Content {

// A trophy of the sample room: its group "trophies:<name>", its price or achievement, and its texts.
struct STrophySample {
    std::string name;
    int32_t nCost;
    bool bAchievement;
    bool bAbove;
    std::string title, titleText, hint, hintText;
    float x, y;
    // The owned pictures after the placeholder; a trophy without one shows nothing once owned.
    int32_t nOwnedPictures;
};

// The room's trophies in file order (their numbers are the profile's trophy bits).
const std::vector<STrophySample>& TrophySamples();

// The trophy room (place, sprites, "xml/trophy.xml") through the writer (path under the content folder, bytes).
void WriteTrophyRoom(const std::function<void(const std::string&, const std::string&)>& write);

}  // namespace Content
