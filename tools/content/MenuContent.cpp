#include "tools/content/MenuContent.h"

#include "tools/content/ChapterContent.h"
#include "tools/content/GlimBuilder.h"
#include "tools/content/PlaceFileWriter.h"
#include "tools/content/SceneKeys.h"
#include "tools/content/TrophyRoomContent.h"
#include "tools/content/WavWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace Content {

namespace {

constexpr int32_t kMenuGraveCount = 7;
// The pictures of the menu scene's own objects.
const char* const kSceneSprites = "spr/selector_scene.spr";

const std::vector<std::pair<float, float>> kUnitSquare = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

// The pictures of the chapter view's board, in a file of their own: the board takes a page of the screen's size.
const char* const kChapterViewSprites = "spr/selector_chapters.spr";

bool HasChapterBoard(const SMenuData& data) { return !data.chapterView.board.pixels.empty(); }

// The board, the chapters' pictures on it and their marks, at the board's place in the scene and smaller by the
// view's zoom.
void ChapterBoardLayers(const SMenuData::SChapterView& view, SPlaceLayer& zoom, SPlaceLayer& freemode)
{
    const float k = 1.0f / view.zoom;
    const auto scaled = [k](const SImage& image) { return std::pair{image.width * k, image.height * k}; };
    const auto [boardWidth, boardHeight] = scaled(view.board);
    zoom.objects.push_back({"board", view.x, view.y, boardWidth, boardHeight, kChapterViewSprites, "chapter_board"});
    for (size_t i = 0; i < view.pictures.size() && i < view.places.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        const float x = view.x + view.places[i].first * k;
        const float y = view.y + view.places[i].second * k;
        const auto [w, h] = scaled(view.pictures[i]);
        if (i + 1 == 6) {
            SPlaceObject bonus{"chapter_6", x, y, w, h, "", ""};
            bonus.children = {{"pic_6_main_scene", x, y, w, h, kChapterViewSprites, "chapter6"},
                              {"pic_6_lock_off_scene", x, y, w, h, kChapterViewSprites, "chapter6_locked"}};
            bonus.children[1].hidden = true;
            zoom.objects.push_back(bonus);
            const auto [sw, sh] = scaled(view.shine);
            SPlaceObject shine{"shine", x + (w - sw) / 2.0f, y + (h - sh) / 2.0f, sw, sh, kChapterViewSprites, "shine"};
            shine.hidden = true;
            freemode.objects.push_back(shine);
        } else {
            zoom.objects.push_back({"chapter_" + n, x, y, w, h, kChapterViewSprites, "chapter" + n});
        }
        const auto [mw, mh] = scaled(view.finished);
        SPlaceObject mark{"save" + n, x + w - mw, y, mw, mh, kChapterViewSprites, "finished"};
        mark.hidden = true;
        freemode.objects.push_back(mark);
    }
}

// The chapter view's sprites, at the zoom's scale so that the view shows them pixel for pixel.
std::string ChapterViewSprites(const SMenuData::SChapterView& view)
{
    const auto scale = static_cast<uint16_t>(256.0f * view.zoom + 0.5f);
    std::vector<SSprite> sprites = {{"chapter_board", {view.board}, scale}};
    for (size_t i = 0; i < view.pictures.size(); ++i)
        sprites.push_back({"chapter" + std::to_string(i + 1), {view.pictures[i]}, scale});
    sprites.push_back({"chapter6_locked", {view.lockedBonus.pixels.empty() ? view.pictures.back() : view.lockedBonus},
                       scale});
    sprites.push_back({"finished", {view.finished}, scale});
    sprites.push_back({"shine", {view.shine}, scale});
    return SpriteFileBytes(sprites, 1024);
}

// The scene "zoom": the camera closes in on the board about the one point of the scene that stays where it is, so
// that the board fills the screen at the scene's end; the steps grow alike on the way (a factor at each key).
void KeyChapterZoom(PlaceSDK::CPlaceFile& place, const SMenuData::SChapterView& view, double dLength)
{
    constexpr float kWidth = 1024.0f;
    constexpr float kHeight = 768.0f;
    constexpr int32_t kKeys = 10;
    const float m = view.zoom;
    const float boardCentreX = view.x + kWidth / m / 2.0f;
    const float boardCentreY = view.y + kHeight / m / 2.0f;
    // The fixed point F: the centre at the scale s is F + (centre at 1 - F) s, the board's centre at 1 / m.
    const float fixedX = (m * boardCentreX - kWidth / 2.0f) / (m - 1.0f);
    const float fixedY = (m * boardCentreY - kHeight / 2.0f) / (m - 1.0f);
    std::vector<std::tuple<double, float, float>> zoom;
    std::vector<std::tuple<double, float, float>> position;
    for (int32_t i = 0; i <= kKeys; ++i) {
        const float u = static_cast<float>(i) / kKeys;
        // Eased in and out, and even in the factor: each step magnifies as much as the last.
        const float eased = u * u * (3.0f - 2.0f * u);
        const float s = std::pow(m, -eased);
        const float centreX = fixedX + (kWidth / 2.0f - fixedX) * s;
        const float centreY = fixedY + (kHeight / 2.0f - fixedY) * s;
        const double dTime = dLength * u;
        zoom.emplace_back(dTime, 100.0f * s, 100.0f * s);
        position.emplace_back(dTime, centreX - kWidth * s / 2.0f, centreY - kHeight * s / 2.0f);
    }
    KeyObjectVector(place, "zoom", "Camera.", "Zoom", zoom);
    KeyObjectVector(place, "zoom", "Camera.", "Position", position);
}

std::vector<SPlaceLayer> SelectorLayers(const SMenuData& data)
{
    const bool bPicture = !data.backdrop.pixels.empty() && data.omit.count("spr/selector.spr") == 0;
    SPlaceLayer graves{"graves", {}};
    SPlaceLayer areas{"grave_area", {}};
    for (int32_t n = 1; n <= kMenuGraveCount; ++n) {
        const float x = 40.0f + 130.0f * static_cast<float>(n - 1);
        graves.objects.push_back({"grave" + std::to_string(n), x, 520.0f, 100.0f, 140.0f, kSceneSprites, "grave"});
        SPlaceObject area{"grave" + std::to_string(n) + "_area", x, 520.0f, 100.0f, 140.0f, "", ""};
        area.mask = kUnitSquare;
        areas.objects.push_back(area);
    }
    SPlaceLayer zoom{"zoom", {}};
    SPlaceLayer freemode{"freemode", {}};
    std::vector<std::string> cameraLayers = {"bg", "graves", "chain"};
    if (HasChapterBoard(data)) {
        ChapterBoardLayers(data.chapterView, zoom, freemode);
        // The board stands in the scene; its marks only show once the view has chosen them.
        cameraLayers.insert(cameraLayers.end(), {"zoom", "freemode"});
    } else {
        SPlaceObject chapter6{"chapter_6", 700.0f, 200.0f, 200.0f, 150.0f, "", ""};
        chapter6.children = {{"pic_6_main_scene", 700.0f, 200.0f, 200.0f, 150.0f, kSceneSprites, "chapter_picture"},
                             {"pic_6_lock_off_scene", 700.0f, 200.0f, 200.0f, 150.0f, kSceneSprites,
                              "chapter_picture"}};
        chapter6.children[1].hidden = true;
        for (int32_t n = 1; n <= 6; ++n)
            freemode.objects.push_back({"save" + std::to_string(n), 120.0f * static_cast<float>(n), 300.0f, 32.0f,
                                        32.0f, kSceneSprites, "complete"});
        freemode.objects.push_back({"shine", 860.0f, 540.0f, 128.0f, 128.0f, kSceneSprites, "shine"});
        // The chapters' "complete" stamps of the chapter view (none without their sprite file).
        zoom.objects.push_back(chapter6);
        if (data.omit.count("spr/selector.spr") == 0)
            for (int32_t n = 1; n <= 2; ++n)
                zoom.objects.push_back({"complete" + std::to_string(n), 200.0f * static_cast<float>(n), 300.0f,
                                        32.0f, 32.0f, "spr/selector.spr", "complete"});
    }
    SPlaceObject brokenChain{"broken_chain", 840.0f, 520.0f, 160.0f, 40.0f, kSceneSprites, "chain"};
    brokenChain.hidden = true;
    return {{"bg",
             {{"backdrop", 0.0f, 0.0f, 1024.0f, 768.0f, bPicture ? "spr/selector.spr" : "",
               bPicture ? "backdrop" : ""},
              {"logo-center", 412.0f, 60.0f, 200.0f, 80.0f, "", ""}}},
            graves,
            {"secret_world", {{"secret_world", 880.0f, 560.0f, 96.0f, 96.0f, "", ""}}},
            {"chain",
             {{"chain_locked", 840.0f, 520.0f, 160.0f, 40.0f, kSceneSprites, "chain"}, brokenChain}},
            zoom,
            freemode,
            areas,
            // The balloon (one frame a grave) and the boxes of its three lines.
            {"GraveHint",
             {{"bg", 0.0f, 0.0f, 240.0f, 120.0f, kSceneSprites, "grave_hint"},
              {"line1", 20.0f, 10.0f, 200.0f, 30.0f, "", ""},
              {"line2", 20.0f, 45.0f, 200.0f, 30.0f, "", ""},
              {"line3", 20.0f, 80.0f, 200.0f, 30.0f, "", ""}}},
            {"main_camera", {[&cameraLayers] {
                 SPlaceObject camera{"Camera.", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""};
                 camera.camera = true;
                 // The scene as the menu shows it; without a board the chapter view's layers are not seen.
                 camera.cameraLayers = cameraLayers;
                 return camera;
             }()}}};
}

// The chapter view's zoom: a second, in the scene's units.
constexpr double kZoomLength = 5.0;

std::vector<std::pair<std::string, double>> SelectorScenes()
{
    std::vector<std::pair<std::string, double>> scenes = {
        {"main", 2.0}, {"broken_chen", 1.0}, {"broken_chain", 1.5}, {"zoom", kZoomLength}};
    for (int32_t n = 1; n <= kMenuGraveCount; ++n)
        scenes.emplace_back("grave" + std::to_string(n), 1.0 + 0.1 * n);
    return scenes;
}

constexpr int32_t kMenuTrackCount = 4;
// The aspect ratios of the wallpapers' frames, as the extras offer them.
const std::array<std::pair<int32_t, int32_t>, 3> kWallpaperSizes = {{{128, 96}, {128, 72}, {128, 80}}};

}  // namespace

