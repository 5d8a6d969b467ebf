// The main menu: its dialog layers, its scene, its effect and its sprite files, beside the chapter's files that the
// menu shares (the options, the trophy room and the achievements). The dialogs of the road (the menu's buttons, the
// first profile, the game mode and the exit question) show pictures with their words on them.

#include "tools/samplegame/SampleGame.h"

#include "tools/content/ChapterContent.h"
#include "tools/content/MenuContent.h"
#include "tools/samplegame/Pictures.h"
#include "tools/samplegame/SampleFonts.h"

#include <algorithm>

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
    SImage panel = Content::Plate(w, h, Rgba(40, 32, 56));
    for (const auto& [at, word] : words)
        font.Draw(panel, at.first, at.second, word, kPale);
    return panel;
}

// An extra's icon on a round plate, and the same lit under the pointer.
std::vector<SImage> ExtrasIcon(int32_t nKind)
{
    std::vector<SImage> looks;
    for (const uint32_t plate : {Rgba(70, 56, 90), Rgba(120, 100, 150)}) {
        SImage icon(64, 64, 0);
        FillCircle(icon, 32.0f, 32.0f, 31.0f, plate);
        FillCircle(icon, 32.0f, 32.0f, 31.0f, kGold, 2.0f);
        switch (nKind) {
        case 0:  // Screensavers: a screen with stars.
            FillRect(icon, 14, 18, 36, 26, Rgba(20, 24, 60));
            FillRect(icon, 28, 44, 8, 6, kPale);
            for (const auto& [x, y] : {std::pair{20.0f, 24.0f}, {34.0f, 30.0f}, {44.0f, 22.0f}})
                FillCircle(icon, x, y, 2.0f, kPale);
            break;
        case 1:  // The bonus chapter: a star.
            FillPolygon(
                icon,
                {{32, 12}, {37, 26}, {52, 26}, {40, 35}, {44, 50}, {32, 41}, {20, 50}, {24, 35}, {12, 26}, {27, 26}},
                kGold);
            break;
        case 2:  // Music: a note.
            FillCircle(icon, 26.0f, 44.0f, 7.0f, kPale);
            FillRect(icon, 31, 16, 4, 28, kPale);
            FillRect(icon, 31, 16, 14, 5, kPale);
            break;
        case 3:  // Wallpapers: a framed landscape.
            FillRect(icon, 14, 18, 36, 28, kGold);
            FillRect(icon, 17, 21, 30, 22, Rgba(90, 150, 220));
            FillRect(icon, 17, 34, 30, 9, Rgba(60, 140, 70));
            break;
        default:  // The chapter view: an eye.
            FillCircle(icon, 32.0f, 32.0f, 14.0f, kPale);
            FillCircle(icon, 32.0f, 32.0f, 7.0f, Rgba(40, 90, 160));
            break;
        }
        looks.push_back(icon);
    }
    return looks;
}

// The pictures the extras' viewer shows: three wallpapers (a night sea, a forest, a lighthouse) and two
// screensavers (the moon, the stars).
SImage ExtrasPicture(int32_t n)
{
    SImage picture(400, 280);
    switch (n) {
    case 0:
        FillGradient(picture, Rgba(20, 30, 70), Rgba(40, 60, 110));
        FillCircle(picture, 300.0f, 70.0f, 30.0f, Rgba(240, 236, 200));
        FillWave(picture, 190.0f, 8.0f, 120.0f, 0.0f, Rgba(20, 50, 90));
        break;
    case 1:
        FillGradient(picture, Rgba(140, 190, 220), Rgba(200, 220, 230));
        for (int32_t x = 20; x < 400; x += 60)
            FillPolygon(picture, {{x - 30.0f, 260.0f}, {static_cast<float>(x), 80.0f}, {x + 30.0f, 260.0f}},
                        Rgba(30, 90, 50));
        FillRect(picture, 0, 250, 400, 30, Rgba(70, 60, 40));
        break;
    case 2:
        FillGradient(picture, Rgba(230, 150, 90), Rgba(120, 70, 90));
        FillRect(picture, 180, 80, 40, 180, Rgba(240, 236, 226));
        FillRect(picture, 180, 120, 40, 20, Rgba(200, 40, 40));
        FillRect(picture, 170, 60, 60, 24, Rgba(60, 50, 50));
        FillWave(picture, 240.0f, 6.0f, 80.0f, 0.3f, Rgba(40, 60, 100));
        break;
    case 3:
        FillGradient(picture, Rgba(8, 10, 30), Rgba(30, 30, 60));
        FillCircle(picture, 200.0f, 140.0f, 70.0f, Rgba(236, 232, 210));
        FillCircle(picture, 230.0f, 120.0f, 64.0f, Rgba(8, 10, 30));
        break;
    default:
        FillGradient(picture, Rgba(4, 6, 20), Rgba(20, 10, 40));
        for (int32_t i = 0; i < 40; ++i)
            FillCircle(picture, static_cast<float>((i * 97) % 400), static_cast<float>((i * 53) % 280), 2.0f, kPale);
        break;
    }
    return picture;
}

