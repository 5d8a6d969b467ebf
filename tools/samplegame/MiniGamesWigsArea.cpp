// The wig dummies mini-game of the sample: its board ("place/chapter2/minigame_wigs.place", laid out by the content
// writer) with the sample's pictures of it, and its own sound part "CMinigameDummies" with the correct, wrong and
// scroll sounds.

#include "tools/samplegame/SampleGame.h"

#include "tools/content/MinigameDummiesContent.h"
#include "tools/samplegame/Pictures.h"
#include "tools/samplegame/SampleFonts.h"

#include <algorithm>
#include <cmath>

namespace SampleGame {

namespace {

// Rising for a part that locks, low for one that does not, short and high for the strip's arrows.
float WigsToneOf(size_t nSound)
{
    const float tones[] = {784.0f, 220.0f, 1319.0f};
    return tones[nSound % 3];
}

// The sound's file under "ogg/": its id's last part, since the archive keeps names of 64 bytes at most.
std::string WigsSoundFile(const std::string& sound)
{
    return "CMinigameDummies/" + sound.substr(sound.rfind('/') + 1) + ".wav";
}

const CSampleFont& WigsFont()
{
    static const CSampleFont font("minigame_wigs", 14.0f);
    return font;
}

// The hall of the dummies: a papered wall, a floor, a plaque under each dummy naming whose wig it wears, and the
// shelf the strip of wigs lies on.
Content::SImage WigsBackdrop()
{
    Content::SImage image = GameBoard(Rgba(96, 70, 78), Rgba(60, 44, 50));
    for (int32_t x = 20; x < 904; x += 40)
        FillRect(image, x, 20, 14, 420, Rgba(110, 84, 92));
    FillRect(image, 8, 440, 908, 150, Rgba(70, 50, 40));
    FillRect(image, 130, 492, 540, 96, Rgba(52, 36, 28));
    const struct {
        int32_t x;
        const char* pText;
        uint32_t color;
    } plaques[] = {{160, "Auburn", Rgba(170, 80, 40)}, {480, "Golden", Rgba(230, 190, 90)}, {620, "Bare", kPale}};
    for (const auto& plaque : plaques) {
        FillRect(image, plaque.x - 44, 446, 88, 26, Rgba(40, 28, 20));
        WigsFont().DrawCentred(image, plaque.x, 450, plaque.pText, plaque.color);
    }
    DrawGameCaption(image, "Click a part, then its dummy: the cap first, then the locks, then the bow.");
    return image;
}

// A dummy: a pale head on a neck and shoulders, on a stand.
Content::SImage DummyFigure()
{
    Content::SImage image(120, 400, 0);
    FillRect(image, 56, 200, 8, 190, Rgba(90, 70, 50));
    FillRect(image, 30, 388, 60, 10, Rgba(90, 70, 50));
    FillPolygon(image, {{20.0f, 200.0f}, {100.0f, 200.0f}, {110.0f, 240.0f}, {10.0f, 240.0f}}, Rgba(200, 190, 170));
    FillRect(image, 50, 150, 20, 52, Rgba(225, 210, 190));
    FillCircle(image, 60.0f, 110.0f, 46.0f, Rgba(235, 222, 204));
    FillCircle(image, 46.0f, 110.0f, 4.0f, Rgba(90, 80, 70));
    FillCircle(image, 74.0f, 110.0f, 4.0f, Rgba(90, 80, 70));
    return image;
}

// The parts, in a wig's colour: the cap over the crown, the locks falling under it, the bow on top.
Content::SImage WigPart(int32_t nType, uint32_t hair)
{
    if (nType == 2) {
        Content::SImage image(100, 80, 0);
        FillCircle(image, 50.0f, 58.0f, 50.0f, hair);
        FillRect(image, 0, 60, 100, 20, 0);
        for (int32_t x = 14; x < 90; x += 12)
            FillLine(image, static_cast<float>(x), 20.0f, static_cast<float>(x) + 6.0f, 56.0f, 2.0f, Rgba(0, 0, 0, 60));
        return image;
    }
    if (nType == 5) {
        Content::SImage image(100, 120, 0);
        for (int32_t i = 0; i < 4; ++i) {
            const auto x = 12.0f + 25.0f * static_cast<float>(i);
            FillPolygon(image, {{x - 10.0f, 0.0f}, {x + 10.0f, 0.0f}, {x + 4.0f, 118.0f}, {x - 6.0f, 110.0f}}, hair);
        }
        return image;
    }
    Content::SImage image(80, 60, 0);
    FillPolygon(image, {{40.0f, 30.0f}, {4.0f, 6.0f}, {4.0f, 54.0f}}, hair);
    FillPolygon(image, {{40.0f, 30.0f}, {76.0f, 6.0f}, {76.0f, 54.0f}}, hair);
    FillCircle(image, 40.0f, 30.0f, 10.0f, Rgba(200, 40, 60));
    return image;
}

// A wooden key with an arrow, brighter under the pointer, darker pressed.
std::vector<Content::SImage> ArrowKey(bool bLeft)
{
    std::vector<Content::SImage> frames;
    for (const uint32_t fill : {Rgba(130, 96, 60), Rgba(170, 130, 84), Rgba(96, 70, 44)}) {
        Content::SImage image = Content::Plate(50, 60, fill);
        const float tip = bLeft ? 12.0f : 38.0f;
        const float back = bLeft ? 36.0f : 14.0f;
        FillPolygon(image, {{tip, 30.0f}, {back, 14.0f}, {back, 46.0f}}, kPale);
        frames.push_back(image);
    }
    return frames;
}

// A small button with its word.
std::vector<Content::SImage> WordButton(const std::string& word)
{
    std::vector<Content::SImage> frames;
    for (const uint32_t fill : {Rgba(60, 110, 70), Rgba(90, 150, 100), Rgba(40, 80, 50)}) {
        Content::SImage image = Content::Plate(50, 30, fill);
        WigsFont().DrawCentred(image, 25, (30 - WigsFont().GetLineHeight()) / 2, word, kPale);
        frames.push_back(image);
    }
    return frames;
}

// The help panel: what the game asks, with room for its close button at the top right. The words are laid in
// lines that fit the panel with a margin on either side.
Content::SImage HelpPanel()
{
    constexpr int32_t kWidth = 300;
    constexpr int32_t kMargin = 14;
    Content::SImage image = Content::Plate(kWidth, 200, Rgba(40, 32, 28));
    const std::string text = "Each dummy wears its own wig, named on its plaque. Click a part in the strip, then click "
                             "the dummy: the cap first, the locks and the bow after it.";
    std::vector<std::string> lines(1);
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find(' ', start), text.size());
        const std::string word = text.substr(start, end - start);
        const std::string joined = lines.back().empty() ? word : lines.back() + " " + word;
        if (!lines.back().empty() && WigsFont().TextWidth(joined) > kWidth - 2 * kMargin)
            lines.push_back(word);
        else
            lines.back() = joined;
        start = end + 1;
    }
    int32_t y = 48;
    for (const std::string& line : lines) {
        WigsFont().DrawCentred(image, kWidth / 2, y, line, kPale);
        y += WigsFont().GetLineHeight() + 2;
    }
    return image;
}

}  // namespace