const std::vector<std::string>& MenuFonts()
{
    static const std::vector<std::string> names = {"game_mode",   "game_mode_body",      "hello",
                                                   "change_player", "enter_name",        "player_name",
                                                   "person_large_yellow", "person_small_yellow", "person_small_white"};
    return names;
}

const std::vector<std::pair<std::string, std::string>>& MenuStrings()
{
    static const std::vector<std::pair<std::string, std::string>> strings = {
        {"FIRST_PROFILE_NAME", "Player"},        {"FIRST_PROFILE_MESSAGE", "Enter your name"},
        {"CREATE_PROFILE_MESSAGE", "New player"}, {"RENAME_PROFILE_MESSAGE", "Rename player"},
        {"FREEMODE_LOCK", "The chapter view opens once the story is told"},
        {"TROPHY_NOT_ENOUGH_COINS", "Not enough coins"},
        {"MAINMENU_WELCOME_NAME", "Hello, %s!"},
        {"PROFILE_NAME_SHORT", "Please enter a name"},
        {"PROFILE_NAME_EXISTS", "This name is taken"},
        {"CONFIG_SAVE_ERROR", "Could not save the game"},
        {"HINT_SECRET_WORLD", "A secret chapter waits behind the chain"},
        // The trophy room, the extras' installation and the music player's tracks.
        {"TROPHY_COST", "Cost: %d coins"},
        {"TROPHY_BUY", "Buy"},
        {"WALLPAPER_INSTALL_OK", "The wallpaper is set"},
        {"WALLPAPER_INSTALL_ERROR", "The wallpaper could not be set: this system has no desktop wallpaper setting"},
        {"SCREENSAVER_INSTALL_OK", "The screensaver is set"},
        {"SCREENSAVER_INSTALL_ERROR", "The screensaver could not be set: this system has no screensaver setting"}};
    static const std::vector<std::pair<std::string, std::string>> withGraves = [] {
        std::vector<std::pair<std::string, std::string>> all = strings;
        for (int32_t n = 1; n <= kMenuGraveCount; ++n)
            for (int32_t k = 1; k <= 3; ++k)
                all.emplace_back("MAINMENU_GRAVE" + std::to_string(n) + "_STRING" + std::to_string(k),
                                 k == 1 ? "Chapter " + std::to_string(n) : "Line " + std::to_string(k));
        for (const STrophySample& trophy : TrophySamples()) {
            all.emplace_back(trophy.title, trophy.titleText);
            all.emplace_back(trophy.hint, trophy.hintText);
        }
        for (int32_t n = 1; n <= kMenuTrackCount; ++n)
            all.emplace_back("TRACK" + std::to_string(n) + "_NAME", "Track " + std::to_string(n));
        return all;
    }();
    return withGraves;
}