// A radio mark: an empty box, then the box with its dot.
std::vector<SImage> RadioLooks()
{
    SImage off = Content::Plate(40, 40, Rgba(40, 40, 48));
    SImage on = off;
    FillCircle(on, 20.0f, 20.0f, 10.0f, Rgba(236, 196, 92));
    return {off, on};
}

// The picture copied into another with its top-left corner at (x, y), its pixels replacing those there.
void CopyInto(SImage& to, const SImage& from, int32_t x, int32_t y)
{
    for (int32_t row = 0; row < from.height; ++row)
        std::copy_n(&from.pixels[static_cast<size_t>(row) * from.width * 4], from.width * 4,
                    &to.pixels[(static_cast<size_t>(row + y) * to.width + x) * 4]);
}

// The chapters of the order, first to last (the bonus chapter last), by their titles on the chapters' maps.
std::vector<std::string> OrderedChapterTitles()
{
    std::vector<int32_t> order = RoadChapters();
    order.insert(order.end(), StoryChapters().begin(), StoryChapters().end());
    std::vector<std::string> titles;
    for (const int32_t nChapter : order) {
        const std::string id = "CHAPTER" + std::to_string(nChapter) + "_MAP_TITLE";
        std::string title;
        for (const auto* pStrings : {&ChapterRoadStrings(), &StoryChapterStrings()})
            for (const auto& [key, text] : *pStrings)
                if (key == id)
                    title = text;
        titles.push_back(title);
    }
    return titles;
}