std::string WigsSoundPart()
{
    std::string xml = "<part name=\"CMinigameDummies\">\n";
    for (const std::string& sound : Content::MinigameDummiesSounds())
        xml += "  <sample id=\"" + sound + "\" file=\"" + WigsSoundFile(sound) + "\"/>\n";
    return xml + "</part>\n";
}

void WriteWigsMiniGame(const std::string& data)
{
    Content::SMinigameDummiesData board;
    // The whole board, as every other game of the hall draws it: nothing of the room behind shows beside it.
    board.clip[0] = 0.0f;
    board.clip[1] = 0.0f;
    board.clip[2] = 924.0f;
    board.clip[3] = 600.0f;
    Content::WriteMinigameDummiesData(data, board);
    // The sample's pictures in place of the board's plain ones, by the same names.
    std::vector<Content::SSprite> sprites = {{"backdrop", {WigsBackdrop()}},     {"arrow_left", ArrowKey(true)},
                                             {"arrow_right", ArrowKey(false)},   {"panel", {HelpPanel()}},
                                             {"button", WordButton("OK")},       {"button_close", WordButton("Close")},
                                             {"button_help", WordButton("Help")}};
    for (const char* pDummy : {"dummy1", "dummy2", "dummy3"})
        sprites.push_back({pDummy, {DummyFigure()}});
    for (const Content::SMinigameDummiesPart& part : Content::MinigameDummiesParts())
        sprites.push_back(
            {part.name, {WigPart(part.type, part.dummy == "dummy1" ? Rgba(170, 80, 40) : Rgba(230, 190, 90))}});
    Content::WriteContentFile(data, board.sprFile, Content::SpriteFileBytes(sprites, 1024));
    const std::vector<std::string>& sounds = Content::MinigameDummiesSounds();
    for (size_t i = 0; i < sounds.size(); ++i)
        Content::WriteContentFile(data, "ogg/" + WigsSoundFile(sounds[i]), Click(WigsToneOf(i)));
}

}  // namespace SampleGame
