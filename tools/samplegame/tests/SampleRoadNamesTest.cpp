// The names the game looks up on the road the sample plays (start-up, splash and video, menu and first profile, the
// chapter and the one after it, the piano, pause and save): each is found in the sample the tool writes, through the
// engine's own readers and lookups: sprites in their sprite files, layers, objects and sub-scenes in their places,
// texts and fonts in the locale, parts, effects and music in the sound banks (and their files decode), settings in
// the game settings, emitters in the particle files.

#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SampleDecoder.h"
#include "engine/sound/SamplePartList.h"
#include "engine/sound/SoundManager.h"
#include "engine/values/GameSettings.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/logic/QuestControllers.h"
#include "game/mainmenu/GraveHints.h"
#include "game/minigames/MiniGamePiano.h"
#include "game/part/PartGame.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/particles/GlimFile.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceQueries.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/TempDir.h"
#include "tools/samplegame/QuestRoomsArea.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The chapters the road plays: the first, and the one the chapter order plays after it.
const char* const kRoadChapters[] = {"chapter1", "chapter4"};

// Joins the prefix to each name as it stands, with no separator, so a caller writes the underscore
// itself: "tip_" and "left_top" give "tip_left_top". Order is kept, and an empty list gives an
// empty result.
std::vector<std::string> WithPrefix(const std::string& prefix, const std::vector<std::string>& names)
{
    // Built as a new list, so the caller's names stay as they were and the result can be extended,
    // as the cursor list in the sprite test is.
    std::vector<std::string> all;
    for (const std::string& name : names)
        all.push_back(prefix + name);
    return all;
}

// The balloon pieces every balloon draws from its sprite file.
std::vector<std::string> BalloonSprites()
{
    // Nine pieces: the centre, four sides and four corners.
    std::vector<std::string> all = WithPrefix("tip_", {"center", "left", "right", "top", "bottom", "left_top",
                                                       "right_top", "left_bottom", "right_bottom"});
    // The footnote variants cover the sides and corners but not the centre, so "tip_left_footnote"
    // is asked for and "tip_center_footnote" is not. With the nine above this makes seventeen
    // names.
    for (const char* pSide :
         {"left", "right", "top", "bottom", "left_top", "right_top", "left_bottom", "right_bottom"})
        all.push_back(std::string("tip_") + pSide + "_footnote");
    return all;
}

// The sample written once, its "data" folder read by a game application over the null driver for each test.
class SampleRoadNamesTest : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite. Writing the whole sample here
    // spares each test the cost, but it also means the tests share one folder: a test that changed
    // a file in it would change what later tests read.
    static void SetUpTestSuite()
    {
        // The folder has to exist before the tool writes into its path, and it is kept in the
        // static pointer because no fixture object exists yet at this point.
        s_pSample = std::make_unique<TestSupport::CTempDir>();
        SampleTests::WriteWholeSample(s_pSample->Path());
    }
    // Gives up the folder object after the last test instead of leaving it to the destruction of
    // statics at program exit.
    static void TearDownTestSuite() { s_pSample.reset(); }

    // GoogleTest makes a new fixture for each test, so the application is new each time and has to
    // be given the content before the test body runs. A test here can therefore change the
    // application without affecting the next one.
    void SetUp() override { m_app.OpenContent(s_pSample->File("data")); }

    // Static because it outlives the single fixture objects: it is set by the suite's set-up and
    // read by the set-up of each test.
    static std::unique_ptr<TestSupport::CTempDir> s_pSample;
    SampleTests::CSampleMiniGameApp m_app;
};

// Null until the suite's set-up fills it, so nothing may use it from a static initialiser.
std::unique_ptr<TestSupport::CTempDir> SampleRoadNamesTest::s_pSample;

// Goes through a table of sprite files and the names wanted from each, then makes two checks that
// a list of names can't express: the icon of each achievement, and the number of frames in the
// extras' icon sprite.
TEST_F(SampleRoadNamesTest, EverySpriteTheRoadDrawsIsInItsSpriteFile)
{
    // An entry with no names still has meaning: its file must open and hold at least one image.
    struct SSprites {
        std::string file;
        std::vector<std::string> names;
    };
    // The cursors share a prefix and are built from it. The sprites without the prefix and the
    // balloon pieces are added below, so one entry of the table covers the file.
    std::vector<std::string> common =
        WithPrefix("system_cursor_", {"arrow", "finger", "location", "talk", "active", "zoom", "hand", "chalk", "brush",
                                      "back", "left", "right", "top_left", "top_right", "bottom_left", "bottom_right"});
    for (const char* pName : {"stroke", "brush", "combine_patch", "hint0"})
        common.push_back(pName);
    for (const std::string& tip : BalloonSprites())
        common.push_back(tip);
    // The numbers 1 to 3 and the centre are written out because some of them have a "-cover"
    // sprite as well. The plain numbered ones follow in a loop.
    std::vector<std::string> game = {"hint_dlg_left", "hint_dlg_middle", "hint_dlg_right", "dlg_left", "dlg_middle",
                                     "dlg_right", "dlg_pers_left", "dlg_pers_right", "inv-top-1", "inv-top-1-cover",
                                     "inv-top-2", "inv-top-3", "inv-top-3-cover", "inv-top-center", "coin_reflex",
                                     "selected_tab"};
    // Adds "inv-top-4" to "inv-top-9", both ends included.
    for (int32_t i = 4; i <= 9; ++i)
        game.push_back("inv-top-" + std::to_string(i));
    for (const std::string& tip : BalloonSprites())
        game.push_back(tip);
    // The balloon pieces are expected in three files, common, game and selector, each holding its
    // own full set. A new piece added to the shared list is thus demanded of all three.
    std::vector<std::string> selector = BalloonSprites();
    selector.push_back("complete");
    const SSprites files[] = {
        {"spr/common.spr", common},
        {"spr/game.spr", game},
        {"spr/splash.spr", {"splash"}},
        {"spr/selector.spr", selector},
        {"spr/mainmenu.spr", {"players-selection"}},
        {"spr/extras_common.spr", {"icons"}},
        {"spr/strategy_guide_common.spr", {"screens", "tmb"}},
        {"spr/strategy_guide.spr", {"screens", "tmb"}},
        // Read whole at their screens' loads: any sprite will do.
        {"spr/trophyroom.spr", {}},
        {"spr/extras.spr", {}},
        {"spr/notebook_common.spr", {}},
        {"spr/chapter1/items.spr", {}},
        {"spr/chapter4/items.spr", {}},
    };
    // The application's own manager is used, so paths such as "spr/common.spr" are resolved
    // against the content opened in the set-up.
    Engine::CRefPtr<Engine::Graphics::CSprFileManager> pManager = m_app.Graphics().GetSprFileManager();
    // The trace puts the file's path into each failure message, as the names alone repeat between
    // files.
    for (const SSprites& file : files) {
        SCOPED_TRACE(file.file);
        Engine::CRefPtr<Engine::Graphics::CSprFile> pFile;
        // An assertion that ends the test, because the lines after it use the file. The checks of
        // names only record a failure, so one run lists the missing names of a file together.
        ASSERT_NO_THROW(pFile = pManager->OpenFile(file.file.c_str(), true));
        // For the entries with an empty list of names this is the whole check of their content.
        EXPECT_GT(pFile->GetImageCount(), 0);
        for (const std::string& name : file.names)
            EXPECT_NE(pFile->FindAnimSpriteOrNull(name.c_str()), nullptr) << name;
    }
    // Every achievement's icon, which its notice shows.
    Engine::CRefPtr<Engine::Graphics::CSprFile> pAchievements = pManager->OpenFile("spr/achievments.spr", true);
    // The ids come from the game's own function instead of a list kept here, so an achievement
    // added there is checked without a change to this test. The locale test does the same for the
    // texts.
    std::vector<int32_t> achievements;
    FillAchievementIds(achievements);
    for (int32_t nId : achievements)
        EXPECT_NO_THROW(GetAchievementIcon(*pAchievements, nId)) << nId;
    // The extras' icons are one sprite of a frame per icon.
    Engine::CRefPtr<Engine::Graphics::CSprFile> pExtras = pManager->OpenFile("spr/extras_common.spr", true);
    // More than nine frames pass; fewer mean that some icon has no picture to show.
    EXPECT_GE(pExtras->FindAnimSprite("icons")->m_Frames.size(), 9u);
}

