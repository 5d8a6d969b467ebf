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
