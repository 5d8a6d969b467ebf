// The wig dummies mini-game of the sample: its board ("place/chapter2/minigame_wigs.place" with its sprite file)
// and its own sound part "CMinigameDummies" with the correct, wrong and scroll sounds.

#include "tools/samplegame/SampleGame.h"

#include "tools/content/MinigameDummiesContent.h"

namespace SampleGame {

namespace {

// Rising for a part that locks, low for one that does not, short and high for the strip's arrows.
float WigsToneOf(size_t nSound) {
    const float tones[] = {784.0f, 220.0f, 1319.0f};
    return tones[nSound % 3];
}

// The sound's file under "ogg/": its id's last part, since the archive keeps names of 64 bytes at most.
std::string WigsSoundFile(const std::string& sound) {
    return "CMinigameDummies/" + sound.substr(sound.rfind('/') + 1) + ".wav";
}

}  // namespace

std::string WigsSoundPart() {
    std::string xml = "<part name=\"CMinigameDummies\">\n";
    for (const std::string& sound : Content::MinigameDummiesSounds())
        xml += "  <sample id=\"" + sound + "\" file=\"" + WigsSoundFile(sound) + "\"/>\n";
    return xml + "</part>\n";
}

void WriteWigsMiniGame(const std::string& data) {
    Content::WriteMinigameDummiesData(data);
    const std::vector<std::string>& sounds = Content::MinigameDummiesSounds();
    for (size_t i = 0; i < sounds.size(); ++i)
        Content::WriteContentFile(data, "ogg/" + WigsSoundFile(sounds[i]), Click(WigsToneOf(i)));
}

}  // namespace SampleGame
