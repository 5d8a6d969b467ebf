// The main menu: its dialog layers, its scene, its effect and its sprite files, beside the chapter's files that the
// menu shares (the options, the trophy room and the achievements). The dialogs of the road (the menu's buttons, the
// first profile, the game mode and the exit question) show pictures with their words on them.

#include "tools/samplegame/SampleGame.h"

#include "tools/content/ChapterContent.h"
#include "tools/content/MenuContent.h"
#include "tools/samplegame/Pictures.h"
#include "tools/samplegame/SampleFonts.h"

namespace SampleGame {

namespace {

using Content::SImage;

// A button's four looks (normal, hover, pressed, disabled) with its word on each.
std::vector<SImage> ButtonLooks(const CSampleFont& font, int32_t w, int32_t h, const std::string& label)
{
    std::vector<SImage> looks;
    for (uint32_t fill : {Rgba(112, 72, 48), Rgba(150, 104, 64), Rgba(80, 48, 32), Rgba(80, 80, 80)}) {
        SImage look = Content::Plate(w, h, fill);
        font.DrawCentred(look, w / 2, (h - font.GetLineHeight()) / 2, label, kPale);
        looks.push_back(look);
    }
    return looks;
}

// A check box: the empty box, then the box with its tick.
std::vector<SImage> CheckLooks()
{
    SImage off = Content::Plate(40, 40, Rgba(40, 40, 48));
    SImage on = off;
    FillRect(on, 10, 10, 20, 20, Rgba(236, 196, 92));
    return {off, on};
}

// A volume slider: the bar it fills up to the thumb, then the thumb.
std::vector<SImage> SliderLooks()
{
    return {Content::Plate(320, 18, Rgba(150, 104, 64)), Content::Plate(20, 24, Rgba(236, 196, 92))};
}

// A dialog's panel with its words written on it at their places.
SImage Panel(const CSampleFont& font, int32_t w, int32_t h,
             const std::vector<std::pair<std::pair<int32_t, int32_t>, std::string>>& words)
{
    SImage panel = Content::Plate(w, h, Rgba(40, 32, 56, 240));
    for (const auto& [at, word] : words)
        font.Draw(panel, at.first, at.second, word, kPale);
    return panel;
}

// A radio mark: an empty box, then the box with its dot.
std::vector<SImage> RadioLooks()
{
    SImage off = Content::Plate(40, 40, Rgba(40, 40, 48));
    SImage on = off;
    FillCircle(on, 20.0f, 20.0f, 10.0f, Rgba(236, 196, 92));
    return {off, on};
}

}  // namespace

void WriteMenu(const std::string& data) {
    Content::SMenuData menu;
    menu.folder = "";
    // The start-up area draws the menu's fonts with the others.
    menu.bFontRecords = false;
    // The scene's backdrop: a night sky over a hill, with the secret world's spot glowing at the lower right.
    menu.backdrop = Content::SImage(1024, 768);
    FillGradient(menu.backdrop, Rgba(12, 16, 48), Rgba(60, 40, 80));
    FillWave(menu.backdrop, 560.0f, 30.0f, 700.0f, 0.5f, Rgba(24, 40, 28));
    FillCircle(menu.backdrop, 928.0f, 608.0f, 40.0f, Rgba(200, 220, 255, 120));

    menu.bRoadLayout = true;
    const CSampleFont font("menu_label", 18.0f);
    const std::pair<const char*, const char*> buttons[] = {
        {"MainMenuDlg:1001", "Play"},          {"MainMenuDlg:1002", "Extras"},   {"MainMenuDlg:1005", "Options"},
        {"MainMenuDlg:1007", "Trophies"},      {"MainMenuDlg:1003", "Exit"},     {"FirstProfileDlg:1700", "OK"},
        {"GameModeDlg:1506", "Play"},          {"GameModeDlg:1507", "Cancel"},   {"ExitDlg:1010", "Yes"},
        {"ExitDlg:1011", "No"}};
    // Each picture has the size of its object.
    for (const Content::SPlaceLayer& layer : Content::MenuDialogLayers(true))
        for (const Content::SPlaceObject& object : layer.objects)
            for (const auto& [pKey, pLabel] : buttons) {
                const std::string key = pKey;
                if (key.compare(0, layer.name.size() + 1, layer.name + ":") != 0)
                    continue;
                for (const auto& [name, nId] : object.ints)
                    if (name == "id" && std::to_string(nId) == key.substr(layer.name.size() + 1))
                        menu.pictures[key] = ButtonLooks(font, static_cast<int32_t>(object.width),
                                                         static_cast<int32_t>(object.height), pLabel);
            }
    for (const char* pRadio : {"GameModeDlg:1508", "GameModeDlg:1509"})
        menu.pictures[pRadio] = RadioLooks();
    // The options, in the menu (with the credits) and in a chapter: the boxes, the sliders under their names, and
    // the buttons along the bottom.
    for (const std::string options : {"OptionsWithCreditsDlg", "OptionsDlg"}) {
        menu.pictures[options] = {Panel(font, 440, 330,
                                        {{{90, 38}, "Full screen"}, {{40, 88}, "Sound effects"},
                                         {{40, 158}, "Music"}, {{90, 230}, "Game cursor"}})};
        for (const char* pBox : {":1502", ":1505"})
            menu.pictures[options + pBox] = CheckLooks();
        for (const char* pSlider : {":1503", ":1504"})
            menu.pictures[options + pSlider] = SliderLooks();
    }
    const struct {
        const char* pKey;
        int32_t w, h;
        const char* pLabel;
    } more[] = {{"OptionsWithCreditsDlg:1500", 130, 48, "OK"},
                {"OptionsWithCreditsDlg:1501", 130, 48, "Cancel"},
                {"OptionsWithCreditsDlg:1498", 130, 48, "Credits"},
                {"OptionsDlg:1500", 140, 48, "OK"},
                {"OptionsDlg:1501", 140, 48, "Cancel"},
                {"TrophyRoomDlg:2006", 200, 56, "Main menu"},
                {"backDlg:1113", 160, 48, "Back"},
                {"ExtrasDlg:1801", 140, 48, "Back"},
                {"ExtrasClosedDlg:1807", 140, 48, "OK"},
                {"ExtrasViewDlg:1901", 140, 48, "Back"},
                {"MusicPlayerDlg:3001", 120, 40, "Back"},
                {"TrophyBuyDlg:2010", 140, 48, "Buy"},
                {"TrophyBuyDlg:2011", 140, 48, "Cancel"},
                {"TrophyErrorDlg:2020", 140, 48, "OK"},
                {"NameErrorDlg:2120", 140, 48, "OK"}};
    for (const auto& button : more)
        menu.pictures[button.pKey] = ButtonLooks(font, button.w, button.h, button.pLabel);
    // The trophy room's coins are written from the middle of its top panel on; its word stands left of them.
    menu.pictures["TrophyRoomDlg:2007"] = {Panel(font, 240, 64, {{{24, 20}, "Coins"}})};
    // The extras' panel names its five pictures under them.
    std::vector<std::pair<std::pair<int32_t, int32_t>, std::string>> extrasWords;
    const char* const extras[] = {"Savers", "Bonus", "Music", "Walls", "View"};
    for (int32_t i = 0; i < 5; ++i)
        extrasWords.push_back({{52 + 76 * i - font.TextWidth(extras[i]) / 2, 100}, extras[i]});
    menu.pictures["ExtrasDlg"] = {Panel(font, 440, 220, extrasWords)};
    menu.pictures["ExtrasClosedDlg"] = {Content::Plate(400, 200, Rgba(40, 32, 56, 240))};
    menu.pictures["TrophyBuyDlg"] = {Content::Plate(400, 200, Rgba(40, 32, 56, 240))};
    menu.pictures["TrophyErrorDlg"] = {Content::Plate(400, 200, Rgba(40, 32, 56, 240))};
    // A name the dialogs refuse, and a profile or options the game could not save, are told here.
    menu.pictures["NameErrorDlg"] = {Content::Plate(400, 200, Rgba(40, 32, 56, 240))};
    // The panels behind the dialogs and the name's field.
    menu.pictures["FirstProfileDlg"] = {Content::Plate(400, 200, Rgba(40, 32, 56, 240))};
    menu.pictures["GameModeDlg"] = {Content::Plate(480, 290, Rgba(40, 32, 56, 240))};
    menu.pictures["ExitDlg"] = {Content::Plate(400, 200, Rgba(40, 32, 56, 240))};
    menu.pictures["FirstProfileDlg:1701"] = {Content::Plate(360, 40, Rgba(16, 16, 20))};
    menu.captions = {{"GameModeDlg:1510", "Choose how to play"},
                     {"GameModeDlg:1511", "Casual"},
                     {"GameModeDlg:1513", "Hints charge quickly"},
                     {"GameModeDlg:1512", "Expert"},
                     {"GameModeDlg:1514", "Hints charge slowly"}};
    Content::WriteMenuData(data, menu);
}

}  // namespace SampleGame
