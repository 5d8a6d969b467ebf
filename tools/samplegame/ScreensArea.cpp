// The screens around the chapters: the credits, the first chapter's intro and the closing intro, the three videos
// with their subtitles and the logo over the first, the screensaver's backgrounds, and their music.

#include "tools/samplegame/Pictures.h"
#include "tools/samplegame/SampleGame.h"

#include "tools/content/IvfWriter.h"
#include "tools/content/StartupContent.h"
#include "tools/content/WavWriter.h"

#include <cmath>
#include <cstdint>

namespace SampleGame {

namespace {

using Content::SImage;

// Scenes run at five units of length a second.
constexpr double kSceneRate = 5.0;
// The banks whose music the screens play: the credits, the intro's own, its first chapter's and the closing intro's
// ("intro10"), the videos'.
const char* const kScreenBanks[] = {"credits", "intro", "intro1", "intro2", "outro", "intro10"};
// The screensaver's backgrounds: "place/screensaver/background1.place" and on.
constexpr int32_t kScreensaverBackgrounds = 3;

// A slow swell of a fifth: the screens' music.
std::string Swell(float fRoot) {
    const uint32_t nRate = 22050;
    const float kSeconds = 8.0f;
    std::vector<int16_t> samples(static_cast<size_t>(nRate * kSeconds));
    for (size_t i = 0; i < samples.size(); ++i) {
        const float t = static_cast<float>(i) / nRate;
        const float fEnvelope = std::sin(3.1415927f * t / kSeconds);
        const float v = std::sin(6.2831853f * fRoot * t) + 0.6f * std::sin(6.2831853f * fRoot * 1.5f * t);
        samples[i] = static_cast<int16_t>(5000.0f * fEnvelope * v);
    }
    return Content::WriteWav(Content::PcmWav(1, 16, nRate, Content::Pcm16(samples))).Str();
}

// A picture of a step of the intro: a dusk sky over a sea whose waves move with the phase.
SImage IntroPicture(uint32_t sky, uint32_t sea, float phase) {
    SImage image(1024, 768);
    FillGradient(image, sky, sea);
    FillCircle(image, 300.0f + 300.0f * phase, 200.0f, 60.0f, Rgba(250, 236, 200, 220));
    FillWave(image, 560.0f, 14.0f, 240.0f, phase, Rgba(12, 40, 70, 230));
    return image;
}

// The first chapter's loading picture: the quay at dusk under its lamps, the middle left clear for the chapter's
// title the loading screen writes there, and the trough the progress bar fills.
SImage ChapterLoadingPicture() {
    SImage image(1024, 768);
    FillGradient(image, Rgba(30, 26, 56), Rgba(14, 60, 84));
    FillCircle(image, 820.0f, 150.0f, 48.0f, Rgba(250, 236, 200, 200));
    FillRect(image, 0, 560, 1024, 60, Rgba(60, 50, 44));
    for (int32_t x = 120; x < 1024; x += 260) {
        FillRect(image, x, 470, 8, 90, Rgba(40, 34, 30));
        FillCircle(image, static_cast<float>(x) + 4.0f, 466.0f, 10.0f, Rgba(250, 220, 140, 230));
    }
    FillWave(image, 620.0f, 10.0f, 220.0f, 0.4f, Rgba(12, 40, 70, 230));
    FillRect(image, 206, 674, 612, 36, Rgba(0, 0, 0, 150));
    FillRect(image, 210, 678, 604, 28, Rgba(40, 44, 60, 255));
    return image;
}

// A step of an intro: its place and sprite name, its picture and its caption.
struct SIntroStep {
    const char* pName;
    SImage picture;
    const char* pCaption;
};

// An intro's steps of three seconds each, every one a place whose camera shows the layer with its picture, and the
// element of "xml/intro.xml" that lists them ("subscenes%d" with N, the chapter value plus one).
std::string WriteIntroSteps(const std::string& data, int32_t nChapter, const std::vector<SIntroStep>& steps) {
    const std::string chapter = "chapter" + std::to_string(nChapter);
    std::string xml = "<subscenes" + std::to_string(nChapter) + ">";
    for (const SIntroStep& step : steps) {
        const std::string spr = "spr/" + chapter + "/" + step.pName + ".spr";
        Content::WriteContentFile(data, spr, Content::SpriteFileBytes({{"picture", {step.picture}}}, 1024));
        Content::SPlaceObject camera{"Camera.", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""};
        camera.camera = true;
        camera.cameraLayers = {"bg"};
        Content::WriteContentFile(
            data, "place/" + chapter + "/" + step.pName + ".place",
            Content::PlaceFileBytes({{"bg",
                                      {{"workspace", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""},
                                       {"picture", 0.0f, 0.0f, 1024.0f, 768.0f, spr, "picture"}}},
                                     {"camera", {camera}}},
                                    {{step.pName, 3.0 * kSceneRate}}));
        xml += std::string("<subscene placefile=\"") + step.pName + "\" subscenename=\"" + step.pName +
               "\" sample_name=\"\" music_off=\"0\" CrossFadeTime=\"1.0\" text1_id=\"" + step.pCaption +
               "\" text1_start_time=\"0.3\" text1_end_time=\"2.8\"/>";
    }
    return xml + "</subscenes" + std::to_string(nChapter) + ">";
}

// A background of the screensaver: the sea at another hour under its own sky, with the lighthouse's beam.
SImage ScreensaverPicture(int32_t nIndex) {
    static const uint32_t kSkies[kScreensaverBackgrounds][2] = {{Rgba(12, 16, 44), Rgba(10, 50, 80)},
                                                                 {Rgba(70, 40, 60), Rgba(30, 60, 90)},
                                                                 {Rgba(110, 150, 190), Rgba(30, 90, 120)}};
    SImage image(1024, 768);
    FillGradient(image, kSkies[nIndex][0], kSkies[nIndex][1]);
    FillPolygon(image, {{700.0f, 560.0f}, {730.0f, 300.0f}, {770.0f, 300.0f}, {800.0f, 560.0f}}, Rgba(220, 214, 200));
    FillCircle(image, 750.0f, 290.0f, 26.0f, Rgba(250, 230, 150, 230));
    FillPolygon(image, {{750.0f, 290.0f}, {80.0f, 200.0f}, {80.0f, 330.0f}}, Rgba(250, 236, 180, 60));
    FillWave(image, 560.0f, 12.0f, 200.0f, 0.3f * static_cast<float>(nIndex), Rgba(12, 40, 70, 230));
    return image;
}

}  // namespace

std::string ScreenSoundParts() {
    std::string xml;
    for (const char* pBank : kScreenBanks)
        xml += std::string("<part name=\"") + pBank + "\">\n  <music id=\"music\" file=\"screens/" + pBank +
               ".wav\"/>\n</part>\n";
    return xml;
}

const std::vector<std::pair<std::string, std::string>>& ScreenStrings() {
    static const std::vector<std::pair<std::string, std::string>> strings = {
        {"SCROLLER_1", "Thank you for playing"},
        {"SCROLLER_2", "Made by the sample game"},
        {"SCROLLER_3", "Pictures drawn and sounds made by program"},
        {"INTRO_TEXT_1", "The tide came in without a sound."},
        {"INTRO_TEXT_2", "By morning the quay was gone."},
        {"INTRO_TEXT_3", "The light turned once more over the water."},
        {"INTRO_TEXT_4", "And the tide went out as quietly as it came."},
        {"SUBTITLE_1", "Long ago, by the grey sea"}};
    return strings;
}

void WriteScreens(const std::string& data) {
    float fRoot = 196.0f;
    for (const char* pBank : kScreenBanks) {
        Content::WriteContentFile(data, std::string("ogg/screens/") + pBank + ".wav", Swell(fRoot));
        fRoot *= 1.12f;
    }

    // The credits: three texts, a gap and the picture "logo" in the menu's form.
    SImage logo(256, 96, 0);
    FillHorizontalGradient(logo, 0, 0, 256, 96, Rgba(150, 96, 30), Rgba(236, 196, 92));
    Content::WriteContentFile(data, "spr/scroller.spr", Content::SpriteFileBytes({{"logo", {logo}}}, 256));
    Content::WriteContentFile(
        data, "xml/scroller.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scroller><items>"
        "<item type=\"text\" font=\"0\" text_id=\"1\"/><item type=\"space\" height=\"60\"/>"
        "<item type=\"text_or_pic\" font=\"2\" text_id=\"2\" spr=\"logo\" file=\"logo.png\" fps=\"10\"/>"
        "<item type=\"space_text_or_pic\" height_pic=\"80\" height_text=\"40\"/>"
        "<item type=\"text\" font=\"1\" text_id=\"3\"/></items></scroller>\n");

    // The first chapter's intro (chapter value 0, the start switch "move_to_intro") and the closing intro the game
    // shows after its last chapter and from the menu's bonus (chapter value 9): two steps each.
    const std::string intro =
        WriteIntroSteps(data, 1,
                        {{"intro_tide", IntroPicture(Rgba(18, 24, 58), Rgba(12, 74, 96), 0.1f), "INTRO_TEXT_1"},
                         {"intro_quay", IntroPicture(Rgba(40, 30, 60), Rgba(20, 50, 70), 0.6f), "INTRO_TEXT_2"}});
    const std::string closing =
        WriteIntroSteps(data, 10,
                        {{"closing_dawn", IntroPicture(Rgba(120, 90, 110), Rgba(40, 90, 120), 0.3f), "INTRO_TEXT_3"},
                         {"closing_calm", IntroPicture(Rgba(170, 190, 210), Rgba(50, 110, 140), 0.9f), "INTRO_TEXT_4"}});
    Content::WriteContentFile(data, "xml/intro.xml",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<intro><params scaleamount=\"1.0\"/>" +
                                  intro + closing + "</intro>\n");

    // The first chapter's loading screen, shown while its intro and the chapter load: its own picture with the
    // common bar over the trough.
    Content::WriteContentFile(data, "spr/chapter1/loading.spr",
                              Content::SpriteFileBytes({{"loading_picture", {ChapterLoadingPicture()}}}, 1024));
    Content::WriteContentFile(
        data, "place/chapter1/loading.place",
        Content::PlaceFileBytes({{"bg",
                                  {{"workspace", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""},
                                   {"backdrop", 0.0f, 0.0f, 1024.0f, 768.0f, "spr/chapter1/loading.spr",
                                    "loading_picture"},
                                   {"fill", 212.0f, 680.0f, 600.0f, 24.0f, "spr/common.spr", "loading_bar"}}}}));

    // The videos: three seconds of a moving pattern each, a subtitle and the logo over the first. The subtitle fades
    // in to full white and out again (without its effects the screen shows it at half strength).
    const std::string clip = Content::WriteIvf(Content::EncodeClip(320, 180, 75)).Str();
    for (const char* pVideo : {"intro", "intro2", "outro"})
        Content::WriteContentFile(data, std::string("video/") + pVideo + ".ivf", clip);
    Content::WriteContentFile(
        data, "xml/video.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<videos><intro>"
        "<text text_id=\"SUBTITLE_1\" start_time=\"0.3\" end_time=\"2.4\" font=\"subtitles\" align=\"bottom\" "
        "zoom_in=\"0\" zoom_out=\"0\" fade_in=\"1\" fade_in_from=\"0\" fade_in_to=\"1\" fade_in_time=\"0.4\" "
        "fade_out=\"1\" fade_out_from=\"1\" fade_out_to=\"0\" fade_out_time=\"0.4\"/></intro></videos>\n");
    // The logo is laid out on the design's 1024 x 768, which the screen fits to the picture.
    Content::WriteContentFile(data, "place/intro_logo.place",
                              Content::PlaceFileBytes({{"logo", {{"mark", 40.0f, 40.0f, 256.0f, 96.0f, "spr/scroller.spr",
                                                                  "logo"}}}}));

    // The screensaver's backgrounds: each its picture over the workspace the screen covers, and its scene "main".
    for (int32_t i = 0; i < kScreensaverBackgrounds; ++i) {
        const std::string name = "background" + std::to_string(i + 1);
        const std::string spr = "spr/screensaver/" + name + ".spr";
        Content::WriteContentFile(data, spr, Content::SpriteFileBytes({{"picture", {ScreensaverPicture(i)}}}, 1024));
        Content::WriteContentFile(data, "place/screensaver/" + name + ".place",
                                  Content::PlaceFileBytes({{"bg",
                                                            {{"workspace", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""},
                                                             {"picture", 0.0f, 0.0f, 1024.0f, 768.0f, spr, "picture"}}}},
                                                          {{"main", 8.0 * kSceneRate}}));
    }
}

}  // namespace SampleGame
