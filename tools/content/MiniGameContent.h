#pragma once
// The files every mini-game's base reads, written beside a chapter's content (after Content::WriteChapterData, whose
// sound parts, settings and locale they join): the game's scene place and the frame place around it, the sound parts
// "minigame" (its open, close and complete sounds) and the game's own (named after its class), the mini-game
// settings of "xml/game.xml", the completion texts and the "minigame_complete" font. The skip and close
// confirmations and the hint dialog are layers of the chapter's common place.
//
//   Content::WriteChapterData(dir.Path());
//   Content::SMiniGameData game;                  // "CMiniGameTest" on a 924 x 600 scene in a 924 x 620 frame
//   game.omit = {"minigame_fade_time"};           // settings, strings or files left out
//   Content::WriteMiniGameData(dir.Path(), game);

#include "tools/content/StartupContent.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Content {

struct SMiniGameData {
    // The folder under the content root ("data/" ...), with its slash.
    std::string folder = "data/";
    // The class the game is made by; its sound part has that name.
    std::string className = "CMiniGameTest";
    std::string placeFile = "place/chapter1/minigame_test.place";
    std::string menuPlaceFile = "place/chapter1/minigame_menu.place";
    // The scene place's size (its "bg" layer's "workspace" object).
    float fPlaceWidth = 924.0f;
    float fPlaceHeight = 600.0f;
    // The sub-scenes of the scene place (name, length in seconds).
    std::vector<std::pair<std::string, double>> subScenes;
    // The frame: the root of the menu place's "bg" layer.
    float fFrameWidth = 924.0f;
    float fFrameHeight = 620.0f;
    // Effects of the game's own sound part.
    std::vector<std::string> ownSounds;
    // Paths (under the folder), the menu place's layer ("<menu place>:bg"), settings and locale ids left out; the
    // sound part "minigame" or the class's part by its name.
    std::set<std::string> omit;
    // Extra settings (name, value as written).
    std::vector<std::pair<std::string, std::string>> settings;
};

// The frame's layer: the root "CMiniGameMenuDlg" of the size, with 1001 close, 1002 skip ("CPuzzleHintButton"),
// 1003 label, 1004 hint and 1005 the clip control over the game's area.
SPlaceLayer MiniGameFrameLayer(float fWidth, float fHeight);
// The mini-game settings with values that work, and the completion texts.
const std::vector<std::pair<std::string, std::string>>& MiniGameSettings();
const std::vector<std::pair<std::string, std::string>>& MiniGameStrings();
// The effects of the sound part "minigame".
const std::vector<std::string>& MiniGameSounds();

// Writes every file the data asks for into the chapter's content; throws std::runtime_error when one cannot be
// written.
void WriteMiniGameData(const std::string& root, const SMiniGameData& data = SMiniGameData());

}  // namespace Content
