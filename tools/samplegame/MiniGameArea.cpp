// What every mini-game of the sample shares: the frame place around a game's scene, the sound part "minigame" with
// its open, close and complete sounds, the mini-game settings and the completion texts. The hint, skip and close
// dialogs are layers of the chapter's common place.

#include "tools/samplegame/SampleGame.h"

#include "tools/content/MiniGameContent.h"

namespace SampleGame {

namespace {

// Rising for the open, falling for the close, high for the completion.
float ToneOf(const std::string& sound) {
    if (sound == "minigame_open")
        return 523.0f;
    if (sound == "minigame_close")
        return 392.0f;
    return 1047.0f;
}

}  // namespace

std::string MiniGameSoundPart() {
    std::string xml = "<part name=\"minigame\">\n";
    for (const std::string& sound : Content::MiniGameSounds())
        xml += "  <sample id=\"" + sound + "\" file=\"minigame/" + sound + ".wav\"/>\n";
    return xml + "</part>\n";
}

void WriteMiniGames(const std::string& data) {
    for (const std::string& sound : Content::MiniGameSounds())
        Content::WriteContentFile(data, "ogg/minigame/" + sound + ".wav", Click(ToneOf(sound)));
    Content::WriteContentFile(data, "place/chapter1/minigame_menu.place",
                              Content::PlaceFileBytes({Content::MiniGameFrameLayer(924.0f, 620.0f)}));
    WriteGridMiniGames(data);
    WriteOutlineMiniGames(data);
    WriteWigsMiniGame(data);
    WriteRotatingMiniGames(data);
    WriteBrewAndPaintGames(data);
    WriteCreatureMiniGames(data);
    WriteMiniGamesGears(data);
    WriteSequenceMiniGames(data);
}

}  // namespace SampleGame
