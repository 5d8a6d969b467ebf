#pragma once
// The content the game application loads at start-up, written into a test folder: the sample banks
// ("xml/sound.xml", one part "common"), the common sprite file ("spr/common.spr": the system cursors and the loading
// bar), the fonts file ("spr/fonts.spr": a one-glyph sprite "s" for the fonts of GameLocaleFonts) and the global
// loading place ("place/global_loading.place": layer "bg" with the region "workspace", the picture "backdrop" and
// the bar "fill", both of the bar's sprite).
// The settings, "xml/game.xml" and "xml/Locale.xml" are the test's own.

#include "tests/support/TempDir.h"

#include <cstdint>
#include <string>

namespace TestSupport {

struct SGameData {
    // The folder under the test folder ("data/" ...), with its slash.
    std::string folder = "data/";
    bool bLoadingPlace = true;
    // The loading bar's frames, all of one size.
    int32_t nBarFrames = 1;
    int32_t nBarWidth = 200;
    int32_t nBarHeight = 10;
    // The "workspace" region of the loading place (top-left corner and size) and the bar's top-left corner.
    float workspace[4] = {0.0f, 0.0f, 1024.0f, 768.0f};
    float bar[2] = {100.0f, 600.0f};
    // The top-left corner of the place's picture.
    float backdrop[2] = {50.0f, 20.0f};
};

void WriteGameData(const CTempDir& dir, const SGameData& data = SGameData());
// Only a loading place of the data's layout, at a path under the test folder.
void WriteLoadingPlace(const CTempDir& dir, const std::string& path, const SGameData& data = SGameData());

// A whole "xml/Locale.xml" of one language with the window title (unless left out), one more string and
// GameLocaleFonts(pLeaveOutFont).
std::string GameLocaleXml(bool bTitle = true, const char* pLeaveOutFont = "");

// The font records of a locale for every font the application makes, each of one glyph ("A") over the sprite "s"
// of the fonts file, for the devices given and for none; the font named in pLeaveOut is left out.
std::string GameLocaleFonts(const char* pLeaveOut = "");

}  // namespace TestSupport