// What is wanted from one place file. The table below fills the members by position, so their
// order matters: file, layers with their objects, objects without a layer, sub-scenes. In the
// entry for "place/global_loading.place", "bg" must hold "fill" and "workspace", and the two empty
// lists ask for nothing more.
struct SPlaceNames {
    std::string file;
    // Layers, each with the objects the road finds in it.
    std::vector<std::pair<std::string, std::vector<std::string>>> layers;
    // Objects found anywhere in the place.
    std::vector<std::string> objects;
    // Looked up from the scene of the place, not from its layers, so a name can stand both here
    // and among the layers' objects, as "lever_action" does.
    std::vector<std::string> subScenes;
};

// Builds the table in two parts: the places shared by the chapters are written out, and those with
// one copy per chapter are added by the loop at the end. A layer with an empty list of objects
// must still exist.
std::vector<SPlaceNames> RoadPlaces()
{
    std::vector<SPlaceNames> places = {
        {"place/global_loading.place", {{"bg", {"fill", "workspace"}}}, {}, {}},
        {"place/game.place",
         {{"menu", {}},
          {"menubutton", {}},
          {"game", {"inventory", "inventory_cell", "inventory_picture_cell"}},
          {"Video-dlg", {}},
          {"gamepause", {}},
          {"exit-confirm", {}},
          {"msgbox", {}},
          {"hidden-result-dlg", {}},
          {"skip-confirm", {}},
          {"location-complete", {}},
          {"skip-tutorial", {}},
          // The tutorial's balloon, which a new player's first chapter opens.
          {"QuestHintDlg", {}}},
         {},
         {}},
        {"place/intro_logo.place", {}, {}, {}},
        {"place/options.place", {{"OptionsWithCreditsDlg", {}}, {"OptionsDlg", {}}}, {}, {}},
        {"place/mainmenu.place",
         {{"MainMenuDlg", {}},      {"backDlg", {}},          {"ResetProfileDlg", {}}, {"ProfilesDlg", {}},
          {"ProfileNameDlg", {}},   {"ProfileDeleteDlg", {}}, {"GameModeDlg", {}},     {"FirstProfileDlg", {}},
          {"ProfileCorrupted", {}}, {"ExtrasDlg", {}},        {"ExtrasViewDlg", {}},   {"ExtrasClosedDlg", {}},
          {"MusicPlayerDlg", {}},   {"NameErrorDlg", {}},     {"InstallResultDlg", {}}, {"ExitDlg", {}}},
         {},
         {}},
        {"place/achievments.place", {}, {}, {}},
        {"place/selector.place",
         {{"secret_world", {"secret_world"}},
          {"main_camera", {}},
          {"zoom", {"chapter_6"}},
          {"freemode", {}},
          {"grave_area", {}},
          {"GraveHint", {"bg"}}},
         {"logo-center", "chain_locked", "broken_chain"},
         {"main", "broken_chen", "broken_chain", "zoom", "grave1", "grave2", "grave3", "grave4", "grave5", "grave6",
          "grave7"}},
        {"place/trophyroom.place", {{"bg", {"workspace"}}, {"glim", {}}, {"stroke", {}}}, {}, {"main"}},
        {"place/trophymenu.place", {{"TrophyRoomDlg", {}}, {"TrophyBuyDlg", {}}, {"TrophyErrorDlg", {}}}, {}, {}},
        {"place/common.place",
         {{"splines", {"hint", "pickup", "return"}},
          {"hint", {"hint"}},
          {"QuestInventoryHint", {}},
          {"ClassicHiddeInvGlimSplines", {}},
          {"trophy_button", {}},
          {"combine-dlg", {"combine_mix", "combine_bg"}},
          {"pumpkin_growing", {"center"}},
          {"pumpkin", {"center"}},
          {"pumpkin_induced", {"center"}},
          {"MiniGameHint", {}},
          {"skip-confirm", {}},
          {"minigame-close-confirm", {}},
          {"default_cutsor_crash", {}}},
         {},
         {"hint", "pumpkin_growing", "default_cursor_crash"}},
        {"place/notebook.place", {{"dlg", {}}, {"appear", {}}, {"hystory", {}}, {"spells", {}}}, {}, {}},
        // The guide's pages show pictures, which open in "picture_dlg".
        {"place/strategy_guide.place", {{"dlg", {}}, {"appear", {}}, {"picture_dlg", {}}}, {"text_rect", "clip"}, {}},
        {"place/character_front.place", {}, {}, {}},
    };
    // Adds five places for each chapter. For "chapter1" the first is
    // "place/chapter1/location0.place". The piano's place is not among them, since its check needs
    // rules of its own and is made in the test.
    for (const char* pChapter : kRoadChapters) {
        const std::string folder = std::string("place/") + pChapter + "/";
        // Both chapters are held to the same names, so a layer or object added to this loop has to
        // be present in the files of both.
        places.push_back({folder + "location0.place", {{"bg", {"workspace"}}}, {}, {"main"}});
        places.push_back(
            {folder + "location1.place", {{"bg", {"workspace", "1", "roll_1", "lever_action"}}}, {}, {"main", "lever_action"}});
        // The games hall: its plate back and a stand of each game.
        places.push_back({folder + "location2.place", {{"bg", {"workspace", "hall_back", "stand_books", "stand_maze"}}},
                          {},
                          {"main"}});
        // The hidden-object scene is asked for the same things as a plain location: the
        // "workspace" object in "bg" and the "main" sub-scene.
        places.push_back({folder + "ho1.place", {{"bg", {"workspace"}}}, {}, {"main"}});
        places.push_back({folder + "minigame_menu.place", {{"bg", {}}}, {}, {}});
    }
    return places;
}

