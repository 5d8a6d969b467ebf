#include "tools/content/MenuContent.h"

#include "tools/content/ChapterContent.h"
#include "tools/content/GlimBuilder.h"

#include <filesystem>

namespace Content {

std::vector<SPlaceLayer> MenuDialogLayers()
{
    const char* const kButton = "CMenuButton";
    const char* const kStatic = "CMenuStatic";
    const char* const kEdit = "CMenuEdit";
    return {
        DialogOf("MainMenuDlg", "CMainMenuDialog",
                 {{1001, kButton}, {1002, kButton}, {1003, kButton}, {1004, kButton}, {1005, kButton},
                  {1006, kButton}, {1007, kButton}, {1008, kButton}, {1009, kStatic}}),
        DialogOf("backDlg", "CBackButtonDialog", {{1110, kButton}}),
        DialogOf("ResetProfileDlg", "CMenuDialog", {{1300, kButton}, {1301, kButton}}),
        DialogOf("ProfilesDlg", "CMenuDialog",
                 {{1101, kButton}, {1102, kButton}, {1103, kButton}, {1104, kButton}, {1105, "CPlayersList"},
                  {1106, kStatic}}),
        DialogOf("ProfileNameDlg", "CMenuDialog", {{1200, kButton}, {1201, kEdit}, {1202, kButton}, {1203, kStatic}}),
        DialogOf("ProfileDeleteDlg", "CMenuDialog", {{1400, kButton}, {1401, kButton}, {1402, kStatic}}),
        DialogOf("GameModeDlg", "CQuestGameModeDlg",
                 {{1506, kButton}, {1507, kButton}, {1508, "CMenuRadioButton"}, {1509, "CMenuRadioButton"},
                  {1510, kStatic}, {1511, kStatic}, {1512, kStatic}, {1513, kStatic}, {1514, kStatic},
                  {1515, kStatic}, {1516, kStatic}}),
        DialogOf("FirstProfileDlg", "CMenuDialog", {{1700, kButton}, {1701, kEdit}, {1702, kStatic}}),
        DialogOf("ProfileCorrupted", "CMenuDialog", {{1710, kButton}}),
        DialogOf("ExtrasDlg", "CQuestExtrasDlg", {{1801, kButton}}),
        DialogOf("ExtrasViewDlg", "CQuestExtrasViewDlg",
                 {{1901, kButton}, {1902, kButton}, {1903, kButton}, {1904, kButton}, {1905, kButton}}),
        DialogOf("ExtrasClosedDlg", "CMenuDialog", {{1807, kButton}, {1808, kButton}}),
        DialogOf("MusicPlayerDlg", "CMenuDialog", {{3001, kButton}}),
        DialogOf("NameErrorDlg", "CMenuDialog", {{2120, kButton}, {2121, kStatic}}),
        DialogOf("InstallResultDlg", "CMenuDialog", {{2030, kButton}}),
        DialogOf("ExitDlg", "CMenuDialog", {{1010, kButton}, {1011, kButton}}),
    };
}

void WriteMenuData(const std::string& root, const SMenuData& data)
{
    const std::string folder = root + "/" + data.folder;
    const auto write = [&](const std::string& path, const std::string& bytes) {
        if (data.omit.count(path) == 0)
            WriteContentFile(folder, path, bytes);
    };

    write("place/mainmenu.place", PlaceFileBytes(MenuDialogLayers()));
    // The menu scene: its backdrop with the logo's centre, the secret world's spot and the camera it is seen by.
    write("place/selector.place",
          PlaceFileBytes({{"bg",
                           {{"backdrop", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""},
                            {"logo-center", 412.0f, 60.0f, 200.0f, 80.0f, "", ""}}},
                          {"secret_world", {{"secret_world", 880.0f, 560.0f, 96.0f, 96.0f, "", ""}}},
                          {"main_camera", {[] {
                               SPlaceObject camera{"Camera.", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""};
                               camera.camera = true;
                               return camera;
                           }()}}},
                         {{"main", 2.0}}));
    // Read by every menu, with achievements or without; only their dialogs need its layers.
    if (!std::filesystem::exists(folder + "place/achievments.place"))
        write("place/achievments.place", PlaceFileBytes({}));
    write("glim/selector-objects.glim", Text(CGlimBuilder::Build(SGlimFile())));

    // The balloon pieces and the chapter view's mark.
    std::vector<SSprite> selector = {{"complete", {SImage(32, 32)}}};
    for (const SSprite& sprite : GamePartCommonSprites())
        if (sprite.name.rfind("tip_", 0) == 0)
            selector.push_back(sprite);
    write("spr/selector.spr", SpriteFileBytes(selector));
    write("spr/mainmenu.spr", SpriteFileBytes({{"players-selection", {SImage(200, 30, 0xFF806040u)}}}));
    write("spr/extras.spr", SpriteFileBytes({{"wallpaper", {SImage(64, 48, 0xFF405080u)}}}));
    write("spr/extras_common.spr", SpriteFileBytes({{"icons", std::vector<SImage>(10, SImage(32, 32))}}));
}

}  // namespace Content
