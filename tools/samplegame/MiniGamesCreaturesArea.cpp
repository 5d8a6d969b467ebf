// The mini-games with creatures in them: the bugs tablet of the sixth chapter's corridor and the fishing pond of the
// third chapter's bridge. Each has its scene place and sprite file, its own sound part (named after its class) and
// its settings; the bugs' sparks have their particle file.

#include "tools/samplegame/SampleGame.h"

#include "tools/content/GlimBuilder.h"
#include "tools/content/StartupContent.h"
#include "tools/samplegame/Pictures.h"

#include <algorithm>
#include <cmath>

namespace SampleGame {

namespace {

constexpr const char* kBugsTabletSprites = "spr/chapter6/minigame_bugstablet.spr";
constexpr const char* kFishingSprites = "spr/chapter3/minigame_fishing.spr";

// The sounds of each game's part, with the tone each is synthesised at.
struct SCreatureSound {
    const char* pPart;
    const char* pId;
    const char* pFile;
    float fTone;
};
constexpr SCreatureSound kCreatureSounds[] = {
    {"CMiniGameBugsTablet", "chapter6/location_corridor/minigame_bugs_move", "bugs_move", 330.0f},
    {"CMiniGameBugsTablet", "chapter6/location_corridor/minigame_bugs_select", "bugs_select", 784.0f},
    {"CMiniGameBugsTablet", "chapter6/location_corridor/minigame_bugs_end", "bugs_end", 988.0f},
    {"CMiniGameFishing", "chapter3/location_bridge/minigame_fishing_fish_click", "fish_click", 880.0f},
    {"CMiniGameFishing", "chapter3/location_bridge/minigame_fishing_fish_pair", "fish_pair", 659.0f},
    {"CMiniGameFishing", "chapter3/location_bridge/minigame_fishing_fish_no_pair", "fish_no_pair", 220.0f},
    {"CMiniGameFishing", "chapter3/location_bridge/minigame_fishing_fish_catched", "fish_catched", 523.0f},
};

// A ladybird seen from above, its head up: a red shell with a seam and spots, a head and six legs.
Content::SImage BugPicture()
{
    Content::SImage image(40, 40, 0);
    for (int i = 0; i < 3; ++i) {
        const auto y = 14.0f + 8.0f * static_cast<float>(i);
        FillRect(image, 1, static_cast<int32_t>(y), 38, 2, Rgba(20, 16, 12));
    }
    FillCircle(image, 20.0f, 23.0f, 16.0f, Rgba(214, 40, 30));
    FillRect(image, 19, 8, 2, 31, Rgba(20, 16, 12));
    for (const auto& [x, y] : {std::pair{13.0f, 18.0f}, {27.0f, 18.0f}, {12.0f, 29.0f}, {28.0f, 29.0f}})
        FillCircle(image, x, y, 3.0f, Rgba(20, 16, 12));
    FillCircle(image, 20.0f, 6.0f, 6.0f, Rgba(30, 30, 30));
    return image;
}

// A ring around a bug: the selection.
Content::SImage StrokePicture()
{
    Content::SImage image(56, 56, 0);
    FillCircle(image, 28.0f, 28.0f, 26.0f, Rgba(255, 230, 120, 220), 3.0f);
    return image;
}

// An arrow on a round key; brighter under the pointer, pressed in when held. The angle turns it from pointing right.
std::vector<Content::SImage> ArrowFrames(float fAngle)
{
    std::vector<Content::SImage> frames;
    for (const uint32_t key : {Rgba(90, 80, 70), Rgba(140, 120, 100), Rgba(60, 50, 40)}) {
        Content::SImage image(48, 48, 0);
        FillCircle(image, 24.0f, 24.0f, 22.0f, key);
        std::vector<std::pair<float, float>> arrow;
        for (const auto& [x, y] : {std::pair{12.0f, -8.0f}, std::pair{12.0f, 8.0f}, std::pair{-10.0f, 0.0f}}) {
            const float c = std::cos(fAngle);
            const float s = std::sin(fAngle);
            arrow.emplace_back(24.0f - (x * c - y * s), 24.0f - (x * s + y * c));
        }
        FillPolygon(image, arrow, Rgba(240, 230, 200));
        frames.push_back(image);
    }
    return frames;
}

// The bugs' tracks: a left turn, a right turn and two more, and a straight run after a turn.
const std::vector<std::vector<std::pair<float, float>>>& BugTracks()
{
    static const std::vector<std::vector<std::pair<float, float>>> tracks = {
        {{200.0f, 150.0f}, {400.0f, 150.0f}, {400.0f, 300.0f}},
        {{600.0f, 150.0f}, {750.0f, 150.0f}, {750.0f, 400.0f}, {600.0f, 400.0f}},
        {{200.0f, 450.0f}, {200.0f, 350.0f}, {300.0f, 350.0f}}};
    return tracks;
}

// The tablet: a slate in a wooden frame with the grid the bugs crawl along, each bug's track chalked on it from its
// start to its home, a ring.
Content::SImage TabletPicture()
{
    Content::SImage image(924, 600);
    FillGradient(image, Rgba(90, 60, 30), Rgba(60, 40, 20));
    FillRect(image, 20, 20, 884, 540, Rgba(40, 46, 52));
    for (int x = 100; x < 900; x += 50)
        FillRect(image, x, 20, 1, 540, Rgba(70, 80, 90));
    for (int y = 50; y < 560; y += 50)
        FillRect(image, 20, y, 884, 1, Rgba(70, 80, 90));
    for (const auto& track : BugTracks()) {
        for (size_t i = 1; i < track.size(); ++i)
            FillLine(image, track[i - 1].first, track[i - 1].second, track[i].first, track[i].second, 6.0f,
                     Rgba(200, 210, 190, 150));
        FillCircle(image, track.back().first, track.back().second, 26.0f, Rgba(240, 220, 120), 4.0f);
    }
    DrawGameCaption(image, "Lead each bug home along its track: pick the arrow of its next step.");
    return image;
}

// Water under the bridge with reeds at the edges.
Content::SImage PondPicture()
{
    Content::SImage image(924, 600);
    FillGradient(image, Rgba(30, 70, 90), Rgba(10, 30, 50));
    FillWave(image, 520.0f, 12.0f, 160.0f, 0.0f, Rgba(40, 60, 30));
    DrawGameCaption(image, "Catch the fish in pairs: click two fish that look alike.");
    return image;
}

// A fish seen from the side, its head to the right (or to the left): a body of its kind's colours, a tail and an
// eye.
Content::SImage FishPicture(uint32_t body, uint32_t stripe, bool bLeft)
{
    Content::SImage image(80, 40, 0);
    const auto x = [bLeft](float v) { return bLeft ? 80.0f - v : v; };
    FillPolygon(image, {{x(2.0f), 6.0f}, {x(20.0f), 20.0f}, {x(2.0f), 34.0f}}, stripe);
    FillPolygon(image,
                {{x(16.0f), 20.0f},
                 {x(34.0f), 6.0f},
                 {x(62.0f), 8.0f},
                 {x(78.0f), 20.0f},
                 {x(62.0f), 32.0f},
                 {x(34.0f), 34.0f}},
                body);
    FillRect(image, static_cast<int32_t>(std::min(x(38.0f), x(44.0f))), 8, 6, 24, stripe);
    FillCircle(image, x(66.0f), 17.0f, 3.0f, Rgba(20, 20, 20));
    return image;
}

// A soft oval glow around a chosen fish.
Content::SImage GlowPicture()
{
    Content::SImage image(96, 64, 0);
    FillCircle(image, 48.0f, 32.0f, 30.0f, Rgba(255, 255, 200, 140), 6.0f);
    return image;
}

Content::SPlaceObject Sprite(const std::string& name, float x, float y, float w, float h, const char* pFile,
                             const std::string& sprite)
{
    return {name, x, y, w, h, pFile, sprite};
}

std::string BugsTabletPlace()
{
    Content::SPlaceLayer bg{"bg", {Sprite("backdrop", 0.0f, 0.0f, 924.0f, 600.0f, kBugsTabletSprites, "tablet")}};
    // The whole tablet, its wooden frame and the line along its top included.
    bg.objects.push_back({"clip", 0.0f, 0.0f, 924.0f, 600.0f, "", ""});

    const std::vector<std::vector<std::pair<float, float>>>& tracks = BugTracks();
    Content::SPlaceLayer bugs{"bugs", {}};
    Content::SPlaceLayer strokes{"stroke", {}};
    for (size_t i = 0; i < tracks.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        const auto [x, y] = tracks[i].front();
        bugs.objects.push_back(Sprite("bug" + n, x - 20.0f, y - 20.0f, 40.0f, 40.0f, kBugsTabletSprites, "bug"));
        Content::SPlaceObject path{"path" + n, 0.0f, 0.0f, 0.0f, 0.0f, "", ""};
        path.spline = tracks[i];
        bugs.objects.push_back(path);
        Content::SPlaceObject stroke =
            Sprite("stroke" + n, x - 28.0f, y - 28.0f, 56.0f, 56.0f, kBugsTabletSprites, "stroke");
        stroke.hidden = true;
        strokes.objects.push_back(stroke);
    }

    // The arrow keys at the lower right, as on a keyboard.
    Content::SPlaceLayer buttons{"buttons", {}};
    const struct {
        const char* pName;
        float x, y;
        int32_t dx, dy;
    } keys[] = {{"up", 780.0f, 452.0f, 0, -1},
                {"left", 728.0f, 504.0f, -1, 0},
                {"down", 780.0f, 504.0f, 0, 1},
                {"right", 832.0f, 504.0f, 1, 0}};
    for (const auto& key : keys) {
        Content::SPlaceObject button =
            Sprite(key.pName, key.x, key.y, 48.0f, 48.0f, kBugsTabletSprites, std::string("arrow_") + key.pName);
        button.ints = {{"DirectionX", key.dx}, {"DirectionY", key.dy}};
        buttons.objects.push_back(button);
    }
    return Content::PlaceFileBytes({bg, bugs, strokes, buttons});
}

std::string FishingPlace()
{
    Content::SPlaceLayer bg{"bg", {Sprite("backdrop", 0.0f, 0.0f, 924.0f, 600.0f, kFishingSprites, "pond")}};
    bg.objects.push_back({"clip", 0.0f, 0.0f, 924.0f, 600.0f, "", ""});
    // Three pairs: two of kind 1, two of kind 2 and two without a kind, swimming both ways. Each fish is a mesh with
    // its kind's picture, facing the way it swims.
    Content::SPlaceLayer fish{"objects", {}};
    const struct {
        float x, y, fVelocity;
        int32_t nKind;
    } swimmers[] = {{100.0f, 120.0f, 40.0f, 1},  {600.0f, 380.0f, -30.0f, 1}, {300.0f, 220.0f, 60.0f, 2},
                    {750.0f, 300.0f, -45.0f, 2}, {450.0f, 450.0f, 25.0f, 0},  {200.0f, 330.0f, 0.0f, 0}};
    for (size_t i = 0; i < std::size(swimmers); ++i) {
        const auto& s = swimmers[i];
        const std::string picture = "fish_kind" + std::to_string(s.nKind) + (s.fVelocity < 0.0f ? "_left" : "_right");
        // Placed by its centre: the game moves a fish's position and takes it for the fish's centre.
        Content::SPlaceObject object{
            "fish" + std::to_string(i + 1), s.x + 40.0f, s.y + 20.0f, 80.0f, 40.0f, kFishingSprites, picture};
        object.pivotX = 0.5f;
        object.pivotY = 0.5f;
        object.mesh = true;
        object.floats = {{"Velocity", s.fVelocity}};
        if (s.nKind != 0)
            object.ints = {{"ID", s.nKind}};
        fish.objects.push_back(object);
    }
    Content::SPlaceLayer glow{"Stroke", {Sprite("stroke", 0.0f, 0.0f, 96.0f, 64.0f, kFishingSprites, "glow")}};
    glow.objects.front().hidden = true;
    return Content::PlaceFileBytes({bg, fish, glow}, {{"fish_action", 2.0}});
}

// The sparks of a bug at home: one burst that flies out all round and fades, so that the effect ends (the game is
// won only once it has).
std::string BugSparks()
{
    // Each spark a small golden star of light, not a bare square.
    Content::SImage star(16, 16, 0);
    FillCircle(star, 8.0f, 8.0f, 7.0f, Rgba(255, 220, 120, 120));
    FillCircle(star, 8.0f, 8.0f, 3.0f, Rgba(255, 250, 220));
    Content::SGlimFile file;
    Content::SGlimShape shape;
    shape.name = "spark";
    shape.frames = {Content::SGlimFrame{Content::PngBytes(star), 16.0f, 16.0f}};
    file.shapes.push_back(shape);
    Content::SGlimEmitter spark;
    spark.name = "bug_glim";
    spark.curves["Spread"] = Content::GlimConstant(360.0f);
    Content::SGlimLayer burst;
    burst.shapeId = shape.id;
    burst.flags = 1;
    burst.burstCount = 16;
    burst.curves["Velocity"] = Content::GlimConstant(60.0f);
    Content::SGlimCurve fade;
    fade.keys = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    burst.curves["OpacityOverLife"] = fade;
    spark.layers.push_back(burst);
    file.emitters.push_back(spark);
    const std::vector<uint8_t> bytes = Content::CGlimBuilder::Build(file);
    return {bytes.begin(), bytes.end()};
}

}  // namespace

void WriteCreatureMiniGames(const std::string& data)
{
    const float kPi = 3.14159265f;
    Content::WriteContentFile(data, kBugsTabletSprites,
                              Content::SpriteFileBytes({{"tablet", {TabletPicture()}},
                                                        {"bug", {BugPicture()}},
                                                        {"stroke", {StrokePicture()}},
                                                        {"arrow_right", ArrowFrames(0.0f)},
                                                        {"arrow_left", ArrowFrames(kPi)},
                                                        {"arrow_up", ArrowFrames(kPi * 1.5f)},
                                                        {"arrow_down", ArrowFrames(kPi * 0.5f)}},
                                                       1024));
    Content::WriteContentFile(data, "place/chapter6/minigame_bugstablet.place", BugsTabletPlace());
    // The tablet takes its sparks from the chapter it is played in: its own, and the road chapters' games halls.
    for (const char* pChapter : {"chapter6", "chapter1", "chapter4"})
        Content::WriteContentFile(data, std::string("glim/") + pChapter + "/minigame_bugs.glim", BugSparks());

    std::vector<Content::SSprite> pond = {{"pond", {PondPicture()}}, {"glow", {GlowPicture()}}};
    const uint32_t kinds[][2] = {{Rgba(120, 150, 110), Rgba(70, 100, 60)},
                                 {Rgba(240, 130, 50), Rgba(250, 220, 200)},
                                 {Rgba(90, 140, 230), Rgba(30, 50, 120)}};
    for (int32_t nKind = 0; nKind < 3; ++nKind)
        for (const bool bLeft : {false, true})
            pond.push_back({"fish_kind" + std::to_string(nKind) + (bLeft ? "_left" : "_right"),
                            {FishPicture(kinds[nKind][0], kinds[nKind][1], bLeft)}});
    Content::WriteContentFile(data, kFishingSprites, Content::SpriteFileBytes(pond, 1024));
    Content::WriteContentFile(data, "place/chapter3/minigame_fishing.place", FishingPlace());

    for (const SCreatureSound& sound : kCreatureSounds)
        Content::WriteContentFile(data, std::string("ogg/") + sound.pPart + "/" + sound.pFile + ".wav",
                                  Click(sound.fTone));
}

std::string CreatureMiniGameSoundParts()
{
    std::string xml;
    for (const char* pPart : {"CMiniGameBugsTablet", "CMiniGameFishing"}) {
        xml += std::string("<part name=\"") + pPart + "\">\n";
        for (const SCreatureSound& sound : kCreatureSounds)
            if (std::string(sound.pPart) == pPart)
                xml += std::string("  <sample id=\"") + sound.pId + "\" file=\"" + pPart + "/" + sound.pFile +
                       ".wav\"/>\n";
        xml += "</part>\n";
    }
    return xml;
}

const std::vector<std::pair<std::string, std::string>>& CreatureMiniGameSettings()
{
    static const std::vector<std::pair<std::string, std::string>> settings = {
        // Scene units a second of a bug's crawl, and the sparks at home on.
        {"place_chapter6_minigame_bugstablet_place_speed", "120.0"},
        {"place_chapter6_minigame_bugstablet_glim", "1"},
        {"place_chapter1_minigame_bugstablet_glim", "1"},
        {"place_chapter4_minigame_bugstablet_glim", "1"}};
    return settings;
}

}  // namespace SampleGame