const std::vector<std::string>& MenuSceneEffects()
{
    static const std::vector<std::string> effects = {"chains_action", "mainmenu_grave"};
    return effects;
}

namespace {

// Places a dialog's controls by id: (id, left, top, width, height) each.
SPlaceLayer Arranged(SPlaceLayer layer, const std::vector<std::array<float, 5>>& places)
{
    for (const std::array<float, 5>& place : places)
        for (SPlaceObject& object : layer.objects)
            for (const auto& [name, nValue] : object.ints)
                if (name == "id" && nValue == static_cast<int32_t>(place[0])) {
                    object.x = place[1];
                    object.y = place[2];
                    object.width = place[3];
                    object.height = place[4];
                }
    return layer;
}

}  // namespace

namespace {

// The road's dialogs: the main menu's column of buttons (the menu stacks them itself; they share one size), the
// first profile's and the game mode's dialogs, and the exit question.
const std::vector<std::pair<std::string, std::vector<std::array<float, 5>>>>& RoadLayouts()
{
    // clang-format off
    static const std::vector<std::pair<std::string, std::vector<std::array<float, 5>>>> layouts = {
        {"MainMenuDlg",
         {{1001, 0, 0, 240, 56}, {1002, 0, 60, 240, 56}, {1005, 0, 120, 240, 56}, {1007, 0, 180, 240, 56},
          {1003, 0, 240, 240, 56}, {1004, 0, 300, 240, 56}, {1006, 700, 700, 200, 30}, {1008, 0, 360, 240, 56},
          {1009, 700, 660, 300, 30}}},
        {"FirstProfileDlg", {{1702, 20, 16, 360, 40}, {1701, 20, 70, 360, 40}, {1700, 130, 136, 140, 48}}},
        {"GameModeDlg",
         {{1510, 20, 12, 440, 36}, {1508, 30, 64, 40, 40}, {1511, 80, 64, 360, 30}, {1513, 80, 96, 360, 30},
          {1509, 30, 140, 40, 40}, {1512, 80, 140, 360, 30}, {1514, 80, 172, 360, 30}, {1515, 20, 210, 440, 1},
          {1516, 20, 212, 440, 1}, {1506, 60, 226, 160, 48}, {1507, 260, 226, 160, 48}}},
        // The exit question above its answers.
        {"ExitDlg", {{1012, 20, 30, 360, 60}, {1010, 40, 130, 140, 48}, {1011, 220, 130, 140, 48}}},
        // The way back out of the chapter view; the menu puts it into the screen's bottom right corner, and its
        // picture keeps the button's plate off the corner's edges.
        {"backDlg", {{1113, 0, 0, 184, 72}}},
        // The extras: their five pictures in a row under their names, and far enough below them the way back to the
        // menu, which the balloon of a locked picture under the pointer leaves free; the locked chapter view's
        // message above its OK; the picture viewer's way back under its picture.
        {"ExtrasDlg",
         {{1802, 32, 48, 64, 64}, {1803, 124, 48, 64, 64}, {1804, 216, 48, 64, 64}, {1805, 308, 48, 64, 64},
          {1806, 400, 48, 64, 64}, {1801, 178, 252, 140, 48}}},
        {"ExtrasClosedDlg", {{1808, 20, 16, 360, 100}, {1807, 130, 136, 140, 48}}},
        {"NameErrorDlg", {{2121, 20, 16, 360, 100}, {2120, 130, 136, 140, 48}}},
        // The players: their title, their list and the buttons under it; the question before a player is deleted.
        {"ProfilesDlg",
         {{1106, 20, 12, 440, 36}, {1105, 30, 60, 420, 180}, {1101, 20, 262, 104, 48}, {1102, 132, 262, 104, 48},
          {1103, 244, 262, 104, 48}, {1104, 356, 262, 104, 48}}},
        {"ProfileDeleteDlg", {{1402, 20, 16, 360, 100}, {1400, 40, 136, 140, 48}, {1401, 220, 136, 140, 48}}},
        // An installation's result above its OK.
        {"InstallResultDlg", {{2031, 20, 16, 440, 134}, {2030, 170, 164, 140, 48}}},
        // The picture shown across the viewer, the previous and next pictures' buttons at its sides below it, and
        // between them the install and the way back. The viewer and the music player open over the extras and cover
        // them whole.
        {"ExtrasViewDlg",
         {{1905, 48, 20, 400, 280}, {1902, 28, 330, 60, 48}, {1904, 104, 330, 140, 48}, {1901, 252, 330, 140, 48},
          {1903, 408, 330, 60, 48}}},
        // The player's title over its rows (a track's name, then its play button or, while it plays, its stop
        // button in the same place, a row every "music_player_song_step" pixels from the first) and its way back
        // under the last.
        {"MusicPlayerDlg",
         {{3001, 178, 250, 140, 40}, {3100, 48, 56, 270, 30}, {3200, 358, 54, 90, 34}, {3300, 358, 54, 90, 34},
          {3101, 48, 96, 270, 30}, {3201, 358, 94, 90, 34}, {3301, 358, 94, 90, 34}, {3102, 48, 136, 270, 30},
          {3202, 358, 134, 90, 34}, {3302, 358, 134, 90, 34}, {3103, 48, 176, 270, 30}, {3203, 358, 174, 90, 34},
          {3303, 358, 174, 90, 34}}}};
    // clang-format on
    return layouts;
}

// The root's size of a road dialog.
const std::pair<const char*, std::array<float, 2>> kRoadRoots[] = {
    {"FirstProfileDlg", {400, 200}}, {"GameModeDlg", {480, 290}},   {"ExitDlg", {400, 200}},
    {"ExtrasDlg", {496, 316}},       {"ExtrasViewDlg", {496, 400}}, {"MusicPlayerDlg", {496, 316}},
    {"NameErrorDlg", {400, 200}},    {"InstallResultDlg", {480, 228}}, {"ProfilesDlg", {480, 330}},
    {"ProfileDeleteDlg", {400, 200}}};

// A layer arranged and its root resized.
SPlaceLayer RoadDialog(SPlaceLayer layer, float fWidth, float fHeight, const std::vector<std::array<float, 5>>& places)
{
    layer.objects[0].width = fWidth;
    layer.objects[0].height = fHeight;
    return Arranged(std::move(layer), places);
}

// The options of "place/options.place": the full-screen box on top, the effects' and the music's sliders under
// their names, the own cursor's box, and the buttons along the bottom (the menu's with its credits button).
std::vector<SPlaceLayer> OptionsLayers(bool bRoadLayout)
{
    std::vector<std::pair<int32_t, const char*>> controls = {
        {1500, "CPuzzleButton"}, {1501, "CPuzzleButton"}, {1502, "CMenuCheckButton"},
        {1503, "CMenuSlider"},   {1504, "CMenuSlider"},   {1505, "CMenuCheckButton"}};
    SPlaceLayer game = DialogOf("OptionsDlg", "CQuestOptionsDlg", controls);
    controls.emplace_back(1498, "CPuzzleButton");
    SPlaceLayer menu = DialogOf("OptionsWithCreditsDlg", "CQuestOptionsDlg", controls);
    if (bRoadLayout) {
        const std::vector<std::array<float, 5>> common = {{1502, 40, 30, 40, 40},   {1503, 40, 118, 320, 24},
                                                          {1504, 40, 188, 320, 24}, {1505, 40, 222, 40, 40}};
        std::vector<std::array<float, 5>> gamePlaces = common;
        gamePlaces.push_back({1500, 60, 270, 140, 48});
        gamePlaces.push_back({1501, 240, 270, 140, 48});
        std::vector<std::array<float, 5>> menuPlaces = common;
        menuPlaces.push_back({1500, 15, 270, 130, 48});
        menuPlaces.push_back({1501, 155, 270, 130, 48});
        menuPlaces.push_back({1498, 295, 270, 130, 48});
        game = RoadDialog(game, 440, 330, gamePlaces);
        menu = RoadDialog(menu, 440, 330, menuPlaces);
    }
    return {{"bg", {}}, game, menu};
}

// The trophy room's dialogs: the room's own over the whole screen (its bottom button leads back to the menu, its
// top panel holds the coins; the room lays both out), the purchase question and the too-few-coins message.
std::vector<SPlaceLayer> TrophyMenuLayers(bool bRoadLayout)
{
    const char* const kButton = "CMenuButton";
    const char* const kStatic = "CMenuStatic";
    SPlaceLayer room = DialogOf("TrophyRoomDlg", "CQuestTrophyRoomDlg", {{1001, kButton}, {2006, kButton},
                                                                         {2007, kStatic}},
                                1024.0f, 768.0f);
    SPlaceLayer buy = DialogOf("TrophyBuyDlg", "CMenuDialog", {{1001, kButton}, {2010, kButton}, {2011, kButton},
                                                               {2012, kStatic}});
    SPlaceLayer error = DialogOf("TrophyErrorDlg", "CMenuDialog", {{1001, kButton}, {2020, kButton}, {2012, kStatic}});
    if (bRoadLayout) {
        // The dialogs' first button leads nowhere a player goes: it keeps out of the way.
        room = Arranged(room, {{1001, 0, 0, 1, 1}, {2006, 412, 704, 200, 56}, {2007, 392, 0, 240, 64}});
        buy = RoadDialog(buy, 400, 200,
                         {{1001, 0, 0, 1, 1}, {2012, 20, 16, 360, 100}, {2010, 40, 136, 140, 48},
                          {2011, 220, 136, 140, 48}});
        error = RoadDialog(error, 400, 200, {{1001, 0, 0, 1, 1}, {2012, 20, 16, 360, 100}, {2020, 130, 136, 140, 48}});
    }
    return {room, buy, error};
}

// A sprite's scale (8.8 fixed point, of the frames' size over the drawn size) that draws its frames at the share of
// their size.
uint16_t SpriteScaleOf(float fShare)
{
    return static_cast<uint16_t>(std::lround(256.0f / fShare));
}

// Whether the menu centres the layer's dialog on the screen: the main menu's column and the chapter view's way back
// stand where the menu puts them, and a place's "bg" layer holds nothing.
bool IsCentredMenuDialog(const SPlaceLayer& layer)
{
    return layer.name != "MainMenuDlg" && layer.name != "backDlg" && layer.name != "bg";
}

// The centred dialogs of the layers and their controls made the share of their size, each from its dialog's corner.
void ShrinkCentredDialogs(std::vector<SPlaceLayer>& layers, float fScale)
{
    for (SPlaceLayer& layer : layers)
        if (IsCentredMenuDialog(layer))
            for (SPlaceObject& object : layer.objects) {
                object.x *= fScale;
                object.y *= fScale;
                object.width *= fScale;
                object.height *= fScale;
            }
}

// Gives the objects of the layers the pictures and captions the data names ("layer" for a root, "layer:id" for a
// control); the pictures join the sprites of "spr/mainmenu.spr". Those of centred dialogs are drawn at the share of
// their size given.
void Dress(std::vector<SPlaceLayer>& layers, const SMenuData& data, std::vector<SSprite>& sprites,
           float fCentredScale = 1.0f)
{
    for (SPlaceLayer& layer : layers)
        for (size_t i = 0; i < layer.objects.size(); ++i) {
            SPlaceObject& object = layer.objects[i];
            std::string key = layer.name;
            for (const auto& [name, nValue] : object.ints)
                if (name == "id")
                    key += ":" + std::to_string(nValue);
            if (i != 0 && key == layer.name)
                continue;
            if (const auto caption = data.captions.find(key); caption != data.captions.end())
                object.strings.emplace_back("text", caption->second);
            const auto it = data.pictures.find(key);
            if (it == data.pictures.end())
                continue;
            std::string sprite = key;
            std::replace(sprite.begin(), sprite.end(), ':', '_');
            object.sprFile = "spr/mainmenu.spr";
            object.sprite = sprite;
            sprites.push_back({sprite, it->second, SpriteScaleOf(IsCentredMenuDialog(layer) ? fCentredScale : 1.0f)});
        }
}

}  // namespace

