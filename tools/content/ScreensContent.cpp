/*
 * Writes a small but complete set of content files for the screens around play: sounds, settings,
 * locale, sprites, places, intro steps and video clips. WriteScreensData does it in one pass,
 * sending each file through a local lambda that drops the paths named in the data's omit set and
 * hands the rest to WriteContentFile. The files refer to each other by name, so a sprite, font,
 * string or place renamed in one spot has to be renamed where the XML or the places mention it.
 * The same omit set also filters default settings, strings and fonts by their bare names.
 */
#include "tools/content/ScreensContent.h"

#include "tools/content/IvfWriter.h"
#include "tools/content/WavWriter.h"

#include <cmath>

namespace Content {

namespace {

// Scenes run at five units of length a second.
constexpr double kSceneRate = 5.0;

// The body is pasted in unescaped, so callers pass finished markup.
std::string ScreensXml(const std::string& body) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body + "\n"; }

// A dialog layer: its root of the class over the whole screen, then its buttons in a row at the top.
SPlaceLayer ScreenDialog(const char* pLayer, const char* pClass, const std::vector<int32_t>& ids) {
    // With no sprite named, PlaceFileBytes makes the root a plain rectangle; it goes into the
    // layer ahead of the buttons.
    SPlaceObject root{std::string(pLayer) + "_root", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""};
    root.strings = {{"class", pClass}};
    SPlaceLayer layer{pLayer, {root}};
    float x = 10.0f;
    for (int32_t nId : ids) {
        SPlaceObject button{"button" + std::to_string(nId), x, 10.0f, 120.0f, 40.0f, "spr/game.spr", "button"};
        button.strings = {{"class", "CPuzzleButton"}};
        button.ints = {{"id", nId}};
        AddShownButtonWords(button);
        layer.objects.push_back(button);
        // The step is the button's width of 120 plus a gap of 10: three ids give buttons at x 10,
        // 140 and 270.
        x += 130.0f;
    }
    return layer;
}

}  // namespace

const std::vector<std::string>& ScreenFonts() {
    static const std::vector<std::string> names = {"main_intro_text", "titles_skip", "main_intro", "subtitles",
                                                   "medium",          "small-white", "debug",      "small-green",
                                                   "medium-green"};
    return names;
}

