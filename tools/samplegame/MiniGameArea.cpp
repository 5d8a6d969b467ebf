// What every mini-game of the sample shares: the frame place around a game's scene with its buttons' pictures, the
// sound part "minigame" with its open, close and complete sounds, the mini-game settings and the completion texts.
// The hint, skip and close dialogs are layers of the chapter's common place.

#include "tools/samplegame/SampleGame.h"

#include "tools/content/ChapterContent.h"
#include "tools/content/MiniGameContent.h"
#include "tools/samplegame/Pictures.h"
#include "tools/samplegame/SampleFonts.h"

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

constexpr const char* kFrameSprites = "spr/minigame_frame.spr";

// A button of the frame: its caption on a plate, brighter under the pointer, darker pressed, grey while it cannot be
// used (the skip before it has charged).
std::vector<Content::SImage> FrameButtonLooks(const CSampleFont& font, const std::string& caption) {
    std::vector<Content::SImage> looks;
    for (const uint32_t fill : {Rgba(112, 72, 48), Rgba(154, 106, 64), Rgba(80, 48, 32), Rgba(80, 80, 80)}) {
        Content::SImage image = Content::Plate(104, 40, fill);
        font.DrawCentred(image, 52, (40 - font.GetLineHeight()) / 2, caption, kPale);
        looks.push_back(image);
    }
    return looks;
}

}  // namespace

void DrawGameCaption(Content::SImage& image, const std::string& text)
{
    static const CSampleFont font("minigame_caption", 15.0f);
    // Left of the frame's close button at the top right, and inside the games' clips.
    FillRect(image, 8, 8, 792, font.GetLineHeight() + 12, Rgba(10, 8, 6, 150));
    font.DrawCentred(image, 412, 14, text, kGold);
}

std::string MiniGameFramePlace() {
    Content::SPlaceLayer layer = Content::MiniGameFrameLayer(924.0f, 620.0f);
    const struct {
        const char* pName;
        float x, y;
        const char* pSprite;
    } buttons[] = {{"control1001", 810.0f, 6.0f, "close"},
                   {"control1002", 810.0f, 576.0f, "skip"},
                   {"control1004", 10.0f, 576.0f, "hint"}};
    for (Content::SPlaceObject& object : layer.objects)
        for (const auto& button : buttons)
            if (object.name == button.pName) {
                object.x = button.x;
                object.y = button.y;
                object.width = 104.0f;
                object.height = 40.0f;
                object.sprFile = kFrameSprites;
                object.sprite = button.pSprite;
            }
    return Content::PlaceFileBytes({layer});
}

std::string MiniGameSoundPart() {
    std::string xml = "<part name=\"minigame\">\n";
    for (const std::string& sound : Content::MiniGameSounds())
        xml += "  <sample id=\"" + sound + "\" file=\"minigame/" + sound + ".wav\"/>\n";
    return xml + "</part>\n";
}

void WriteMiniGames(const std::string& data) {
    for (const std::string& sound : Content::MiniGameSounds())
        Content::WriteContentFile(data, "ogg/minigame/" + sound + ".wav", Click(ToneOf(sound)));
    Content::WriteContentFile(data, "place/chapter1/minigame_menu.place", MiniGameFramePlace());
    const CSampleFont font("minigame_frame", 14.0f);
    Content::WriteContentFile(data, kFrameSprites,
                              Content::SpriteFileBytes({{"close", FrameButtonLooks(font, "Close")},
                                                        {"skip", FrameButtonLooks(font, "Skip")},
                                                        {"hint", FrameButtonLooks(font, "Hint")}}));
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
