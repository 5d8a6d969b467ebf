// The start-up content of the sample: what the application reads before its first screen, and the splash pictures
// that screen shows.

#include "tools/samplegame/Pictures.h"
#include "tools/samplegame/SampleFonts.h"
#include "tools/samplegame/SampleGame.h"

#include "tools/content/ChapterContent.h"
#include "tools/content/MiniGameContent.h"
#include "tools/content/StartupContent.h"
#include "tools/content/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <stdexcept>

namespace SampleGame {

namespace {

using Content::SImage;
using Content::SSprite;

constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;
const char* const kTitle = "Gloam Tides";
const char* const kSubtitle = "The Hollowed Ashwaker";

constexpr uint32_t kDusk = Rgba(18, 24, 58);
constexpr uint32_t kSea = Rgba(12, 74, 96);

// The labels of the pictures, drawn with glyphs of the same face as the game's fonts.
struct SLabelFonts {
    CSampleFont large{"label_large", 40.0f};
    CSampleFont small{"label_small", 16.0f};
    CSampleFont tiny{"label_tiny", 7.0f};
};

// The game's fonts: one sprite of "spr/fonts.spr" per size, shared by the fonts of that size.
struct SGameFont {
    const char* pId;
    float fSize;
};
// The start-up fonts, then those of a chapter.
const SGameFont kStartupFonts[] = {
    {"loading_chapter", 20.0f}, {"titles_thank_you", 28.0f}, {"titles_incumbency", 16.0f}, {"titles_names", 20.0f},
    {"debug", 16.0f},           {"fraction", 16.0f},         {"HO_white", 20.0f},          {"HO_yellow", 20.0f},
    {"main_menu", 20.0f},       {"dialog", 16.0f},           {"book", 16.0f},              {"numbers", 16.0f},
    {"book_evidence", 16.0f},   {"skip", 20.0f},             {"click", 16.0f},             {"13_item", 16.0f},
    {"sg_text", 16.0f},         {"main_intro_text", 20.0f},  {"titles_skip", 20.0f},       {"subtitles", 20.0f},
    {"main_intro", 28.0f},      {"medium", 20.0f},           {"small-white", 16.0f},       {"small-green", 16.0f},
    {"medium-green", 20.0f},
    // The main menu's.
    {"game_mode", 24.0f},       {"game_mode_body", 16.0f},   {"hello", 20.0f},             {"change_player", 16.0f},
    {"enter_name", 16.0f},      {"player_name", 20.0f},      {"person_large_yellow", 20.0f},
    {"person_small_yellow", 16.0f}, {"person_small_white", 16.0f},
    // The mini-games' completion text.
    {"minigame_complete", 28.0f}};

// Touch input builds only the fonts of its device (the device "ipad" those that name none): each device has the
// game's fonts under its name, the smallest screen's at half the size, as its screen is half as wide.
struct SFontDevice {
    const char* pName;
    float fScale;
};
const SFontDevice kFontDevices[] = {{"", 1.0f}, {"3g", kSmallestScreenScale}, {"4", 1.0f}, {"ipad3", 1.0f}};

int32_t FontSize(const SGameFont& font, const SFontDevice& device) {
    return static_cast<int32_t>(std::lround(font.fSize * device.fScale));
}

// Dusk over the tide: a gradient sky, a moon and three bands of waves.
SImage Seascape(float phase) {
    SImage image(kScreenWidth, kScreenHeight);
    FillGradient(image, kDusk, kSea);
    FillCircle(image, 780.0f, 170.0f, 70.0f, Rgba(250, 236, 200, 230));
    FillCircle(image, 780.0f, 170.0f, 96.0f, Rgba(250, 236, 200, 60), 26.0f);
    FillWave(image, 520.0f, 14.0f, 260.0f, phase, Rgba(20, 60, 90, 220));
    FillWave(image, 580.0f, 12.0f, 200.0f, phase + 0.3f, Rgba(14, 46, 72, 230));
    FillWave(image, 650.0f, 10.0f, 150.0f, phase + 0.6f, Rgba(8, 30, 50, 240));
    return image;
}

SImage LoadingBackdrop(const SLabelFonts& fonts) {
    SImage image = Seascape(0.0f);
    fonts.large.DrawCentred(image, kScreenWidth / 2, 250, kTitle, kPale);
    fonts.small.DrawCentred(image, kScreenWidth / 2, 310, kSubtitle, kGold);
    // The trough the progress bar fills.
    FillRect(image, 206, 674, 612, 36, Rgba(0, 0, 0, 150));
    FillRect(image, 210, 678, 604, 28, Rgba(40, 44, 60, 255));
    return image;
}

SImage LoadingBar() {
    SImage image(600, 24, 0);
    FillHorizontalGradient(image, 0, 0, 600, 24, Rgba(150, 96, 30), kGold);
    FillRect(image, 0, 0, 600, 6, Rgba(255, 255, 255, 70));
    return image;
}

SImage SplashPicture(const SLabelFonts& fonts, const std::string& line1, const std::string& line2, float phase) {
    SImage image = Seascape(phase);
    fonts.large.DrawCentred(image, kScreenWidth / 2, 280, line1, kPale);
    fonts.small.DrawCentred(image, kScreenWidth / 2, 350, line2, kGold);
    return image;
}

// A cursor of 32 x 32: the arrow is a pointer whose tip is its hot spot; the others are rings around their hot
// spot with a letter naming them, and the edge cursors carry an arrow pointing their way.
SImage Cursor(const SLabelFonts& fonts, const std::string& name) {
    SImage image(32, 32, 0);
    const std::string kind = name.substr(std::string("system_cursor_").size());
    if (kind == "arrow") {
        const std::vector<std::pair<float, float>> arrow = {{6, 1}, {6, 25}, {12, 19}, {17, 29}, {21, 27}, {16, 18},
                                                            {24, 18}};
        FillPolygon(image, arrow, Rgba(20, 20, 28));
        std::vector<std::pair<float, float>> inner;
        for (auto [x, y] : arrow)
            inner.push_back({x + (x < 14 ? 1.5f : -1.5f), y + (y < 10 ? 3.0f : -1.5f)});
        FillPolygon(image, inner, kPale);
        return image;
    }
    FillCircle(image, 16.0f, 16.0f, 13.0f, Rgba(20, 20, 28, 200));
    FillCircle(image, 16.0f, 16.0f, 13.0f, kGold, 2.0f);
    std::string letter(1, static_cast<char>(kind[0] - 'a' + 'A'));
    if (kind.find('_') != std::string::npos)
        letter += static_cast<char>(kind[kind.find('_') + 1] - 'a' + 'A');
    fonts.tiny.DrawCentred(image, 16, 11, letter, kPale);
    return image;
}

}  // namespace

// A short tone falling off quickly: the sound of a button.
std::string Click(float frequency) {
    const uint32_t nRate = 22050;
    std::vector<int16_t> samples(nRate / 10);
    for (size_t i = 0; i < samples.size(); ++i) {
        const float t = static_cast<float>(i) / nRate;
        samples[i] = static_cast<int16_t>(12000.0f * std::exp(-t * 40.0f) * std::sin(6.2831853f * frequency * t));
    }
    return Content::WriteWav(Content::PcmWav(1, 16, nRate, Content::Pcm16(samples))).Str();
}

namespace {

// An achievement's title: its kind (by the hundreds of its id) and its step.
std::string AchievementTitle(int32_t nId) {
    const char* const kKinds[] = {"Quick Eye", "Long Streak", "Puzzle Solver", "Sharp Eye",
                                  "Collector", "Chapter Done", "Whole Tale"};
    const int32_t nKind = nId / 100 - 1;
    const std::string kind = nKind >= 0 && nKind < 7 ? kKinds[nKind] : "Achievement";
    return kind + " " + std::to_string(nId % 100);
}

void WriteLocale(const std::string& data, const std::map<int32_t, CSampleFont>& sizes) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<locales>\n<locale lang=\"EN\">\n<strings>\n"
                      "<string id=\"WINDOW_TITLE\">Gloam Tides: The Hollowed Ashwaker</string>\n";
    // The texts of the chapter's dialogs and balloons.
    for (const auto& [id, text] : Content::ChapterStrings())
        xml += "<string id=\"" + id + "\">" + text + "</string>\n";
    for (const auto& [id, text] : ChapterRoadStrings())
        xml += "<string id=\"" + id + "\">" + text + "</string>\n";
    for (const auto& [id, text] : StoryChapterStrings())
        xml += "<string id=\"" + id + "\">" + text + "</string>\n";
    for (const auto& [id, text] : ScreenStrings())
        xml += "<string id=\"" + id + "\">" + text + "</string>\n";
    for (const auto& [id, text] : Content::MiniGameStrings())
        xml += "<string id=\"" + id + "\">" + text + "</string>\n";
    // The achievements a chapter awards (the first puzzle won, quick finds, a chapter's end): the notice's header and
    // each one's title, its text once earned (with the player's name) and before, and its platform id.
    xml += "<string id=\"ACHIEVEMENT_EARNED\">Achievement earned</string>\n";
    for (int32_t nId : Content::AchievementIds()) {
        const std::string id = "ACHIEV_" + std::to_string(nId);
        xml += "<string id=\"" + id + "_TITLE\">" + AchievementTitle(nId) + "</string>\n<string id=\"" + id +
               "_DESC\">Earned by %s</string>\n<string id=\"" + id + "_TASK\">Not earned yet</string>\n<string id=\"" +
               id + "_ID\">" + std::to_string(nId) + "</string>\n";
    }
    xml += "</strings>\n<fonts>\n";
    for (const SFontDevice& device : kFontDevices)
        for (const SGameFont& font : kStartupFonts)
            xml += sizes.at(FontSize(font, device)).LocaleRecord(font.pId, device.pName);
    xml += "</fonts>\n</locale>\n</locales>\n";
    Content::WriteContentFile(data, "xml/Locale.xml", xml);
}

void WriteSounds(const std::string& data) {
    Content::WriteContentFile(data, "xml/sound.xml",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sounds>\n<parts>\n"
                              "<part name=\"common\">\n"
                              "  <sample id=\"button1\" file=\"common/button1.wav\"/>\n"
                              "  <sample id=\"button2\" file=\"common/button2.wav\"/>\n"
                              "  <sample id=\"achievements_sound\" file=\"common/achievements_sound.wav\"/>\n"
                              "</part>\n" +
                                  GameMusicPart() + ScreenSoundParts() + MiniGameSoundPart() +
                                  GridMiniGameSoundParts() +
                                  OutlineMiniGameSoundParts() +
                                  WigsSoundPart() +
                                  RotatingMiniGameSoundParts() +
                                  BrewAndPaintSoundParts() +
                                  CreatureMiniGameSoundParts() +
                                  MiniGamesGearsSoundPart() +
                                  SequenceMiniGameSoundParts() +
                                  ChapterSoundParts() + StoryChapterSoundParts() + "</parts>\n</sounds>\n");
    Content::WriteContentFile(data, "ogg/common/button1.wav", Click(880.0f));
    Content::WriteContentFile(data, "ogg/common/button2.wav", Click(660.0f));
    // A medal popping into the trophy room of the menu or of a chapter.
    Content::WriteContentFile(data, "ogg/common/achievements_sound.wav", Click(990.0f));
}

// One attribute per setting of the first child of the root; the text decides the type ("." float, "," colour, "0x"
// unsigned, else integer). The screens of the start of the road read these.
void WriteGameSettings(const std::string& data) {
    const std::pair<const char*, const char*> settings[] = {
        {"main_intro_skip_wait_time", "2.0"},
        {"intro_skip_wait_time", "1.5"},
        {"DIALOG_BELOW_BLACK_ALPHA", "0.6"},
        // The menu's column of buttons near the screen's left edge, clear of the dialogs in the middle of the screen.
        {"selector_button_distance_from_left_percent", "2.0"},
        {"trophyroom_min_baloon_width", "200"},
        // How much larger a hint drawn on the back button is.
        {"back_button_hint_scale", "1.0"},
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<game>\n<settings";
    for (const auto& [name, value] : settings)
        xml += std::string("\n  ") + name + "=\"" + value + "\"";
    for (const auto& [name, value] : Content::ChapterSettings()) {
        // The inventory's row starts far enough from the left for the pause button, which stands 144 pixels left
        // of the first cell.
        std::string given = name == "inventory_one_decor_width" ? std::string("160") : value;
        if (name == "coin_board_down_shift")
            given = std::to_string(kCoinPlateShown);
        xml += "\n  " + name + "=\"" + given + "\"";
    }
    // A closed mini-game is gone as its fade out of a second ends, so that the player's next click reaches the
    // location behind it: the end's wait is the fade's length. A won game's "complete" text stays a second at its
    // full strength, long enough to be read, before it fades.
    const std::pair<const char*, const char*> miniGameTimes[] = {{"minigame_wait_after_win", "1"},
                                                                 {"minigame_fade_time", "1.0"},
                                                                 {"minigame_complete_text_fadeout_delay", "1.0"}};
    for (const auto& [name, value] : Content::MiniGameSettings()) {
        std::string given = value;
        for (const auto& [pName, pValue] : miniGameTimes)
            if (name == pName)
                given = pValue;
        xml += "\n  " + name + "=\"" + given + "\"";
    }
    xml += GridMiniGameSettings();
    for (const auto* pSettings : {&OutlineMiniGameSettings(), &RotatingMiniGameSettings(), &CreatureMiniGameSettings()})
        for (const auto& [name, value] : *pSettings)
            xml += "\n  " + name + "=\"" + value + "\"";
    xml += SequenceMiniGameSettings();
    xml += ChapterRoadSettings();
    Content::WriteContentFile(data, "xml/game.xml", xml + "/>\n</game>\n");
}

}  // namespace

void WriteStartup(const std::string& data, const std::string& work) {
    const SLabelFonts labels;
    // One face per size, shared by every font and device of that size.
    std::map<int32_t, CSampleFont> sizes;
    std::vector<SSprite> glyphs;
    for (const SFontDevice& device : kFontDevices)
        for (const SGameFont& font : kStartupFonts) {
            const int32_t nSize = FontSize(font, device);
            if (sizes.count(nSize) != 0)
                continue;
            const CSampleFont& face =
                sizes.emplace(nSize, CSampleFont("font_sans_" + std::to_string(nSize), static_cast<float>(nSize)))
                    .first->second;
            glyphs.push_back(face.GetGlyphSprite());
        }
    Content::WriteContentFile(data, "spr/fonts.spr", Content::SpriteFileBytes(glyphs, 512));
    WriteLocale(data, sizes);
    WriteSounds(data);
    WriteGameSettings(data);

    std::vector<SSprite> common;
    for (const std::string& cursor : Content::CursorSprites())
        common.push_back({cursor, {Cursor(labels, cursor)}});
    common.push_back({"loading_backdrop", {LoadingBackdrop(labels)}});
    common.push_back({"loading_bar", {LoadingBar()}});
    // The combine panel's "wrong" mark over both slots: a red cross.
    Content::SImage wrong(48, 48, 0x00000000u);
    FillPolygon(wrong, {{4.0f, 10.0f}, {10.0f, 4.0f}, {44.0f, 38.0f}, {38.0f, 44.0f}}, 0xD02020E0u);
    FillPolygon(wrong, {{38.0f, 4.0f}, {44.0f, 10.0f}, {10.0f, 44.0f}, {4.0f, 38.0f}}, 0xD02020E0u);
    common.push_back({"combine_wrong", {wrong}});
    // The brush a paint object draws with under the pointer: a soft round dab.
    Content::SImage brush(32, 32, 0x00000000u);
    FillCircle(brush, 16.0f, 16.0f, 14.0f, Rgba(240, 236, 220, 200));
    common.push_back({"brush", {brush}});
    for (const SSprite& sprite : Content::GamePartCommonSprites())
        common.push_back(sprite);
    Content::WriteContentFile(data, "spr/common.spr", Content::SpriteFileBytes(common, 1024));

    // The loading screen fits "workspace" to the window, shows the place and draws the bar "fill" over it as far as
    // loading has come.
    Content::WriteContentFile(
        data, "place/global_loading.place",
        Content::PlaceFileBytes({{"bg",
                                  {{"workspace", 0.0f, 0.0f, kScreenWidth, kScreenHeight, "", ""},
                                   {"backdrop", 0.0f, 0.0f, kScreenWidth, kScreenHeight, "spr/common.spr",
                                    "loading_backdrop"},
                                   {"fill", 212.0f, 680.0f, 600.0f, 24.0f, "spr/common.spr", "loading_bar"}}}}));

    Content::WriteContentFile(
        data, "spr/splash.spr",
        Content::SpriteFileBytes({{"splash",
                                   {SplashPicture(labels, "Quorvel Games", "presents", 0.2f),
                                    SplashPicture(labels, kTitle, kSubtitle, 0.5f)}}},
                                 1024));
    Content::WriteContentFile(work, "splash.png",
                              Content::PngBytes(SplashPicture(labels, "QVEngine", "a data-driven 2D engine", 0.8f)));
}

}  // namespace SampleGame