std::vector<SPlaceLayer> MenuDialogLayers(bool bRoadLayout)
{
    std::vector<SPlaceLayer> layers = MenuDialogLayers();
    if (!bRoadLayout)
        return layers;
    for (SPlaceLayer& layer : layers) {
        for (const auto& [name, places] : RoadLayouts())
            if (layer.name == name)
                layer = Arranged(layer, places);
        for (const auto& [pName, size] : kRoadRoots)
            if (layer.name == pName) {
                layer.objects[0].width = size[0];
                layer.objects[0].height = size[1];
            }
        // The messages run over lines of their statics; the players' list shows (a list's class alone makes a
        // hidden child).
        for (SPlaceObject& object : layer.objects)
            for (const auto& [name, nValue] : object.ints) {
                if (name == "id" && (nValue == 1808 || nValue == 1012 || nValue == 2031 || nValue == 1402))
                    object.bools.emplace_back("wordwrap", true);
                if (name == "id" && nValue == 1105)
                    object.bools.emplace_back("visible", true);
                // The menu shows Exit only where it stacks it in its column, without touch input: a touch device
                // has no Exit, and the button would stand where the place puts it, over Play.
                if (layer.name == "MainMenuDlg" && name == "id" && nValue == 1003)
                    object.bools.emplace_back("visible", false);
            }
    }
    return layers;
}