// The chapter view: a board with the six chapters' pictures in two rows of three, each a small scene of its own
// colours under its number and title. The board stands at the upper right of the menu's sky, 3.2 times smaller than
// the view shows it; the finished chapters get a golden ribbon, the open bonus chapter a glow.
Content::SMenuData::SChapterView ChapterView(const CSampleFont& font)
{
    constexpr int32_t kPictureWidth = 272;
    constexpr int32_t kPictureHeight = 204;
    Content::SMenuData::SChapterView view;
    view.zoom = 3.2f;
    view.x = 672.0f;
    view.y = 150.0f;
    view.board = SImage(1024, 768, Rgba(30, 22, 16));
    FillGradient(view.board, Rgba(58, 42, 30), Rgba(34, 24, 18));
    for (int32_t edge = 0; edge < 12; ++edge) {
        const uint32_t frame = edge < 4 ? Rgba(150, 110, 60) : Rgba(90, 64, 38);
        FillRect(view.board, edge, edge, 1024 - 2 * edge, 1, frame);
        FillRect(view.board, edge, 767 - edge, 1024 - 2 * edge, 1, frame);
        FillRect(view.board, edge, edge, 1, 768 - 2 * edge, frame);
        FillRect(view.board, 1023 - edge, edge, 1, 768 - 2 * edge, frame);
    }
    const CSampleFont heading("chapter_view_heading", 30.0f);
    heading.DrawCentred(view.board, 512, 28, "Chapters", kGold);
    const uint32_t colours[][2] = {{Rgba(30, 50, 90), Rgba(20, 60, 80)},   {Rgba(60, 50, 90), Rgba(40, 30, 60)},
                                   {Rgba(52, 60, 78), Rgba(70, 62, 56)},   {Rgba(40, 34, 30), Rgba(64, 56, 48)},
                                   {Rgba(16, 20, 48), Rgba(54, 50, 58)},   {Rgba(120, 96, 110), Rgba(40, 80, 110)}};
    const std::vector<std::string> titles = OrderedChapterTitles();
    for (int32_t i = 0; i < 6; ++i) {
        view.places.emplace_back(64.0f + 312.0f * static_cast<float>(i % 3),
                                 96.0f + 290.0f * static_cast<float>(i / 3));
        SImage picture(kPictureWidth, kPictureHeight, Rgba(20, 16, 12));
        SImage scene(kPictureWidth - 12, kPictureHeight - 52);
        FillGradient(scene, colours[i][0], colours[i][1]);
        FillWave(scene, 110.0f, 6.0f, 90.0f, 0.4f * static_cast<float>(i), Rgba(20, 24, 30));
        heading.DrawCentred(scene, scene.width / 2, 40, std::to_string(i + 1), kPale);
        CopyInto(picture, scene, 6, 6);
        font.DrawCentred(picture, kPictureWidth / 2, kPictureHeight - 38,
                         i < static_cast<int32_t>(titles.size()) ? titles[static_cast<size_t>(i)] : "", kPale);
        view.pictures.push_back(picture);
    }
    // The bonus chapter before it opens: its picture darkened under a padlock.
    view.lockedBonus = view.pictures.back();
    for (size_t p = 0; p < view.lockedBonus.pixels.size(); p += 4)
        for (size_t c = 0; c < 3; ++c)
            view.lockedBonus.pixels[p + c] = static_cast<uint8_t>(view.lockedBonus.pixels[p + c] / 3);
    FillRect(view.lockedBonus, 116, 84, 40, 32, kGold);
    FillCircle(view.lockedBonus, 136.0f, 84.0f, 14.0f, kGold, 5.0f);
    view.finished = SImage(104, 40, 0);
    FillPolygon(view.finished, {{0, 0}, {104, 0}, {104, 40}, {52, 30}, {0, 40}}, kGold);
    font.DrawCentred(view.finished, 52, 4, "Done", Rgba(60, 40, 10));
    view.shine = SImage(kPictureWidth + 40, kPictureHeight + 40, 0);
    for (int32_t ring = 0; ring < 20; ++ring)
        FillRect(view.shine, ring, ring, view.shine.width - 2 * ring, view.shine.height - 2 * ring,
                 Rgba(255, 220, 120, static_cast<uint32_t>(6 + ring * 4)));
    return view;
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
        SImage panel = Panel(
            font, 440, 330,
            {{{90, 38}, "Full screen"}, {{40, 88}, "Sound effects"}, {{40, 158}, "Music"}, {{90, 230}, "Game cursor"}});
        // Each slider's whole track, sunk into the panel, so its part beyond the thumb shows too.
        for (const int32_t nTop : {118, 188}) {
            FillRect(panel, 40, nTop, 320, 18, Rgba(120, 110, 140));
            FillRect(panel, 42, nTop + 2, 316, 14, Rgba(18, 14, 26));
        }
        menu.pictures[options] = {panel};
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
                {"ExtrasDlg:1801", 140, 48, "Back"},
                {"ExtrasClosedDlg:1807", 140, 48, "OK"},
                {"InstallResultDlg:2030", 140, 48, "OK"},
                {"ExtrasViewDlg:1901", 140, 48, "Back"},
                {"ExtrasViewDlg:1902", 60, 48, "<"},
                {"ExtrasViewDlg:1903", 60, 48, ">"},
                {"ExtrasViewDlg:1904", 140, 48, "Install"},
                {"MusicPlayerDlg:3001", 140, 40, "Back"},
                {"TrophyBuyDlg:2010", 140, 48, "Buy"},
                {"TrophyBuyDlg:2011", 140, 48, "Cancel"},
                {"TrophyErrorDlg:2020", 140, 48, "OK"},
                {"NameErrorDlg:2120", 140, 48, "OK"},
                {"ProfileNameDlg:1200", 120, 44, "OK"},
                {"ProfileNameDlg:1202", 120, 44, "Cancel"},
                {"ProfileDeleteDlg:1400", 140, 48, "Yes"},
                {"ProfileDeleteDlg:1401", 140, 48, "No"}};
    for (const auto& button : more)
        menu.pictures[button.pKey] = ButtonLooks(font, button.w, button.h, button.pLabel);
    // The players' four buttons share a row: their words are smaller, so that each has room around it.
    const CSampleFont small("menu_small_label", 15.0f);
    for (const auto& [pKey, pLabel] : {std::pair{"ProfilesDlg:1101", "New"}, std::pair{"ProfilesDlg:1102", "Rename"},
                                       std::pair{"ProfilesDlg:1103", "Delete"}, std::pair{"ProfilesDlg:1104", "OK"}})
        menu.pictures[pKey] = ButtonLooks(small, 104, 48, pLabel);
    // The chapter view's way back sits in the screen's corner: its plate stands off the corner's edges.
    for (const SImage& look : ButtonLooks(font, 160, 48, "Back")) {
        SImage inset(184, 72, 0);
        CopyInto(inset, look, 0, 0);
        menu.pictures["backDlg:1113"].push_back(inset);
    }
    // The music player's rows: a track plays by its Play button, which gives way to Stop while it plays.
    for (int32_t nRow = 0; nRow < 4; ++nRow) {
        menu.pictures["MusicPlayerDlg:" + std::to_string(3200 + nRow)] = ButtonLooks(font, 90, 34, "Play");
        menu.pictures["MusicPlayerDlg:" + std::to_string(3300 + nRow)] = ButtonLooks(font, 90, 34, "Stop");
    }
    // The trophy room's coins are written from the middle of its top panel on; its word stands left of them.
    menu.pictures["TrophyRoomDlg:2007"] = {Panel(font, 240, 64, {{{24, 20}, "Coins"}})};
    // The extras' panel names its five pictures over them, 92 pixels apart: the balloon of a locked one, which
    // hangs below the pointer, leaves the names readable.
    std::vector<std::pair<std::pair<int32_t, int32_t>, std::string>> extrasWords;
    const char* const extras[] = {"Savers", "Bonus", "Music", "Walls", "View"};
    for (int32_t i = 0; i < 5; ++i)
        extrasWords.push_back({{64 + 92 * i - font.TextWidth(extras[i]) / 2, 16}, extras[i]});
    menu.pictures["ExtrasDlg"] = {Panel(font, 496, 316, extrasWords)};
    for (int32_t i = 0; i < 5; ++i)
        for (const SImage& look : ExtrasIcon(i))
            menu.extrasIcons.push_back(look);
    menu.pictures["ExtrasViewDlg"] = {Panel(font, 496, 400, {})};
    menu.pictures["MusicPlayerDlg"] = {Panel(font, 496, 316, {{{24, 12}, "Music"}})};
    menu.pictures["ExtrasClosedDlg"] = {Panel(font, 400, 200, {})};
    menu.pictures["InstallResultDlg"] = {Panel(font, 480, 228, {})};
    menu.pictures["TrophyBuyDlg"] = {Panel(font, 400, 200, {})};
    menu.pictures["TrophyErrorDlg"] = {Panel(font, 400, 200, {})};
    // A name the dialogs refuse, and a profile or options the game could not save, are told here.
    menu.pictures["NameErrorDlg"] = {Panel(font, 400, 200, {})};
    // The panels behind the dialogs and the name's field.
    SImage firstName = Panel(font, 400, 200, {});
    FillRect(firstName, 20, 70, 360, 40, Rgba(16, 16, 20));
    menu.pictures["FirstProfileDlg"] = {firstName};
    menu.pictures["GameModeDlg"] = {Panel(font, 480, 290, {})};
    menu.pictures["ExitDlg"] = {Panel(font, 400, 200, {})};
    menu.pictures["FirstProfileDlg:1701"] = {Content::Plate(360, 40, Rgba(16, 16, 20))};
    // The players' dialogs: the list on its well, the name's field and the question's panel.
    SImage players = Panel(font, 480, 330, {});
    FillRect(players, 20, 54, 440, 192, Rgba(16, 16, 20));
    menu.pictures["ProfilesDlg"] = {players};
    // The name's field is a well of the panel: an edit control draws its text only.
    SImage name = Panel(font, 400, 200, {});
    FillRect(name, 20, 70, 360, 40, Rgba(16, 16, 20));
    menu.pictures["ProfileNameDlg"] = {name};
    menu.pictures["ProfileDeleteDlg"] = {Panel(font, 400, 200, {})};
    menu.captions = {{"GameModeDlg:1510", "Choose how to play"},   {"GameModeDlg:1511", "Casual"},
                     {"GameModeDlg:1513", "Hints charge quickly"}, {"GameModeDlg:1512", "Expert"},
                     {"GameModeDlg:1514", "Hints charge slowly"},  {"ExitDlg:1012", "Do you want to leave the game?"},
                     {"MainMenuDlg:1006", "Change player"},        {"ProfilesDlg:1106", "Players"},
                     {"ProfileDeleteDlg:1402", "Delete this player?"}};
    menu.chapterView = ChapterView(font);
    // The smallest screen's dialogs would run off it at their size: they shrink as its fonts do.
    menu.deviceScales["3g"] = kSmallestScreenScale;
    Content::WriteMenuData(data, menu);
    // The viewer's pictures in place of the plain ones, at the viewer's size.
    std::vector<SImage> wallpapers = {ExtrasPicture(0), ExtrasPicture(1), ExtrasPicture(2)};
    Content::WriteContentFile(data, "spr/extras.spr",
                              Content::SpriteFileBytes({{"wallpaper", {ExtrasPicture(0)}},
                                                        {"wallpapers", wallpapers},
                                                        {"screensavers", {ExtrasPicture(3), ExtrasPicture(4)}}},
                                                       1024));
}

}  // namespace SampleGame
