/*
 * Builds the files a mini-game needs around its own content, on top of a chapter's content that is
 * already written. WriteMiniGameData writes whole files for the scene place, the frame place and
 * the sounds, then splices its entries into the chapter's sound.xml, game.xml and Locale.xml, so
 * those three must exist first. The frame comes from MiniGameFrameLayer, and the fixed settings,
 * strings and sounds come from the list functions. One set of names, data.omit, decides which of
 * the standard pieces are left out.
 */
#include "tools/content/MiniGameContent.h"

#include "tools/content/ChapterContent.h"
#include "tools/content/WavWriter.h"

namespace Content {

SPlaceLayer MiniGameFrameLayer(float fWidth, float fHeight)
{
    SPlaceObject root{"frame", 0.0f, 0.0f, fWidth, fHeight, "", ""};
    root.strings = {{"class", "CMiniGameMenuDlg"}};
    SPlaceLayer layer{"bg", {root}};
    // With the default 924 x 620 frame the clip control ends at y 576 and the bottom row starts at
    // 580. The label ends at x 440 and the skip button starts at 794, so a frame narrower than 570
    // would put the label over the skip button.
    const struct {
        int32_t nId;
        const char* pClass;
        float x, y, w, h;
    } controls[] = {// The clip control under the game comes first: the controls after it lie over it and take the clicks.
                    {1005, "CPuzzleStatic", 0.0f, 0.0f, fWidth, fHeight - 44.0f},
                    {1001, "CPuzzleButton", fWidth - 50.0f, 4.0f, 40.0f, 30.0f},
                    {1002, "CPuzzleHintButton", fWidth - 130.0f, fHeight - 40.0f, 120.0f, 34.0f},
                    // The label stands clear of the buttons: a static over a button would take its clicks.
                    {1003, "CPuzzleStatic", 140.0f, fHeight - 40.0f, 300.0f, 34.0f},
                    {1004, "CPuzzleButton", 10.0f, fHeight - 40.0f, 120.0f, 34.0f}};
    for (const auto& control : controls) {
        SPlaceObject object{"control" + std::to_string(control.nId), control.x, control.y, control.w, control.h, "",
                            ""};
        object.strings = {{"class", control.pClass}};
        object.ints = {{"id", control.nId}};
        if (IsPuzzleButtonClass(control.pClass))
            AddShownButtonWords(object);
        layer.objects.push_back(object);
    }
    return layer;
}

const std::vector<std::pair<std::string, std::string>>& MiniGameSettings()
{
    static const std::vector<std::pair<std::string, std::string>> settings = {
        {"minigame_wait_after_win", "2"},
        {"minigame_fade_time", "0.5"},
        {"minigame_fade_min_zoom", "0.5"},
        {"minigame_fadein_delay", "0.25"},
        {"minigame_fadeout_delay", "0.25"},
        {"minigame_complete_text_fadeout_delay", "0.25"},
        {"skip_charge_in_minigame_time", "8.0"},
        {"expert_skip_charge_in_minigame_time", "16.0"},
        {"skip_border_in_minigame_width", "4"}};
    return settings;
}

const std::vector<std::pair<std::string, std::string>>& MiniGameStrings()
{
    static const std::vector<std::pair<std::string, std::string>> strings = {
        {"MINIGAME_PUZZLE_COMPLETE", "Puzzle complete!"}, {"MINIGAME_PUZZLE_SKIP", "Puzzle skipped"}};
    return strings;
}

const std::vector<std::string>& MiniGameSounds()
{
    static const std::vector<std::string> sounds = {"minigame_open", "minigame_close", "minigame_complete"};
    return sounds;
}

void WriteMiniGameData(const std::string& root, const SMiniGameData& data)
{
    const std::string folder = root + "/" + data.folder;
    const auto write = [&](const std::string& path, const std::string& bytes) {
        // The check uses the path as it is below the folder, without the folder in front. Omitting
        // a sound's path drops only its wav; the sample entry in sound.xml stays.
        if (data.omit.count(path) == 0)
            WriteContentFile(folder, path, bytes);
    };
    SPlaceLayer scene{"bg", {{"workspace", 0.0f, 0.0f, data.fPlaceWidth, data.fPlaceHeight, "", ""}}};
    write(data.placeFile, PlaceFileBytes({scene}, data.subScenes));
    std::vector<SPlaceLayer> menu;
    // This key removes the layer alone: the frame place is still written, with no layers in it.
    if (data.omit.count(data.menuPlaceFile + ":bg") == 0)
        menu.push_back(MiniGameFrameLayer(data.fFrameWidth, data.fFrameHeight));
    write(data.menuPlaceFile, PlaceFileBytes(menu));

    std::string parts;
    if (data.omit.count("minigame") == 0) {
        parts += "<part name=\"minigame\">";
        for (const std::string& sound : MiniGameSounds()) {
            write("ogg/minigame/" + sound + ".wav", MusicWav());
            parts += "<sample id=\"" + sound + "\" file=\"minigame/" + sound + ".wav\"/>";
        }
        parts += "</part>";
    }
    if (data.omit.count(data.className) == 0) {
        parts += "<part name=\"" + data.className + "\">";
        for (const std::string& sound : data.ownSounds) {
            write("ogg/" + data.className + "/" + sound + ".wav", MusicWav());
            parts += "<sample id=\"" + sound + "\" file=\"" + data.className + "/" + sound + ".wav\"/>";
        }
        parts += "</part>";
    }
    InsertBefore(folder + "xml/sound.xml", "</parts>", parts);

    std::string settings;
    for (const auto& [name, value] : MiniGameSettings())
        if (data.omit.count(name) == 0)
            settings += " " + name + "=\"" + value + "\"";
    // These are added without a look at data.omit. To give a shared setting another value, omit
    // its name and list it here: with minigame_fade_time omitted and given as 1.0, the element
    // gets it once, while without the omission it would carry the attribute twice, which XML
    // forbids.
    for (const auto& [name, value] : data.settings)
        settings += " " + name + "=\"" + value + "\"";
    InsertBefore(folder + "xml/game.xml", "/>", settings);

    std::string strings;
    for (const auto& [id, text] : MiniGameStrings())
        if (data.omit.count(id) == 0)
            strings += "<string id=\"" + id + "\">" + text + "</string>";
    InsertBefore(folder + "xml/Locale.xml", "</strings>", strings);
    // The key is the font's id. The sound of the same name has its own key,
    // ogg/minigame/minigame_complete.wav.
    if (data.omit.count("minigame_complete") == 0)
        InsertBefore(folder + "xml/Locale.xml", "</fonts>",
                     "<font id=\"minigame_complete\" ascent=\"1\" height=\"2\" sprite=\"s\"><char symbol=\"A\"/></font>");
}

}  // namespace Content