std::vector<SPlaceLayer> MenuDialogLayers()
{
    const char* const kButton = "CMenuButton";
    const char* const kStatic = "CMenuStatic";
    const char* const kEdit = "CMenuEdit";
    const char* const kExtras = "CMenuExtrasButton";
    return {
        DialogOf("MainMenuDlg", "CMainMenuDialog",
                 {{1001, kButton}, {1002, kButton}, {1003, kButton}, {1004, kButton}, {1005, kButton},
                  {1006, kButton}, {1007, kButton}, {1008, kButton}, {1009, kStatic}}),
        DialogOf("backDlg", "CBackButtonDialog", {{1110, kButton}, {1112, kStatic}, {1113, kButton}}),
        DialogOf("ResetProfileDlg", "CMenuDialog", {{1300, kButton}, {1301, kButton}}),
        DialogOf("ProfilesDlg", "CMenuDialog",
                 {{1101, kButton}, {1102, kButton}, {1103, kButton}, {1104, kButton}, {1105, "CPlayersList"},
                  {1106, kStatic}}),
        // The name dialogs: the message on top, the name across the dialog below it, the buttons at the bottom.
        Arranged(DialogOf("ProfileNameDlg", "CMenuDialog",
                          {{1200, kButton}, {1201, kEdit}, {1202, kButton}, {1203, kStatic}}),
                 {{1203, 20, 16, 360, 40}, {1201, 20, 70, 360, 40}, {1200, 60, 140, 120, 44},
                  {1202, 220, 140, 120, 44}}),
        DialogOf("ProfileDeleteDlg", "CMenuDialog", {{1400, kButton}, {1401, kButton}, {1402, kStatic}}),
        DialogOf("GameModeDlg", "CQuestGameModeDlg",
                 {{1506, kButton}, {1507, kButton}, {1508, "CMenuRadioButton"}, {1509, "CMenuRadioButton"},
                  {1510, kStatic}, {1511, kStatic}, {1512, kStatic}, {1513, kStatic}, {1514, kStatic},
                  {1515, kStatic}, {1516, kStatic}}),
        Arranged(DialogOf("FirstProfileDlg", "CMenuDialog", {{1700, kButton}, {1701, kEdit}, {1702, kStatic}}),
                 {{1702, 20, 16, 360, 40}, {1701, 20, 70, 360, 40}, {1700, 140, 140, 120, 44}}),
        DialogOf("ProfileCorrupted", "CMenuDialog", {{1710, kButton}}),
        DialogOf("ExtrasDlg", "CQuestExtrasDlg",
                 {{1801, kButton}, {1802, kExtras}, {1803, kExtras}, {1804, kExtras}, {1805, kExtras}, {1806, kExtras}}),
        DialogOf("ExtrasViewDlg", "CQuestExtrasViewDlg",
                 {{1901, kButton}, {1902, kButton}, {1903, kButton}, {1904, kButton}, {1905, "CMenuExtrasStatic"}}),
        // The locked chapter view's message is a static the message is written into.
        DialogOf("ExtrasClosedDlg", "CMenuDialog", {{1807, kButton}, {1808, kStatic}}),
        // The music player's rows: a track's name, its play button and its now-playing mark.
        Arranged(DialogOf("MusicPlayerDlg", "CQuestMusicPlayerDlg",
                          {{3001, kButton}, {3100, kStatic}, {3101, kStatic}, {3102, kStatic}, {3103, kStatic},
                           {3200, kButton}, {3201, kButton}, {3202, kButton}, {3203, kButton}, {3300, kButton},
                           {3301, kButton}, {3302, kButton}, {3303, kButton}}),
                 {{3001, 140, 150, 120, 40}, {3100, 40, 10, 220, 30}, {3200, 280, 10, 40, 30},
                  {3300, 280, 10, 40, 30}}),
        DialogOf("NameErrorDlg", "CMenuDialog", {{2120, kButton}, {2121, kStatic}}),
        DialogOf("InstallResultDlg", "CMenuDialog", {{2030, kButton}, {2031, kStatic}}),
        DialogOf("ExitDlg", "CMenuDialog", {{1010, kButton}, {1011, kButton}, {1012, kStatic}}),
    };
}