// Checks the table first, then the graves and the piano keys, whose rules concern a whole set of
// objects and not single names. The later parts rely on the first: a missing layer ends the test
// in the loop, before the grave check uses "grave_area" without a test of its own.
TEST_F(SampleRoadNamesTest, EveryLayerObjectAndSubSceneTheRoadFindsIsInItsPlace)
{
    // Made over the application's graphics, so it has to be let go while the application still
    // exists.
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> pPlaces(new PlaceSDK::CPlaceFileHolder(&m_app.Graphics()));
    for (const SPlaceNames& names : RoadPlaces()) {
        SCOPED_TRACE(names.file);
        Engine::CRefPtr<PlaceSDK::CPlaceFile> pPlace;
        // The load must neither throw nor return an empty pointer; the two are checked apart
        // because the lookups below go through the pointer.
        ASSERT_NO_THROW(pPlace = pPlaces->LoadPlaceFile(names.file.c_str(), false));
        ASSERT_TRUE(pPlace);
        for (const auto& [layer, objects] : names.layers) {
            // A missing layer ends the test, because its objects are looked up through it. A
            // missing object is only recorded and the loop goes on.
            PlaceSDK::CPlaceLayerInstance* pLayer = pPlace->FindLayer(layer.c_str());
            ASSERT_NE(pLayer, nullptr) << layer;
            for (const std::string& object : objects)
                EXPECT_NE(pLayer->FindObject(object.c_str()), nullptr) << layer << " / " << object;
        }
        // These lookups go to the place itself and name no layer, so an object may move between
        // layers without failing here.
        for (const std::string& object : names.objects)
            EXPECT_NE(pPlace->FindObject(object.c_str()), nullptr) << object;
        for (const std::string& subScene : names.subScenes) {
            // Asserted inside the loop on purpose: a place with no sub-scenes in the table is not
            // required to have a scene, while one that has them must not be dereferenced without
            // it.
            ASSERT_NE(pPlace->GetScene(), nullptr);
            EXPECT_TRUE(PlaceSDK::FindSubScene(*pPlace->GetScene(), subScene.c_str())) << subScene;
        }
    }
    // The graves' hint areas: one object a grave, numbered by its name.
    {
        Engine::CRefPtr<PlaceSDK::CPlaceFile> pSelector = pPlaces->LoadPlaceFile("place/selector.place", false);
        // A set drops the order and repeats, so the comparison is about which numbers occur. A
        // missing grave fails it, and so does an object whose name gives a number outside 1 to 7;
        // two objects with the same number do not.
        std::set<int32_t> graves;
        for (PlaceSDK::CPlaceObject* pObject : pSelector->FindLayer("grave_area")->GetLayer()->GetObjects())
            graves.insert(ParseGraveNumber(pObject->GetName()));
        EXPECT_EQ(graves, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    }
    // The piano's keys: at least three objects that answer a tap, each with its sub-scene of the same name.
    for (const char* pChapter : kRoadChapters) {
        const std::string file = std::string("place/") + pChapter + "/minigame_piano.place";
        SCOPED_TRACE(file);
        Engine::CRefPtr<PlaceSDK::CPlaceFile> pPlace = pPlaces->LoadPlaceFile(file.c_str(), false);
        PlaceSDK::CPlaceLayerInstance* pLayer = pPlace->FindLayer("bg");
        ASSERT_NE(pLayer, nullptr);
        // Counts the keys found, because a layer without tappable objects would otherwise pass the
        // loop with nothing checked.
        int32_t nKeys = 0;
        for (PlaceSDK::CPlaceObject* pObject : pLayer->GetLayer()->GetObjects()) {
            // The property is asked for only after it is known to exist, so objects without "Tap"
            // are passed over in the same way as those with it set to false.
            if (!pObject->HasProperty("Tap") || !pObject->GetBoolProperty("Tap"))
                continue;
            ++nKeys;
            // The name of the object serves as the name of the sub-scene, so renaming one of the
            // two in the place file breaks the pair.
            EXPECT_TRUE(PlaceSDK::FindSubScene(*pPlace->GetScene(), pObject->GetName().CStr()))
                << pObject->GetName().CStr();
        }
        EXPECT_GE(nKeys, 3);
    }
    pPlaces = nullptr;
}

// A dialog layer: its first object is the root of the class named, every further object a control whose "id" the
// dialog finds; a child given with a class must be of that class.
struct SDialogNames {
    // The name of the layer in the place file, which is also what the failure trace shows beside
    // the file.
    std::string layer;
    // Empty when the class is not compared. The root must have a "class" property even then.
    std::string rootClass;
    // Pairs of an "id" and a class; an empty class means that only the presence of the control is
    // checked. Ids need to be distinct only within one dialog: 1001 stands in many of the layers
    // below.
    std::vector<std::pair<int32_t, std::string>> children;
};

// Both ends are included and no class is demanded: Ids(1001, 1003) gives 1001, 1002 and 1003, each
// with an empty class. A first id above the last gives an empty list.
std::vector<std::pair<int32_t, std::string>> Ids(int32_t nFirst, int32_t nLast)
{
    std::vector<std::pair<int32_t, std::string>> ids;
    for (int32_t n = nFirst; n <= nLast; ++n)
        ids.emplace_back(n, "");
    return ids;
}

// Each dialog is checked twice. First its layer is read as data, for the class of the root and the
// ids and classes of the children; then the engine's builder makes real controls from the same
// layer and the children are looked for again in the result.
TEST_F(SampleRoadNamesTest, EveryDialogTheRoadOpensHasItsClassAndChildren)
{
    // The options in a chapter; the menu's have the credits button 1498 too.
    const std::vector<std::pair<int32_t, std::string>> options = {
        {1500, ""}, {1501, ""}, {1502, "CMenuCheckButton"}, {1503, "CMenuSlider"}, {1504, "CMenuSlider"},
        {1505, "CMenuCheckButton"}};
    // A copy with one id added at the end. The position doesn't matter, since children are found
    // by id.
    std::vector<std::pair<int32_t, std::string>> menuOptions = options;
    menuOptions.emplace_back(1498, "");
    std::vector<std::pair<int32_t, std::string>> mainMenu;
    // Ids 1001 to 1008 must be buttons; 1009 is the exception and must be a static control.
    for (int32_t n = 1001; n <= 1008; ++n)
        mainMenu.emplace_back(n, "CMenuButton");
    mainMenu.emplace_back(1009, "CMenuStatic");
    std::vector<std::pair<int32_t, std::string>> gameMode = {{1506, ""}, {1507, ""}, {1508, "CMenuRadioButton"},
                                                             {1509, "CMenuRadioButton"}};
    // Continues from 1509, so the dialog is asked for all ids from 1506 to 1516, with a class
    // demanded only of the two radio buttons.
    for (const auto& id : Ids(1510, 1516))
        gameMode.push_back(id);
    const std::vector<std::pair<std::string, std::vector<SDialogNames>>> places = {
        {"place/game.place",
         {{"menu", "CQuestMenuDlg",
           {{1003, ""}, {1004, ""}, {1005, ""}, {1006, ""}, {1007, ""}, {1008, ""}, {1009, ""}, {1010, ""},
            {1011, ""}, {1012, ""}, {1013, ""}}},
          {"menubutton", "CQuestMenuButtonDlg", {{1001, ""}, {1003, ""}, {1005, ""}}},
          {"Video-dlg", "CPartVideoMenuDlg", {{1001, ""}}},
          {"gamepause", "CQuestGamePauseDlg", {{1000, ""}, {1001, ""}, {1002, ""}, {1004, ""}}},
          {"gamepause_with_guide", "CQuestGamePauseDlg", {{1000, ""}, {1001, ""}, {1002, ""}, {1004, ""}, {1005, ""}}},
          {"exit-confirm", "CQuestExitConfirmDlg", Ids(1001, 1003)},
          {"msgbox", "CQuestMsgBoxDlg", {{1002, ""}}},
          {"hidden-result-dlg", "CQuestHiddenResultDlg", {{1002, "CPuzzleHOResultStatic"}, {1003, ""}}},
          {"skip-confirm", "CQuestSkipDlg", Ids(1001, 1002)},
          {"location-complete", "CQuestLocationCompleteDlg", {}},
          {"skip-tutorial", "CQuestSkipTutorialDlg", Ids(1001, 1002)},
          {"QuestHintDlg", "CQuestHintDlg", {}}}},
        {"place/options.place",
         {{"OptionsWithCreditsDlg", "CQuestOptionsDlg", menuOptions}, {"OptionsDlg", "CQuestOptionsDlg", options}}},
        {"place/mainmenu.place",
         {{"MainMenuDlg", "CMainMenuDialog", mainMenu},
          {"backDlg", "CBackButtonDialog", {}},
          {"FirstProfileDlg", "", {{1700, ""}, {1701, "CMenuEdit"}, {1702, ""}}},
          {"GameModeDlg", "CQuestGameModeDlg", gameMode},
          {"ProfilesDlg", "", {{1101, ""}, {1102, ""}, {1103, ""}, {1104, ""}, {1105, "CPlayersList"}, {1106, ""}}},
          {"ProfileNameDlg", "", {{1200, ""}, {1201, "CMenuEdit"}, {1202, ""}, {1203, ""}}},
          {"ProfileDeleteDlg", "", Ids(1400, 1402)},
          {"ProfileCorrupted", "", {{1710, ""}}},
          {"ExtrasDlg", "CQuestExtrasDlg", {{1801, ""}}},
          {"ExtrasViewDlg", "CQuestExtrasViewDlg", Ids(1901, 1905)},
          {"ExtrasClosedDlg", "", Ids(1807, 1808)},
          {"MusicPlayerDlg", "", {{3001, ""}}},
          {"NameErrorDlg", "", Ids(2120, 2121)},
          {"InstallResultDlg", "", {{2030, ""}}},
          {"ExitDlg", "", Ids(1010, 1011)}}},
        {"place/trophymenu.place",
         {{"TrophyRoomDlg", "CQuestTrophyRoomDlg", Ids(2006, 2007)},
          {"TrophyBuyDlg", "", Ids(2010, 2012)},
          {"TrophyErrorDlg", "", {{2020, ""}, {2012, ""}}}}},
        {"place/common.place",
         {{"MiniGameHint", "CQuestHintDlg", {{1002, ""}}},
          {"skip-confirm", "CQuestSkipDlg", Ids(1001, 1002)},
          {"minigame-close-confirm", "CQuestMinigameCloseDlg", Ids(1001, 1002)}}},
        {"place/notebook.place", {{"dlg", "CQuestNoteBookDlg", {{1002, ""}}}}},
        {"place/strategy_guide.place", {{"dlg", "CQuestGuideDlg", {{1002, ""}}}}},
        {"place/chapter1/minigame_menu.place",
         {{"bg", "CMiniGameMenuDlg", {{1001, ""}, {1002, "CPuzzleHintButton"}, {1003, ""}, {1004, ""}, {1005, ""}}}}},
        {"place/chapter4/minigame_menu.place",
         {{"bg", "CMiniGameMenuDlg", {{1001, ""}, {1002, "CPuzzleHintButton"}, {1003, ""}, {1004, ""}, {1005, ""}}}}},
    };
    // The application hands out more general types, while the test needs the root and the building
    // call of these classes. The casts give null for an object of another class, which the two
    // assertions catch before use.
    auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(m_app.GetDesktop());
    auto* pBuilder = dynamic_cast<Engine::Controls::CControlsBuilder*>(m_app.GetBuilder());
    ASSERT_NE(pDesktop, nullptr);
    ASSERT_NE(pBuilder, nullptr);
    // One holder serves all the place files of the test.
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> pPlaces(new PlaceSDK::CPlaceFileHolder(&m_app.Graphics()));
    for (const auto& [file, dialogs] : places) {
        Engine::CRefPtr<PlaceSDK::CPlaceFile> pPlace = pPlaces->LoadPlaceFile(file.c_str(), false);
        // The trace names file and layer together, because some layer names, such as
        // "skip-confirm" and "dlg", occur in more than one place file.
        for (const SDialogNames& dialog : dialogs) {
            SCOPED_TRACE(file + " " + dialog.layer);
            PlaceSDK::CPlaceLayerInstance* pLayer = pPlace->FindLayer(dialog.layer.c_str());
            ASSERT_NE(pLayer, nullptr);
            // The order of the objects carries meaning: index 0 is taken as the root and the
            // search for children starts at index 1. Putting another object first in the layer
            // would fail the class check.
            const std::vector<PlaceSDK::CPlaceObject*>& objects = pLayer->GetLayer()->GetObjects();
            ASSERT_FALSE(objects.empty());
            // Checked after the layer is known to hold an object, and before the class is read for
            // the comparison.
            ASSERT_TRUE(objects[0]->HasProperty("class"));
            if (!dialog.rootClass.empty()) {
                EXPECT_STREQ(objects[0]->GetStringProperty("class").CStr(), dialog.rootClass.c_str());
            }
            for (const auto& [nId, childClass] : dialog.children) {
                // Null marks that nothing was found yet, and it also ends the search: the first
                // object with the id is taken, and a second one with the same id goes unnoticed.
                const PlaceSDK::CPlaceObject* pChild = nullptr;
                // Starting at 1 keeps the root out, so an id on the root itself can't stand in for
                // a missing child.
                for (size_t i = 1; i < objects.size() && pChild == nullptr; ++i)
                    if (objects[i]->HasProperty("id") && objects[i]->GetIntProperty("id") == nId)
                        pChild = objects[i];
                // Ends the test on a missing child, since its class is read through the pointer
                // next.
                ASSERT_NE(pChild, nullptr) << nId;
                if (!childClass.empty()) {
                    EXPECT_STREQ(pChild->GetStringProperty("class").CStr(), childClass.c_str()) << nId;
                }
            }
            // Built as the game builds it: every class is registered and every "text_id" is in the locale.
            Engine::CRefPtr<Engine::Controls::CBaseControl> pDialog;
            const Engine::CRefPtr<Engine::Controls::CBaseControl> pRoot(pDesktop->GetRoot());
            // The dialog is built under the desktop's root. A throw ends the test here, before the
            // lookups go through the empty pointer.
            ASSERT_NO_THROW(pDialog = pBuilder->CreateControls(pRoot, pLayer->GetLayer(), nullptr));
            // The earlier search showed that the object is in the file; this one shows that the
            // built dialog can reach it by id, which is how code that works with controls gets at
            // it.
            for (const auto& child : dialog.children)
                EXPECT_TRUE(pDialog->FindChild(child.first)) << child.first;
            // The dialogs of all turns share the desktop's root as parent, so each is taken down
            // before the next one is built.
            pDialog->Destroy();
        }
    }
    pPlaces = nullptr;
}

// Collects the ids of the texts, partly written out and partly made from numbers, and checks that
// each is in the locale. Then it goes through the fonts and compares the glyphs of each with the
// characters of all those texts.
TEST_F(SampleRoadNamesTest, EveryTextAndFontTheRoadShowsIsInTheLocale)
{
    // These ids are used twice: for the lookup in the locale and, further down, as the source of
    // the characters the fonts must have. An id added here therefore widens both checks.
    std::vector<std::string> strings = {
        "WINDOW_TITLE", "FIRST_PROFILE_NAME", "FIRST_PROFILE_MESSAGE", "CREATE_PROFILE_MESSAGE",
        "RENAME_PROFILE_MESSAGE", "PROFILE_NAME_SHORT", "PROFILE_NAME_EXISTS", "CONFIG_SAVE_ERROR",
        "MAINMENU_WELCOME_NAME",
        "HINT_SECRET_WORLD", "TROPHY_COST", "TROPHY_NOT_ENOUGH_COINS", "FREEMODE_LOCK", "EXIT_GAME_CONFIRM",
        "BUTTON_YES", "BUTTON_NO", "CLASSIC_HO_RESULT_MSG", "COIN_COUNTER", "HINT_MESSAGES_HO", "HINT_COINS",
        "HINT_BACK", "CLASSIC_HO_HINT", "TUTORIAL_COMBINE", "COMBINE_WRONG", "INCORRECT_USE_MESSAGE_1",
        "INCORRECT_CLICK_MESSAGE_1", "SKIP_MINIGAME", "MINIGAME_PUZZLE_COMPLETE",
        "MINIGAME_PUZZLE_SKIP", "STRATEGY_GUIDE_BULLET", "STRATEGY_GUIDE_PAGE",
        // The review question after a chapter's end.
        "REVIEW_POST_TEXT", "REVIEW_POST_NEXT_TIME", "REVIEW_POST_YES",
        // The hidden-object scene's words.
        "HO_FEATHER", "HO_CUP", "HO_BELL",
        // The captions of the panel's items in the hall.
        "ITEM_ROPE", "ITEM_HOOK", "ITEM_GRAPNEL", "ITEM_MAP", "ITEM_MAP_HALF"};
    // Makes 21 ids, three for each of the seven graves, from "MAINMENU_GRAVE1_STRING1" to
    // "MAINMENU_GRAVE7_STRING3".
    for (int32_t i = 1; i <= 7; ++i)
        for (int32_t k = 1; k <= 3; ++k)
            strings.push_back("MAINMENU_GRAVE" + std::to_string(i) + "_STRING" + std::to_string(k));
    // The achievements the game awards (a chapter's first won puzzle, quick finds, a chapter's end), with the
    // notice's header.
    strings.push_back("ACHIEVEMENT_EARNED");
    std::vector<int32_t> achievements;
    FillAchievementIds(achievements);
    // Four texts per achievement. An id of 5, for example, would ask for "ACHIEV_5_TITLE",
    // "ACHIEV_5_DESC", "ACHIEV_5_TASK" and "ACHIEV_5_ID".
    for (int32_t nId : achievements)
        for (const char* pKind : {"_TITLE", "_DESC", "_TASK", "_ID"})
            strings.push_back("ACHIEV_" + std::to_string(nId) + pKind);
    // The text ids spell the chapter in capitals, so the lower-case list of folder names can't be
    // used here and the two lists have to be changed together. Each chapter adds its map title and
    // three location names.
    for (const char* pChapter : {"CHAPTER1", "CHAPTER4"}) {
        strings.push_back(std::string(pChapter) + "_MAP_TITLE");
        for (int32_t i = 1; i <= 3; ++i)
            strings.push_back(std::string(pChapter) + "_MAP_LOCATION" + std::to_string(i));
    }
    // The fonts are named apart from the texts, with no record of which font draws which text.
    const char* const kFonts[] = {
        "loading_chapter", "titles_thank_you", "titles_incumbency", "titles_names", "main_intro_text", "titles_skip",
        "main_menu", "dialog", "debug", "game_mode", "game_mode_body", "hello", "change_player", "enter_name",
        "player_name", "person_large_yellow", "person_small_yellow", "person_small_white", "fraction", "HO_white",
        "HO_yellow", "book", "numbers", "book_evidence", "skip", "click", "13_item", "sg_text", "minigame_complete"};

    Engine::CLocaleManager& locale = m_app.GetLocaleManager();
    // Only records a failure, so one run reports all the missing texts.
    for (const std::string& id : strings)
        EXPECT_NE(locale.FindStringPtr(id.c_str()), nullptr) << id;
    // Every font draws from its sprite of the fonts' file, a frame per glyph, and has every character of the road's
    // texts: a character a font lacks stops the game as it ends.
    Engine::CRefPtr<Engine::Graphics::CSprFile> pGlyphs =
        m_app.Graphics().GetSprFileManager()->OpenFile("spr/fonts.spr", true);
    for (const char* pFont : kFonts) {
        SCOPED_TRACE(pFont);
        // A pointer, because the lookup returns a reference that can't be bound outside the
        // assertion that guards it. The address taken inside is used by the rest of the loop.
        const Engine::CLocaleManager::CFontInfo* pInfo = nullptr;
        ASSERT_NO_THROW(pInfo = &locale.FindFont(pFont));
        // The font names its sprite, so the two are tied through the locale data and not through
        // the name of the font.
        const auto* pSprite = pGlyphs->FindAnimSpriteOrNull(pInfo->m_sprite);
        ASSERT_NE(pSprite, nullptr) << pInfo->m_sprite.CStr();
        // The counts must be equal, not merely sufficient: a sprite with a frame too many fails as
        // well, since frames and glyphs would no longer stand one to one.
        EXPECT_EQ(pSprite->m_Frames.size(), pInfo->m_glyphs.size());
        // Gathers the codes once per font, so each character of the texts is a quick lookup.
        // Repeated codes fall together, which is why the count below can only be 0 or 1.
        std::set<uint32_t> codes;
        for (const Engine::CLocaleManager::CGlyph& glyph : pInfo->m_glyphs)
            codes.insert(glyph.m_nCode);
        // What a player types as a profile's name.
        for (uint32_t nCode = 32; nCode <= 126; ++nCode)
            EXPECT_EQ(codes.count(nCode), 1u) << nCode;
        // With no record of which font shows which text, each font is held to the characters of
        // all the texts. A new text with an unusual character thus asks for that glyph in each
        // font of the list.
        for (const std::string& id : strings) {
            const Engine::CString* pText = locale.FindStringPtr(id.c_str());
            // A missing text has already been reported by the loop above. Skipping it keeps the
            // null from being dereferenced and lets the fonts be checked against the rest.
            if (pText == nullptr)
                continue;
            // The comparison needs whole characters and not bytes: an accented letter such as é
            // takes two bytes in UTF-8 but is one wide character, which is what the glyph codes
            // are compared with.
            const Engine::CWString wide = Engine::Utf8ToWide(*pText);
            // The line break is exempt, so a text of several lines doesn't demand a glyph for it.
            for (int32_t i = 0; i < wide.GetLength(); ++i)
                EXPECT_TRUE(codes.count(wide[i]) != 0 || wide[i] == u'\n') << id << " character " << int(wide[i]);
        }
    }
}

// Lists the parts of the sound bank with the ids wanted from each, loads the bank from its XML
// file, and checks three things per part: that it exists, that the listed ids are in it, and that
// the file behind every entry, listed or not, can be decoded.
TEST_F(SampleRoadNamesTest, EverySoundTheRoadPlaysIsInItsPartAndItsFileDecodes)
{
    // Empty lists still ask for something: the part must exist, and whatever sounds it holds must
    // decode.
    struct SPartNames {
        std::string part;
        std::vector<std::string> effects;
        std::vector<std::string> music;
    };
    // An id is looked up only in the part it is listed under, so a sound used from two parts is
    // listed in both, as "book_open" is for "game" and for the chapters.
    std::vector<SPartNames> parts = {
        {"common", {"button1", "button2"}, {}},
        // The menu's buttons sound from "common".
        {"mainmenu", {"mainmenu_grave", "chains_action", "trophy_buy"}, {"music"}},
        {"intro", {}, {"music"}},
        {"intro2", {}, {"music"}},
        // The game part's own bank: the sounds of moves, the inventory, the books and the balloons.
        {"game",
         {"move_to_location", "zoom", "window_zoom", "window_zoom_out", "new_location", "location_push",
          "location_target", "hidden_part_found_fly", "hidden_part_found_fly_HO", "hidden_part_put",
          "hidden_item_select", "hidden_item_cancel", "ho_item_window", "location_complete", "history_pickup",
          "book_open", "book_close", "page_turn", "character_dialog_open", "character_dialog_close"},
         {}},
        {"minigame", {"minigame_open", "minigame_close", "minigame_complete"}, {}},
        // A note of each of the piano's seven keys.
        {"CMiniGamePiano",
         {"chapter2/location_quillmere_hall/minigame_piano_sound_1",
          "chapter2/location_quillmere_hall/minigame_piano_sound_2",
          "chapter2/location_quillmere_hall/minigame_piano_sound_3",
          "chapter2/location_quillmere_hall/minigame_piano_sound_4",
          "chapter2/location_quillmere_hall/minigame_piano_sound_5",
          "chapter2/location_quillmere_hall/minigame_piano_sound_6",
          "chapter2/location_quillmere_hall/minigame_piano_sound_7"},
         {}},
    };
    // Adds five parts per chapter: the chapter's own, three locations and the hidden-object scene.
    // With the seven above, 17 parts are checked.
    for (const char* pChapter : kRoadChapters) {
        // The chapter's bank: the feedback of clicks and uses, asked for by the game part wherever the player is.
        parts.push_back({pChapter,
                         {"cursor_over_book", "miss_click", "ho_wrong_click", "quest_fail", "wrong_combine",
                          "coin_put", "hidden_hint", "hidden_hint_charge", "book_open", "trophy_buy"},
                         {}});
        // Asked for by name only. The name joins the chapter and the place with an underscore, as
        // in "chapter1_location0".
        parts.push_back({std::string(pChapter) + "_location0", {}, {}});
        // The safe asks its location whether its roll still turns.
        parts.push_back({std::string(pChapter) + "_location1",
                         {"chapter2/location_library/library_safe_rotate",
                          "chapter2/location_library/library_safe_lever_turn",
                          "chapter2/location_library/library_safe_lever_turn_final"},
                         {}});
        parts.push_back({std::string(pChapter) + "_location2", {}, {}});
        parts.push_back({std::string(pChapter) + "_ho1", {}, {}});
    }

    // Declared before the bank because the bank is given its address: locals are destroyed in
    // reverse order, so the manager outlives the bank.
    CSoundManager manager;
    Engine::Sound::CSampleBank bank(&manager);
    Engine::Sound::CSampleBank::LoadFile("xml/sound.xml", bank, false);
    // Takes the entry type that samples and music both pass as, so one check serves the two lists
    // of a part.
    const auto Decodes = [](const Engine::Sound::CSampleBankEntry& entry) {
        Engine::Sound::CSamplePartList list;
        Engine::Sound::CSampleDecoderBase::OpenSampleFile(list, Engine::CString("ogg/") + entry.m_file);
        // A file that opens but has no length counts as a failure, the same as one that can't be
        // prepared.
        if (!list.Prepare() || list.GetTotalLength() == 0)
            return false;
        // One block of at most 4096 bytes is read. This shows that decoding starts and gives sound
        // data, not that the file is whole to its end.
        std::vector<uint8_t> buffer(4096);
        int32_t nBytes = static_cast<int32_t>(buffer.size());
        const bool bRead = list.Read(buffer.data(), nBytes, false) && nBytes > 0;
        // The result is kept in a variable first, so the files can be closed before it is
        // returned. The check runs over many files in one test.
        list.CloseAll();
        return bRead;
    };
    for (const SPartNames& names : parts) {
        SCOPED_TRACE(names.part);
        // A missing part ends the test, since the lookups and the loops below go through it.
        Engine::Sound::CSampleBankPart* pPart = bank.FindPart(names.part.c_str());
        ASSERT_NE(pPart, nullptr);
        for (const std::string& id : names.effects)
            EXPECT_NE(pPart->FindSample(id.c_str()), nullptr) << id;
        for (const std::string& id : names.music)
            EXPECT_NE(pPart->FindMusic(id.c_str()), nullptr) << id;
        // Goes through what the bank holds, not through the names listed above, so an entry that
        // no list mentions is still tried.
        for (const Engine::Sound::CSampleBankSample& sample : pPart->m_samples)
            EXPECT_TRUE(Decodes(sample)) << sample.m_id.CStr() << " " << sample.m_file.CStr();
        for (const Engine::Sound::CSampleBankMusic& music : pPart->m_music)
            EXPECT_TRUE(Decodes(music)) << music.m_id.CStr() << " " << music.m_file.CStr();
    }
}

// Checks that the settings exist, without judging their values, except for the number of notes in
// the piano's tune, which decides how many further keys are looked up.
TEST_F(SampleRoadNamesTest, EverySettingTheRoadReadsIsInTheGameSettings)
{
    // The names are matched as they are spelled in this list, odd spellings such as "pediod" and
    // "baloon" included. Correcting one only here would make the lookup ask for a different
    // setting.
    std::vector<std::string> settings = {
        "main_intro_skip_wait_time", "DIALOG_BELOW_BLACK_ALPHA", "selector_button_distance_from_left_percent",
        "trophyroom_min_baloon_width", "inventory_item_scale", "quest_menu_button_animation_fps", "stroke_fade_time",
        "person_fade_time", "quest_hint_start_time", "quest_hint_offset", "quest_hint_fade_time",
        "location_change_time", "location_change_zoom_time", "window_location_change_time",
        "window_location_zoom_time", "window_location_close_push_speedup", "window_location_bacground_max_zoom",
        "location_zoom_multiply", "location_fade_min_zoom", "render_black_max_alpha", "map_fade_time",
        "map_location_min_scale", "map_location_fade_time", "map_location_highlight_fade_time",
        "map_location_click_fade_time", "hint_charge_time", "hint_charge_in_ho_time", "expert_hint_charge_time",
        "expert_hint_charge_in_ho_time", "hint_border_width", "game_hint_glim_period", "game_hint_glim_pediod_delta",
        "full_auto_hint_time", "hint_fly_time", "hint_emitter_display_time", "back_button_hint_scale",
        "location_hint_distance_from_edge", "location_hint_distance_from_edge_down", "max_empty_clicks",
        "empty_click_reset_time", "cursor_freez_time", "message_max_show_time", "message_fade_in_time",
        "person_baloon_fade_time", "quest_fail_glim_delta_x", "quest_fail_glim_delta_y",
        "inventory_object_use_percent", "ho_hint_about_hidden_objects_delta_x", "ho_hint_about_hidden_objects_delta_y",
        "location_complete_pause_before_go_to_map", "panel_display_time_after_coin", "hidden_result_picture_scale",
        "hidden_result_picture_scale_delta", "fly_to_inventory_time", "fly_to_inventory_while_return_multiply",
        "fly_to_inventory_crossfade_time", "fly_to_inventory_scale_before_fly_time",
        "fly_to_inventory_scale_before_fly_zoom", "classic_hidden_fly_begin_zoom_out",
        "classic_hidden_fly_max_zoom_out_k", "inventory_upper_border_height", "objects_visible_in_text_hidden",
        "inventory_max_items", "inventory_one_menu_width", "inventory_one_decor_width",
        "quest_inventory_items_zoom_speed", "quest_inventory_items_zoom_amount_max", "coin_animation_delay",
        "coin_animation_time", "inventory_shadow_fade_time", "inventory_scroll_time", "inventory_fast_scroll_time",
        "shadow_pos_delta_x", "shadow_pos_delta_y", "inventory_fractional_numbers_offset_x",
        "inventory_fractional_numbers_offset_y", "classic_ho_inventory_fade_time", "classic_hidden_items_per_row",
        "classic_hidden_rows_count", "classic_hidden_row_height", "classic_hidden_text_alpha_fade_min",
        "hidden_stroke_amount_time", "picture_hidden_stroke_amount_time", "picture_hidden_last_object_delta_y",
        "combine_dlg_header_height", "combine_dlg_header_height_delta", "combine_dlg_fade_time",
        "combine_dlg_picture_scale", "combine_dlg_picture_scale_delta", "coin_board_down_shift", "coin_button_delta_x",
        "coin_button_delta_y", "coin_pic_delta_x", "coin_pic_delta_y", "coin_text_delta_x", "coin_text_delta_y",
        "coin_panel_minimized_bottom_deflate", "coin_panel_minimized_side_deflate", "back_button_y_offset",
        "hint_window_fade_duration", "minigame_wait_after_win", "minigame_fade_time", "minigame_fade_min_zoom",
        "minigame_fadein_delay", "minigame_fadeout_delay", "minigame_complete_text_fadeout_delay",
        "skip_charge_in_minigame_time", "expert_skip_charge_in_minigame_time", "skip_border_in_minigame_width"};
    CGameSettings& game = m_app.GetGameSettings();
    for (const std::string& name : settings)
        EXPECT_NE(game.Find(name.c_str()), nullptr) << name;
    // The piano's tune, under the key its place file makes ("/" and "." become "_").
    for (const char* pChapter : kRoadChapters) {
        // For chapter1 the path "place/chapter1/minigame_piano.place" becomes
        // "place_chapter1_minigame_piano_place", followed by "_sequence_note". The number of notes
        // stands under this key with "_num" added, the notes under the key with their index added.
        const std::string key = std::string("place_") + pChapter + "_minigame_piano_place_sequence_note";
        // Asserted before the number is read, so that the value used as the loop's bound comes
        // from a setting that exists.
        ASSERT_NE(game.Find((key + "_num").c_str()), nullptr) << key;
        const int32_t nNotes = game.GetInt((key + "_num").c_str());
        // A tune without notes would pass the loop below with nothing looked up.
        EXPECT_GE(nNotes, 1);
        // The index follows the key directly and counts from zero: with a number of 3, the keys
        // ending in "note0", "note1" and "note2" must exist.
        for (int32_t i = 0; i < nNotes; ++i)
            EXPECT_NE(game.Find((key + std::to_string(i)).c_str()), nullptr) << key << i;
    }
}

// Opens each particle file through a manager made for this test and looks up the emitters by name.
// A file listed without names must open and hold its particle data.
TEST_F(SampleRoadNamesTest, EveryEmitterTheRoadCreatesIsInItsParticleFile)
{
    struct SEmitters {
        std::string file;
        std::vector<std::string> names;
    };
    // The same kind of effect can be split over files, as the "item_inv" emitters are, so each
    // name is asked of the one file it is listed under.
    std::vector<SEmitters> files = {
        // The trails of items flying into the inventory.
        {"glim/objects.glim", {"item_inv_tail_ho", "item_inv_tail_quest"}},
        // The marks of active places, in the location's own view.
        {"glim/in-game-created.glim", {"active_place", "active_place_2"}},
        // Over the screen: clicks, misclicks, the hint's charge and use and its markers, a failed use, the notebook.
        {"glim/in-game-created-abs.glim",
         {"click", "hint_ready", "hint_used", "quest_fail", "cursor_crush", "hint_inv", "hint_tail", "book"}},
        {"glim/in-game-created-inventory.glim", {"item_inv_quest", "item_inv_ho", "item_inv_ho_stroke"}},
        // Read, with no emitter asked of them.
        {"glim/map.glim", {}},
        {"glim/selector-objects.glim", {}},
    };
    // Adds one file per chapter, such as "glim/chapter1/objects.glim", with no emitter demanded of
    // it.
    for (const char* pChapter : kRoadChapters)
        files.push_back({std::string("glim/") + pChapter + "/objects.glim", {}});

    // Local to the test, so the test itself has to release the files and shut the manager down.
    Engine::CGlimFileManager particles(&m_app.Graphics());
    for (const SEmitters& file : files) {
        SCOPED_TRACE(file.file);
        Engine::CRefPtr<Engine::CGlimParticleFile> pFile;
        ASSERT_NO_THROW(pFile = particles.OpenFile(file.file.c_str(), true));
        // The opened object wraps the particle data, and the wrapper being there doesn't show that
        // the data is. The emitters are looked up in the data, so it is checked first.
        ASSERT_NE(pFile->GetFile(), nullptr);
        for (const std::string& name : file.names)
            EXPECT_NE(pFile->GetFile()->FindEmitter(name.c_str()), nullptr) << name;
        // Each file is handed back in its own turn, so none opened here is still held when the
        // manager is shut down after the loop.
        particles.ReleaseFile(pFile);
    }
    particles.Shutdown();
}

// The lists the chapter's load reads: its locations and scenes, its playlist and the guide's and tutorial's roots.
TEST_F(SampleRoadNamesTest, EveryListTheChapterLoadReadsNamesItsEntries)
{
    // A failed assertion inside a lambda returns from the lambda and not from the test, so whoever
    // calls this has to find out for itself whether the document can be used. Such assertions also
    // require that it returns nothing, which is why the document is filled through a parameter.
    const auto Parse = [](const char* pPath, CXMLFile& xml) {
        CFileManager::CFile file;
        ASSERT_TRUE(file.OpenByString(pPath)) << pPath;
        ASSERT_NO_THROW(xml.Parse(file)) << pPath;
        ASSERT_NE(xml.GetRoot(), nullptr) << pPath;
    };
    // Collects one attribute from the direct children with the given name, in the order of the
    // document. Children without the attribute are left out, so they show up as a shorter list
    // when the caller compares.
    const auto Attributes = [](const CXMLElement& parent, const char* pChild, const char* pAttribute) {
        std::vector<std::string> values;
        for (int i = 0; i < parent.GetChildCount(); ++i) {
            const CXMLElement& child = *parent.GetChild(i);
            if (child.GetName().Equals(pChild) && child.GetAttributes().FindIndex(pAttribute) >= 0)
                values.push_back(child.GetAttributes().GetValue(pAttribute).CStr());
        }
        return values;
    };
    for (const char* pChapter : kRoadChapters) {
        SCOPED_TRACE(pChapter);
        CXMLFile xml;
        Parse((std::string("xml/") + pChapter + ".xml").c_str(), xml);
        // Stops the test if the parsing above failed, as the root used next may then be null.
        if (HasFatalFailure())
            return;
        const CXMLElement* pLocations = xml.GetRoot()->FindChild("locations");
        const CXMLElement* pScenes = xml.GetRoot()->FindChild("hos");
        ASSERT_NE(pLocations, nullptr);
        ASSERT_NE(pScenes, nullptr);
        // The road's locations (location2 is the games hall), then the quest rooms.
        std::vector<std::string> locations = {"location0", "location1", "location2"};
        locations.insert(locations.end(), SampleGame::QuestRooms().begin(), SampleGame::QuestRooms().end());
        // Equal means the same names in the same order and number. An extra location in the file
        // fails just as a missing one does, and a room added to the tool's list is expected here
        // at once.
        EXPECT_EQ(Attributes(*pLocations, "location", "filename"), locations);
        EXPECT_EQ(Attributes(*pScenes, "location", "filename"), std::vector<std::string>{"ho1"});
    }
    // The playlist's elements are named by the chapter's place in the order: the first and the second.
    CXMLFile playlist;
    Parse("xml/MusicPlaylist.xml", playlist);
    // The second name doesn't contradict the list of chapters: chapter4 is played second, so its
    // music is found under "chapter2".
    for (const char* pElement : {"chapter1", "chapter2"})
        EXPECT_NE(playlist.GetRoot()->FindChild(pElement), nullptr) << pElement;
    CXMLFile guide;
    Parse("xml/guide.xml", guide);
    for (const char* pElement : {"toc", "guide"})
        EXPECT_NE(guide.GetRoot()->FindChild(pElement), nullptr) << pElement;
    // The texts and fonts the videos' subtitles, the tutorial's steps and the trophies name are in the locale.
    Engine::CLocaleManager& locale = m_app.GetLocaleManager();
    // Calls itself for the children, which a lambda held in an auto variable can't do by name;
    // hence the std::function, captured by reference. That reference is valid because the calls
    // are made while the variable is in scope.
    std::function<void(const CXMLElement&)> CheckTexts = [&](const CXMLElement& element) {
        // The same three attributes are tried on each element, whatever its name, so the three
        // documents can share one walk.
        for (const char* pText : {"text_id", "title", "hint"}) {
            const Engine::CString& id = element.GetAttributes().GetValue(pText);
            if (!id.IsEmpty()) {
                EXPECT_NE(locale.FindStringPtr(id), nullptr) << element.GetName().CStr() << " " << id.CStr();
            }
        }
        // A font is looked up with a call that reports failure by throwing, unlike the texts,
        // whose lookup gives null.
        const Engine::CString& font = element.GetAttributes().GetValue("font");
        if (!font.IsEmpty()) {
            EXPECT_NO_THROW(locale.FindFont(font)) << font.CStr();
        }
        // Goes down through all levels, so a text on a deeply nested element is checked like one
        // near the root.
        for (int i = 0; i < element.GetChildCount(); ++i)
            CheckTexts(*element.GetChild(i));
    };
    for (const char* pPath : {"xml/tutorial.xml", "xml/trophy.xml", "xml/video.xml"}) {
        SCOPED_TRACE(pPath);
        CXMLFile other;
        Parse(pPath, other);
        // Parse can fail without ending the test, so the root may be missing here. The failure is
        // already recorded, and the loop goes on to the next document.
        if (other.GetRoot() != nullptr)
            CheckTexts(*other.GetRoot());
    }
}

// The blocks of the chapters' road that start a puzzle and a mini-game are enabled: the safe offers the hint button
// its hints, and the piano the game part starts from its block is won by its tune (a mini-game started from a block
// without the flag plays on after the right tune, and the chapter never ends).
TEST_F(SampleRoadNamesTest, ThePuzzleAndTheMiniGameOfTheRoadAreEnabled)
{
    // Chapter ids count from zero, so 0 and 3 stand for chapter1 and chapter4, the same two as in
    // the list of folder names.
    for (int32_t nChapterId : {0, 3}) {
        SCOPED_TRACE(nChapterId);
        // This reference keeps the game part alive to the end of the turn, also after the
        // application has let go of it as its current state.
        Engine::CRefPtr<CPartGame> pPart(new CPartGame(&m_app, nChapterId));
        // Made current, the game part loads its chapter.
        m_app.SetCurrentState(Engine::CRefPtr<Engine::CGameState>(pPart.Get()));
        // Both start as null and are set while the document is walked; one still null afterwards
        // means that no suitable block of that name was found.
        CQuestActionObjectController* pSafe = nullptr;
        CQuestActionObjectController* pPiano = nullptr;
        // Walks the blocks of the chapter that the game part has just loaded, so it has to come
        // after the part is made current.
        LogicSDK::CLogicIterator it(*pPart->GetChapter().GetChapterDocument(), false, false);
        while (it.Next()) {
            LogicSDK::CLogicBlock* pBlock = it.GetCurrent();
            // Leaves null for a controller of another class, so a "safe" or "piano" block of the
            // wrong kind is caught by the assertions after the loop.
            auto* pController = Engine::DynamicCast<CQuestActionObjectController>(pPart->FindControllerByBlock(pBlock));
            // The name compared is that of the block's master, not one held by the block itself.
            if (pBlock->GetMaster()->m_sName.Equals("safe"))
                pSafe = pController;
            else if (pBlock->GetMaster()->m_sName.Equals("piano"))
                pPiano = pController;
        }
        ASSERT_NE(pSafe, nullptr);
        ASSERT_NE(pPiano, nullptr);
        EXPECT_TRUE(pSafe->HasObjectFlag1());

        // Started from the controller of the block, not by making a piano directly, so that the
        // state of the block takes effect in the game. The application then holds the game as its
        // current one.
        pPart->GetLogicHost().StartMiniGame(pPiano, false);
        Engine::CRefPtr<CMiniGamePiano> pGame(Engine::DynamicCast<CMiniGamePiano>(m_app.GetCurrentMiniGame().Get()));
        ASSERT_TRUE(pGame);
        // The test keeps its own clock, so the run doesn't depend on real time.
        double fNow = 0.0;
        const auto step = [&] {
            // A sixteenth of a second, which a double holds exactly, so adding it many times
            // brings no rounding error.
            fNow += 0.0625;
            pGame->Update(fNow, 0.0625);
            pGame->StepUpdate(fNow, 0.0625);
        };
        // Waits for the fade-in before the first press. The bound of 100 steps, 6.25 seconds of
        // the test's clock, keeps a fade that never ends from hanging the test.
        for (int i = 0; i < 100 && pGame->IsFadingIn(); ++i)
            step();
        // An empty tune would press no key, and the check for the win would then say nothing about
        // playing.
        ASSERT_FALSE(pGame->GetTune().empty());
        for (int32_t nKey : pGame->GetTune()) {
            // The keys lie 90 apart from x = 190 at a height of 300, moved by the position of the
            // game's window. Note 3 is pressed at 190 + 270 = 460 plus the window's left edge.
            // Moving the keys in the place file means changing these numbers.
            m_app.PressLeft(190 + 90 * nKey + pGame->GetWindowLeft(), 300 + pGame->GetWindowTop());
            // The game sees the mouse only when it is updated, so the press gets a step of its own
            // before the button changes again. Without it, press and release would fall into one
            // update.
            step();
            m_app.SetButton(0, false, true);
            // A second step lets the game take in the button's change before the state is cleared
            // for the next note.
            step();
            m_app.ReleaseButtons();
        }
        // Checked right after the last note, with no further steps, so the win has to be noted
        // during the step of that key.
        EXPECT_TRUE(pGame->IsWon());
        // Taken down from the inside out: the mini-game first, while the part that started it is
        // still current, then the state, then the chapter's contents. The next turn of the loop
        // uses the same application and starts without this chapter's game.
        m_app.CloseMiniGame(pPart.Get(), fNow, 0.0625);
        m_app.SetCurrentState(nullptr);
        // Comes after the part has ceased to be the current state, so the application no longer
        // runs a chapter whose locations are gone.
        pPart->GetChapter().ClearLocationsAndObjects();
    }
}

}  // namespace
