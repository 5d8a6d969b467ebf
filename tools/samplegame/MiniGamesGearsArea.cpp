// The gears and belts mini-game of the sample: the mill's scene place "place/chapter4/minigame_gears.place" with its
// gears ("objects"), belts ("strapping"), backdrop ("bg" with its "clip") and frame edge ("cover"), the sprites of the
// gears and belts ("spr/chapter4/minigame_gears.spr") and the game's own sound part "CMiniGameGears" with the
// belt's sound.
//
// The train: the main gear turns the gear beside it and the one below it; a belt from the main gear turns a loose
// gear the main gear's way, which is what the loose gear needs. The disabled gear takes no belt.

#include "tools/samplegame/SampleGame.h"

#include "tools/content/StartupContent.h"
#include "tools/samplegame/Pictures.h"
#include "tools/samplegame/SampleFonts.h"

#include <cmath>

namespace SampleGame {

namespace {

constexpr const char* kGearsPlacePath = "place/chapter4/minigame_gears.place";
constexpr const char* kGearsSpritePath = "spr/chapter4/minigame_gears.spr";
constexpr const char* kGearsBeltSound = "chapter4/location_in_mill/minigame_gears_belt_use";
constexpr float kGearsPi = 3.14159265f;

enum class EGearsSampleLook { Loose, Main, Bolted };

// A gear of 64 x 64 in eight frames: a toothed disc with a spoke that turns an eighth of a turn each frame. The main
// gear is of iron with a red crank knob at its spoke's end, so that it stands apart from the brass ones; a gear that
// takes no belt is bolted to the wall: a red bar across it.
std::vector<Content::SImage> GearsSampleGearFrames(EGearsSampleLook look)
{
    const bool bMain = look == EGearsSampleLook::Main;
    const uint32_t tooth = bMain ? Rgba(96, 104, 118) : 0xFF3A6E96u;
    const uint32_t disc = bMain ? Rgba(140, 150, 166) : 0xFF4F8DBFu;
    std::vector<Content::SImage> frames;
    for (int32_t nFrame = 0; nFrame < 8; ++nFrame) {
        Content::SImage image(64, 64, 0x00000000u);
        for (int32_t nTooth = 0; nTooth < 8; ++nTooth) {
            const float fAngle = (static_cast<float>(nTooth) + static_cast<float>(nFrame) / 8.0f) * kGearsPi / 4.0f;
            FillCircle(image, 32.0f + 26.0f * std::cos(fAngle), 32.0f + 26.0f * std::sin(fAngle), 5.0f, tooth);
        }
        FillCircle(image, 32.0f, 32.0f, 26.0f, disc);
        const float fSpoke = static_cast<float>(nFrame) * kGearsPi / 4.0f;
        const float dx = std::cos(fSpoke);
        const float dy = std::sin(fSpoke);
        FillPolygon(image,
                    {{32.0f - 3.0f * dy, 32.0f + 3.0f * dx},
                     {32.0f + 22.0f * dx - 3.0f * dy, 32.0f + 22.0f * dy + 3.0f * dx},
                     {32.0f + 22.0f * dx + 3.0f * dy, 32.0f + 22.0f * dy - 3.0f * dx},
                     {32.0f + 3.0f * dy, 32.0f - 3.0f * dx}},
                    0xFF1F3A52u);
        FillCircle(image, 32.0f, 32.0f, 6.0f, 0xFF1F3A52u);
        if (bMain)
            FillCircle(image, 32.0f + 18.0f * dx, 32.0f + 18.0f * dy, 6.0f, Rgba(210, 50, 40));
        if (look == EGearsSampleLook::Bolted)
            FillLine(image, 8.0f, 8.0f, 56.0f, 56.0f, 7.0f, Rgba(200, 40, 30));
        frames.push_back(image);
    }
    return frames;
}

// A belt: frame 0 the loose loop, frame 1 the straight strip stretched between two gears.
std::vector<Content::SImage> GearsSampleBeltFrames()
{
    Content::SImage loop(48, 24, 0x00000000u);
    FillCircle(loop, 24.0f, 12.0f, 11.0f, Rgba(200, 130, 70), 5.0f);
    Content::SImage strip(64, 8, 0x00000000u);
    FillRect(strip, 0, 1, 64, 6, Rgba(200, 130, 70));
    return {loop, strip};
}

// An arc of an arrow round a gear's place, showing the way it must turn: clockwise, or against it.
void GearsSampleTurnArrow(Content::SImage& image, float cx, float cy, bool bClockwise)
{
    const float r = 60.0f;
    const uint32_t color = Rgba(120, 230, 120);
    const float a0 = -2.6f;
    const float a1 = -0.6f;
    for (int32_t i = 0; i < 16; ++i) {
        const float t0 = a0 + (a1 - a0) * static_cast<float>(i) / 16.0f;
        const float t1 = a0 + (a1 - a0) * static_cast<float>(i + 1) / 16.0f;
        FillLine(image, cx + r * std::cos(t0), cy + r * std::sin(t0), cx + r * std::cos(t1), cy + r * std::sin(t1),
                 5.0f, color);
    }
    // The head at the end the gear turns to.
    const float a = bClockwise ? a1 : a0;
    const float hx = cx + r * std::cos(a);
    const float hy = cy + r * std::sin(a);
    const float tx = -std::sin(a) * (bClockwise ? 1.0f : -1.0f);
    const float ty = std::cos(a) * (bClockwise ? 1.0f : -1.0f);
    FillPolygon(image,
                {{hx + 12.0f * tx, hy + 12.0f * ty},
                 {hx - 6.0f * tx + 9.0f * std::cos(a), hy - 6.0f * ty + 9.0f * std::sin(a)},
                 {hx - 6.0f * tx - 9.0f * std::cos(a), hy - 6.0f * ty - 9.0f * std::sin(a)}},
                color);
}

// The mill's wall with the arrows of the two gears that must turn a given way (the right gear clockwise, the loose
// gear against the clock, as the main gear turns) and the main gear's name.
Content::SImage GearsSampleBackdrop()
{
    Content::SImage image = GameBoard(Rgba(90, 80, 64), Rgba(50, 44, 36));
    for (int32_t y = 60; y < 560; y += 60)
        FillRect(image, 8, y, 908, 2, Rgba(70, 62, 50));
    FillRect(image, 180, 460, 180, 50, Rgba(60, 50, 40));
    GearsSampleTurnArrow(image, 440.0f, 248.0f, true);
    GearsSampleTurnArrow(image, 668.0f, 308.0f, false);
    // The main gear's name on the wall at its left.
    static const CSampleFont font("minigame_caption", 15.0f);
    const std::string label = "Main gear";
    font.Draw(image, 290 - font.TextWidth(label), 248 - font.GetLineHeight() / 2, label, kGold);
    DrawGameCaption(image, "Belt the main gear to a loose gear so that each gear turns its arrow's way.");
    return image;
}

std::string GearsSamplePlace()
{
    using Content::SPlaceObject;
    const auto gear = [](const char* pName, float x, float y, const char* pSprite = "gear") {
        return SPlaceObject(pName, x, y, 96.0f, 96.0f, kGearsSpritePath, pSprite);
    };
    const auto link = [](const char* pName, const char* pTarget) {
        return SPlaceObject::SObjectLink{pName, kGearsPlacePath, "objects", pTarget};
    };
    SPlaceObject main = gear("gear_main", 300.0f, 200.0f, "gear_main");
    main.bools = {{"Main", true}};
    main.floats = {{"Dir", 1.0f}};
    main.links = {link("Link_0", "gear_right"), link("Link_1", "gear_below")};
    SPlaceObject right = gear("gear_right", 392.0f, 200.0f);
    right.floats = {{"RightDir", 1.0f}};
    SPlaceObject below = gear("gear_below", 300.0f, 292.0f);
    SPlaceObject loose = gear("gear_loose", 620.0f, 260.0f);
    loose.floats = {{"RightDir", -1.0f}};
    SPlaceObject stuck = gear("gear_stuck", 600.0f, 80.0f, "gear_bolted");
    stuck.bools = {{"Enable", false}};
    const std::vector<Content::SPlaceLayer> layers = {
        {"bg",
         {{"backdrop", 0.0f, 0.0f, 924.0f, 600.0f, kGearsSpritePath, "backdrop"},
          {"workspace", 0.0f, 0.0f, 924.0f, 600.0f, "", ""},
          {"clip", 0.0f, 0.0f, 924.0f, 600.0f, "", ""}}},
        {"objects", {main, right, below, loose, stuck}},
        {"strapping",
         {{"belt_1", 200.0f, 470.0f, 48.0f, 24.0f, kGearsSpritePath, "belt"},
          {"belt_2", 280.0f, 470.0f, 48.0f, 24.0f, kGearsSpritePath, "belt"}}},
        {"cover", {{"cover_edge", 0.0f, 0.0f, 924.0f, 8.0f, "", ""}}}};
    return Content::PlaceFileBytes(layers);
}

}  // namespace

std::string MiniGamesGearsSoundPart()
{
    return std::string("<part name=\"CMiniGameGears\">\n  <sample id=\"") + kGearsBeltSound +
           "\" file=\"CMiniGameGears/belt_use.wav\"/>\n</part>\n";
}

void WriteMiniGamesGears(const std::string& data)
{
    Content::WriteContentFile(data, "ogg/CMiniGameGears/belt_use.wav", Click(330.0f));
    Content::WriteContentFile(
        data, kGearsSpritePath,
        Content::SpriteFileBytes({{"backdrop", {GearsSampleBackdrop()}},
                                  {"gear", GearsSampleGearFrames(EGearsSampleLook::Loose)},
                                  {"gear_main", GearsSampleGearFrames(EGearsSampleLook::Main)},
                                  {"gear_bolted", GearsSampleGearFrames(EGearsSampleLook::Bolted)},
                                  {"belt", GearsSampleBeltFrames()}},
                                 1024));
    Content::WriteContentFile(data, kGearsPlacePath, GearsSamplePlace());
}

}  // namespace SampleGame