void WriteMenuData(const std::string& root, const SMenuData& data)
{
    const std::string folder = root + "/" + data.folder;
    const auto write = [&](const std::string& path, const std::string& bytes) {
        if (data.omit.count(path) == 0)
            WriteContentFile(folder, path, bytes);
    };

    // The road's pictures: each object named by the data shows its sprite of the menu's sprite file. A small
    // screen's places and sprites (the suffix names its device) have their centred dialogs shrunk by its scale.
    std::vector<SPlaceLayer> trophyMenu = TrophyMenuLayers(data.bRoadLayout);
    const auto writeDialogs = [&](const std::string& suffix, float fScale) {
        std::vector<SPlaceLayer> dialogs = MenuDialogLayers(data.bRoadLayout);
        ShrinkCentredDialogs(dialogs, fScale);
        std::vector<SSprite> menuSprites = {{"players-selection", {SImage(200, 30, 0xFF806040u)}}};
        Dress(dialogs, data, menuSprites, fScale);
        write("place/mainmenu" + suffix + ".place", PlaceFileBytes(dialogs));
        trophyMenu = TrophyMenuLayers(data.bRoadLayout);
        Dress(trophyMenu, data, menuSprites);
        // The road's options replace the chapter's bare ones, the chapter's own dialog with them.
        if (data.bRoadLayout) {
            std::vector<SPlaceLayer> options = OptionsLayers(true);
            ShrinkCentredDialogs(options, fScale);
            Dress(options, data, menuSprites, fScale);
            write("place/options" + suffix + ".place", PlaceFileBytes(options));
        }
        write("spr/mainmenu" + suffix + ".spr", SpriteFileBytes(menuSprites, data.pictures.empty() ? 256 : 1024));
        std::vector<SImage> icons =
            data.extrasIcons.empty() ? std::vector<SImage>(10, SImage(32, 32)) : data.extrasIcons;
        write("spr/extras_common" + suffix + ".spr", SpriteFileBytes({{"icons", icons, SpriteScaleOf(fScale)}}, 512));
    };
    for (const auto& [device, fScale] : data.deviceScales)
        writeDialogs("@" + device, fScale);
    writeDialogs("", 1.0f);
    // The menu's music, fonts and texts join the chapter's sound parts and locale.
    if (data.omit.count("xml/sound.xml") == 0) {
        write("ogg/mainmenu/music.wav", MusicWav());
        // The chain's break and a grave's opening have sounds of their own.
        std::string part = "<part name=\"mainmenu\"><music id=\"music\" file=\"mainmenu/music.wav\"/>";
        for (const std::string& effect : MenuSceneEffects()) {
            write("ogg/mainmenu/" + effect + ".wav", MusicWav());
            part += "<sample id=\"" + effect + "\" file=\"mainmenu/" + effect + ".wav\"/>";
        }
        // The music player's tracks and the purchase's sound.
        for (int32_t n = 1; n <= kMenuTrackCount; ++n) {
            const std::string track = "track" + std::to_string(n);
            write("ogg/mainmenu/" + track + ".wav", MusicWav());
            part += "<music id=\"" + track + "\" file=\"mainmenu/" + track + ".wav\"/>";
        }
        write("ogg/mainmenu/trophy_buy.wav", MusicWav());
        part += "<sample id=\"trophy_buy\" file=\"mainmenu/trophy_buy.wav\"/>";
        InsertBefore(folder + "xml/sound.xml", "</parts>", part + "</part>");
        // A medal popping into the trophy room sounds from the application's own part, which may hold it already.
        write("ogg/common/achievements_sound.wav", MusicWav());
        std::ifstream sounds(folder + "xml/sound.xml", std::ios::binary);
        const std::string soundsText((std::istreambuf_iterator<char>(sounds)), std::istreambuf_iterator<char>());
        sounds.close();
        if (soundsText.find("<sample id=\"achievements_sound\"") == std::string::npos)
            InsertBefore(folder + "xml/sound.xml", "<sample id=\"button1\"",
                         "<sample id=\"achievements_sound\" file=\"common/achievements_sound.wav\"/>");
    }
    if (data.omit.count("xml/Locale.xml") == 0) {
        std::string strings;
        for (const auto& [id, text] : MenuStrings())
            strings += "<string id=\"" + id + "\">" + text + "</string>";
        InsertBefore(folder + "xml/Locale.xml", "</strings>", strings);
    }
    if (data.omit.count("xml/Locale.xml") == 0 && data.bFontRecords) {
        std::string fonts;
        for (const std::string& font : MenuFonts())
            fonts += "<font id=\"" + font + "\" ascent=\"1\" height=\"2\" sprite=\"s\"><char symbol=\"A\"/></font>";
        InsertBefore(folder + "xml/Locale.xml", "</fonts>", fonts);
    }
    // The menu scene: its backdrop with the logo's centre, the secret world's spot and the camera it is seen by;
    // the seven graves with their hint areas and their opening scenes, the chain before the bonus chapter with its
    // break, the chapter view's layers and the grave hint's balloon.
    std::string scene = PlaceFileBytes(SelectorLayers(data), SelectorScenes());
    if (HasChapterBoard(data)) {
        scene = EditPlaceBytes(scene, [&data](PlaceSDK::CPlaceFile& place) {
            KeyChapterZoom(place, data.chapterView, kZoomLength);
        });
        write(kChapterViewSprites, ChapterViewSprites(data.chapterView));
    }
    write("place/selector.place", scene);
    // Read by every menu, with achievements or without; only their dialogs need its layers.
    if (!std::filesystem::exists(folder + "place/achievments.place"))
        write("place/achievments.place", PlaceFileBytes({}));
    write("glim/selector-objects.glim", Text(CGlimBuilder::Build(SGlimFile())));

    // The button column's distance from the left edge, unless the settings already hold it.
    if (data.omit.count("xml/game.xml") == 0) {
        std::ifstream settings(folder + "xml/game.xml", std::ios::binary);
        std::stringstream text;
        text << settings.rdbuf();
        if (text.str().find("selector_button_distance_from_left_percent") == std::string::npos)
            InsertBefore(folder + "xml/game.xml", "/>", " selector_button_distance_from_left_percent=\"10\"");
    }

    // The scene's graves, chain, chapter view pictures and marks, and the grave hint's balloon.
    write(kSceneSprites,
          SpriteFileBytes({{"complete", {SImage(32, 32)}},
                           {"grave", {SImage(100, 140, 0xFF505050u)}},
                           {"chain", {SImage(160, 40, 0xFF707070u)}},
                           {"shine", {SImage(128, 128, 0x80FFFFFFu)}},
                           {"chapter_picture", {SImage(200, 150, 0xFF604020u)}},
                           {"grave_hint", std::vector<SImage>(kMenuGraveCount, SImage(240, 120, 0xE0203040u))}}));
    // The balloon pieces and the chapter view's mark.
    std::vector<SSprite> selector = {{"complete", {SImage(32, 32)}}};
    if (!data.backdrop.pixels.empty())
        selector.push_back({"backdrop", {data.backdrop}});
    for (const SSprite& sprite : GamePartCommonSprites())
        if (sprite.name.rfind("tip_", 0) == 0)
            selector.push_back(sprite);
    write("spr/selector.spr", SpriteFileBytes(selector));
    write("spr/extras.spr", SpriteFileBytes({{"wallpaper", {SImage(64, 48, 0xFF405080u)}},
                                             {"wallpapers", {SImage(64, 48, 0xFF405080u), SImage(64, 36, 0xFF508040u),
                                                             SImage(64, 40, 0xFF804050u)}},
                                             {"screensavers", {SImage(64, 48, 0xFF203060u), SImage(64, 48, 0xFF306020u)}}}));
    // Each wallpaper in the three aspect ratios, and the logo laid over it in the same three.
    std::vector<SImage> logos;
    for (const auto& [nWidth, nHeight] : kWallpaperSizes)
        logos.emplace_back(nWidth, nHeight, 0x80FFFFFFu);
    write("spr/wallpaper_logo.spr", SpriteFileBytes({{"logo", logos}}));
    for (int32_t n = 1; n <= 3; ++n) {
        std::vector<SImage> frames;
        for (const auto& [nWidth, nHeight] : kWallpaperSizes)
            frames.emplace_back(nWidth, nHeight, 0xFF000000u | (0x302010u * static_cast<uint32_t>(n)));
        write("spr/wallpaper" + std::to_string(n) + ".spr", SpriteFileBytes({{"wallpaper" + std::to_string(n), frames}}));
    }

    WriteTrophyRoom(write);
    write("place/trophymenu.place", PlaceFileBytes(trophyMenu));
    // The settings the room's balloon and the music player's rows read, unless the settings already hold them.
    if (data.omit.count("xml/game.xml") == 0) {
        std::ifstream settings(folder + "xml/game.xml", std::ios::binary);
        std::stringstream text;
        text << settings.rdbuf();
        const std::pair<const char*, const char*> keys[] = {{"trophyroom_min_baloon_width", "200"},
                                                            {"music_player_song_step", "40"},
                                                            {"music_player_name_left_margin", "10"}};
        for (const auto& [pKey, pValue] : keys)
            if (text.str().find(pKey) == std::string::npos)
                InsertBefore(folder + "xml/game.xml", "/>", std::string(" ") + pKey + "=\"" + pValue + "\"");
    }
}

}  // namespace Content
