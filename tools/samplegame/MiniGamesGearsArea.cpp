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

#include <cmath>

namespace SampleGame {

namespace {

constexpr const char* kGearsPlacePath = "place/chapter4/minigame_gears.place";
constexpr const char* kGearsSpritePath = "spr/chapter4/minigame_gears.spr";
constexpr const char* kGearsBeltSound = "chapter4/location_in_mill/minigame_gears_belt_use";
constexpr float kGearsPi = 3.14159265f;

// A gear of 64 x 64 in eight frames: a toothed disc with a spoke that turns an eighth of a turn each frame.
std::vector<Content::SImage> GearsSampleGearFrames()
{
    std::vector<Content::SImage> frames;
    for (int32_t nFrame = 0; nFrame < 8; ++nFrame) {
        Content::SImage image(64, 64, 0x00000000u);
        for (int32_t nTooth = 0; nTooth < 8; ++nTooth) {
            const float fAngle = (static_cast<float>(nTooth) + static_cast<float>(nFrame) / 8.0f) * kGearsPi / 4.0f;
            FillCircle(image, 32.0f + 26.0f * std::cos(fAngle), 32.0f + 26.0f * std::sin(fAngle), 5.0f,
                       0xFF3A6E96u);
        }
        FillCircle(image, 32.0f, 32.0f, 26.0f, 0xFF4F8DBFu);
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
        frames.push_back(image);
    }
    return frames;
}

// A belt: frame 0 the loose loop, frame 1 the straight strip stretched between two gears.
std::vector<Content::SImage> GearsSampleBeltFrames()
{
    Content::SImage loop(48, 24, 0x00000000u);
    FillCircle(loop, 24.0f, 12.0f, 11.0f, 0xFF2B4A6Bu, 4.0f);
    Content::SImage strip(64, 8, 0x00000000u);
    FillRect(strip, 0, 1, 64, 6, 0xFF2B4A6Bu);
    return {loop, strip};
}

std::string GearsSamplePlace()
{
    using Content::SPlaceObject;
    const auto gear = [](const char* pName, float x, float y) {
        return SPlaceObject(pName, x, y, 96.0f, 96.0f, kGearsSpritePath, "gear");
    };
    const auto link = [](const char* pName, const char* pTarget) {
        return SPlaceObject::SObjectLink{pName, kGearsPlacePath, "objects", pTarget};
    };
    SPlaceObject main = gear("gear_main", 300.0f, 200.0f);
    main.bools = {{"Main", true}};
    main.floats = {{"Dir", 1.0f}};
    main.links = {link("Link_0", "gear_right"), link("Link_1", "gear_below")};
    SPlaceObject right = gear("gear_right", 392.0f, 200.0f);
    right.floats = {{"RightDir", 1.0f}};
    SPlaceObject below = gear("gear_below", 300.0f, 292.0f);
    SPlaceObject loose = gear("gear_loose", 620.0f, 260.0f);
    loose.floats = {{"RightDir", -1.0f}};
    SPlaceObject stuck = gear("gear_stuck", 600.0f, 80.0f);
    stuck.bools = {{"Enable", false}};
    const std::vector<Content::SPlaceLayer> layers = {
        {"bg", {{"workspace", 0.0f, 0.0f, 924.0f, 600.0f, "", ""}, {"clip", 0.0f, 0.0f, 924.0f, 556.0f, "", ""}}},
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
        Content::SpriteFileBytes({{"gear", GearsSampleGearFrames()}, {"belt", GearsSampleBeltFrames()}}));
    Content::WriteContentFile(data, kGearsPlacePath, GearsSamplePlace());
}

}  // namespace SampleGame