void WriteScreensData(const std::string& root, const SScreensData& data) {
    // Paths are compared with omit as written here, without the folder: "spr/splash.spr" matches,
    // "data/spr/splash.spr" does not.
    const auto write = [&](const std::string& path, const std::string& bytes) {
        if (data.omit.count(path) == 0)
            WriteContentFile(root, data.folder + path, bytes);
    };
    const std::string n = std::to_string(data.nIntroChapter);

    // Every screen's bank plays its music "music"; the intro's chapter bank is named by the chapter (and 10 for
    // the closing intros).
    std::string parts = "<part name=\"common\"/>";
    // With the loop below this makes 13 banks: these four, then "intro1" and "intro3" to
    // "intro10". Adding "intro2" in the loop too would list that part twice.
    std::vector<std::string> banks = {"credits", "intro", "intro2", "outro"};
    // Chapter 2's intro bank is the "intro2" video's bank.
    for (int32_t i = 1; i <= 10; ++i)
        if (i != 2)
            banks.push_back("intro" + std::to_string(i));
    // A bank names each file once: every bank's music has a file of its own.
    const std::string music = MusicWav();
    for (const std::string& bank : banks) {
        parts += "<part name=\"" + bank + "\"><music id=\"music\" file=\"screens/" + bank + ".wav\"/></part>";
        // Omitting a bank's wav leaves out only the file; "xml/sound.xml" still lists the part and
        // its music.
        write("ogg/screens/" + bank + ".wav", music);
    }
    write("xml/sound.xml", ScreensXml("<sounds><parts>" + parts + "</parts></sounds>"));

    std::string settings = "<game><settings";
    const std::vector<std::pair<std::string, std::string>> defaults = {{"intro_skip_wait_time", "2.0"},
                                                                       {"main_intro_skip_wait_time", "3.0"}};
    // Only the defaults are checked against omit. To replace one, name it in omit and give the new
    // value in data.settings; otherwise the attribute would stand twice in the element, which XML
    // forbids.
    for (const auto& [name, value] : defaults)
        if (data.omit.count(name) == 0)
            settings += " " + name + "=\"" + value + "\"";
    for (const auto& [name, value] : data.settings)
        settings += " " + name + "=\"" + value + "\"";
    write("xml/game.xml", ScreensXml(settings + "/></game>"));

    // Apart from the window title the texts are the single letter "A", the one symbol the fonts
    // written below have.
    std::vector<std::pair<std::string, std::string>> strings = {
        {"WINDOW_TITLE", "Game Title"}, {"SCROLLER_1", "A"},    {"SCROLLER_2", "A"},   {"SCROLLER_3", "A"},
        {"INTRO_TEXT_1", "A"},          {"INTRO_TEXT_2", "A"},  {"SUBTITLE_1", "A"}};
    for (int32_t i = 1; i <= 10; ++i)
        strings.push_back({"CHAPTER" + std::to_string(i) + "_MAP_TITLE", "A"});
    // Extra strings join the list before the omit check, so omitting an id drops the default and
    // an extra of that id alike.
    strings.insert(strings.end(), data.strings.begin(), data.strings.end());
    std::string locale = "<locales><locale lang=\"EN\"><strings>";
    for (const auto& [id, text] : strings)
        if (data.omit.count(id) == 0)
            locale += "<string id=\"" + id + "\">" + text + "</string>";
    locale += "</strings><fonts>";
    // A copy, since the list is extended and StartupFonts returns a reference to its own shared
    // list.
    std::vector<std::string> fonts = StartupFonts();
    fonts.insert(fonts.end(), ScreenFonts().begin(), ScreenFonts().end());
    for (const std::string& font : fonts)
        if (data.omit.count(font) == 0)
            locale += "<font id=\"" + font + "\" ascent=\"1\" height=\"2\" sprite=\"s\"><char symbol=\"A\"/></font>";
    write("xml/Locale.xml", ScreensXml(locale + "</fonts></locale></locales>"));

    std::vector<SSprite> common;
    for (const std::string& cursor : CursorSprites())
        common.push_back({cursor, {SImage(16, 16)}});
    common.push_back({"loading_bar", {SImage(100, 10)}});
    write("spr/common.spr", SpriteFileBytes(common));
    // The glyph sprite "s" that the font elements of the locale above name.
    write("spr/fonts.spr", SpriteFileBytes({{"s", {SImage(8, 2)}}}));
    write("spr/game.spr", SpriteFileBytes({{"button", {SImage(120, 40, 0xFF406080u)}}}));
    write("place/global_loading.place",
          PlaceFileBytes({{"bg",
                           {{"workspace", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""},
                            {"fill", 100.0f, 600.0f, 100.0f, 10.0f, "spr/common.spr", "loading_bar"}}}}));

    // The splash pictures, one colour each.
    SSprite splash{"splash", {}};
    // The colour's pattern moves up by four bits a frame: 0xFF003060, 0xFF030600, 0xFF306000, and
    // the fourth frame starts over with the first colour. The top byte keeps each frame opaque.
    for (int32_t i = 0; i < data.nSplashFrames; ++i)
        splash.frames.push_back(SImage(data.nSplashWidth, data.nSplashHeight, 0xFF000000u | (0x3060u << (i % 3 * 4))));
    write("spr/splash.spr", SpriteFileBytes({splash}));

    // The credits.
    write("spr/scroller.spr", SpriteFileBytes({{"logo", {SImage(128, 64, 0xFF80C0E0u)}}}));
    write("xml/scroller.xml", ScreensXml("<scroller><items>" + data.scrollerItems + "</items></scroller>"));

    // The dialogs of the intro and the videos.
    write("place/game.place", PlaceFileBytes({ScreenDialog("Intro-dlg", "CIntroMenuDlg", {1002, 1003, 1004}),
                                              ScreenDialog("Video-dlg", "CPartVideoMenuDlg", {1001})}));

    // The chapter's intro: each step a place with its camera, a picture and the step's sub-scene.
    std::string steps;
    for (const SScreensData::SStep& step : data.introSteps) {
        // The camera shows the layer with the picture: a camera that lists no layer draws nothing.
        SPlaceObject camera{"Camera.", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""};
        camera.camera = true;
        camera.cameraLayers = {"bg"};
        // The place file, its only sub-scene and the step element below share the step's name. The
        // length is turned from seconds into scene units: 3 seconds become 15.
        write("place/chapter" + n + "/" + step.place + ".place",
              PlaceFileBytes({{"bg",
                               {{"workspace", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""},
                                {"picture", 0.0f, 0.0f, 1024.0f, 768.0f, "spr/splash.spr", "splash"}}},
                              {"camera", {camera}}},
                             {{step.place, step.fSeconds * kSceneRate}}));
        steps += "<subscene placefile=\"" + step.place + "\" subscenename=\"" + step.place +
                 "\" sample_name=\"\" music_off=\"0\" CrossFadeTime=\"1.0\"";
        for (size_t i = 0; i < step.captions.size(); ++i) {
            const std::string k = std::to_string(i + 1);
            // Caption numbers start at one, and each caption lasts a second, beginning where the
            // one before it ends: the first from 0.5 to 1.5, the second from 1.5 to 2.5.
            steps += " text" + k + "_id=\"" + step.captions[i] + "\" text" + k + "_start_time=\"" +
                     std::to_string(0.5 + static_cast<double>(i)) + "\" text" + k + "_end_time=\"" +
                     std::to_string(1.5 + static_cast<double>(i)) + "\"";
        }
        steps += "/>";
    }
    // The chapter is part of the element's name, so chapter 1 gives "subscenes1".
    write("xml/intro.xml", ScreensXml("<intro><params scaleamount=\"1.0\"/><subscenes" + n + ">" + steps + "</subscenes" + n +
                               "></intro>"));

    // The videos: the logo over "intro", the subtitles and the clips.
    write("place/intro_logo.place",
          PlaceFileBytes({{"logo", {{"mark", 20.0f, 20.0f, 120.0f, 40.0f, "spr/game.spr", "button"}}}}));
    std::string videos = "<videos>";
    // The video's name becomes an element name and the texts go in as markup, so both must already
    // be valid XML.
    for (const auto& [name, texts] : data.subtitles)
        videos += "<" + name + ">" + texts + "</" + name + ">";
    write("xml/video.xml", ScreensXml(videos + "</videos>"));
    // Encoded once and written under three names, so the three videos are identical.
    const std::string clip = WriteIvf(EncodeClip(data.nVideoWidth, data.nVideoHeight, data.nVideoFrames)).Str();
    for (const char* pVideo : {"intro", "intro2", "outro"})
        write(std::string("video/") + pVideo + ".ivf", clip);

    // The screensaver's first background.
    write("place/screensaver/background1.place",
          PlaceFileBytes({{"bg",
                           {{"workspace", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""},
                            {"picture", 0.0f, 0.0f, 1024.0f, 768.0f, "spr/splash.spr", "splash"}}}},
                         {{"main", 4.0 * kSceneRate}}));
}

}  // namespace Content
