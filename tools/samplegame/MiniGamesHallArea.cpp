// The games hall of the road chapters (location2): a stand for every mini-game of the sample. A click on a stand runs
// the stand's action block, whose output starts the game's action-object block; the block names the class, its
// scene place and the chapter's frame place, and the game part has the registry make the game by that name. A won,
// skipped or closed game leaves the player in the hall again.

#include "tools/samplegame/MiniGamesHall.h"

#include "tools/samplegame/Pictures.h"
#include "tools/samplegame/SampleFonts.h"
#include "tools/samplegame/SampleGame.h"

#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlacePropertyValue.h"

#include <cctype>

namespace SampleGame {

namespace {

using Content::AddBlock;
using Content::ChapterFolder;
using Content::ChapterPlace;
using Content::FindBlock;
using Content::SetStringProperty;
using Content::Wire;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicDocument;

// HallLogic passes this as the last argument of Wire for the two wires that end at a location
// block. The constant below it takes the same place on the wires that end at a game's block, so
// the value has to suit the kind of block the wire leads to.
constexpr uint32_t kHallMoveToLocation = 0x80;
constexpr uint32_t kHallStartMiniGame = 0x2000;

// Six stands a row, three rows, above the inventory panel.
constexpr float kStandWidth = 140.0f;
// The steps are larger than the plate, so neighbours stay 20 apart across and 30 apart down. The
// sixth stand starts at 44 + 5 * 160 = 844 and ends at 984, inside the 1024 wide backdrop; the
// third row starts at 110 + 2 * 130 = 370 and ends at 470, above the "Back" plate at 520. A change
// to one of these numbers needs both sums done again.
constexpr float kStandHeight = 100.0f;
constexpr float kStandLeft = 44.0f;
constexpr float kStandTop = 110.0f;
constexpr float kStandStepX = 160.0f;
constexpr float kStandStepY = 130.0f;
constexpr size_t kStandsPerRow = 6;

// An object block of a place object of the location's "bg" layer, shown and active from the start.
CLogicBlock* HallObjectBlock(CLogicDocument& document, const std::string& name, int32_t nChapter,
                             const std::string& location)
{
    // The one name serves twice, as the block's name and as the last part of the path to the place
    // object. It must therefore equal the object's name in that location's "bg" layer, which holds
    // because HallObjects and HallDoorObject build their names the same way.
    CLogicBlock* pBlock = AddBlock(document, document.CreateObjectBlock(), name);
    PlaceSDK::CPlaceObjectPath path;
    path.m_sFile = ChapterPlace(nChapter, location).c_str();
    path.m_sLayer = "bg";
    path.m_names.emplace_back(name.c_str());
    LogicSDK::SetTypedProperty(pBlock->m_properties, "PlaceObject", PlaceSDK::PROPERTY_PLACE_OBJECT, path);
    Content::SetIntProperty(*pBlock, "InitFlags", 3);
    return pBlock;
}

// A click on the object runs an action block (one without inputs) whose own outputs follow; it returns the action.
// The action's list 1 joins the object's list 1, where the hint search finds what a click on the object does.
CLogicBlock* HallClick(CLogicDocument& document, const std::string& action, CLogicBlock* pObject)
{
    CLogicBlock* pAction = AddBlock(document, document.CreateActionBlock(), action);
    // List 1 is taken by this link back to the object, so callers wire what the click leads to
    // from list 2 of the returned action, as HallLogic does.
    Wire(document, pAction, 1, pObject, 1);
    return pAction;
}

Content::SImage HallPlate(const CSampleFont& font, int32_t w, int32_t h, uint32_t fill, const std::string& label)
{
    Content::SImage image = Content::Plate(w, h, fill);
    // The text gets the plate's middle as its x and half of the height left over by one line as
    // its top, so a single line sits centred at any plate size.
    font.DrawCentred(image, w / 2, (h - font.GetLineHeight()) / 2, label, kPale);
    return image;
}

}  // namespace

std::vector<SHallGame> HallGames(int32_t nChapter)
{
    // The position in this list decides a stand's place and the shade of its plate. The eighteen
    // entries fill the three rows exactly, and HallSprites has a shade for three rows only, so the
    // list must not grow without a new layout and a fourth shade. Each name must be unique, since
    // object, sprite, block and hint names are built from it. Only the piano's place file depends
    // on the chapter.
    return {{"CMiniGameBooks", "place/chapter2/minigame_books.place", "books", "Books",
             "Pick a book up with a click and put it on the right shelf with another; a right click turns it. Lay the "
             "lying books first."},
            {"CMiniGameBookShelf", "place/chapter1/minigame_bookshelf.place", "boxes", "Boxes",
             "The boxes with the blue ribbon open and shut together, and the box with the question mark moves another "
             "at random. Open it first."},
            {"CMiniGameSpiritBoard", "place/chapter1/minigame_spiritboard.place", "spiritboard", "Spirit board",
             "The spirit whispers HOPE. The wooden pointer follows the mouse: click when its window shows H, then O, "
             "P and E."},
            {"CMiniGameBugsTablet", "place/chapter6/minigame_bugstablet.place", "bugs", "Bugs",
             "The chalk line shows each bug's way home. Press the arrow that points along its next stretch."},
            {"CMiniGameBump", "place/chapter4/minigame_bump.place", "bump", "Bump",
             "Drag the top piece of a pile onto the board and turn it with a right click until its bright edge is at "
             "the top: the four quarters close the round picture."},
            {"CMiniGameFifteen", "place/chapter6/minigame_fifteen.place", "fifteen", "Fifteen",
             "Only the four sunset tiles count: bring tiles 1, 2, 3 and 4 to the top row, from left to right."},
            {"CMinigameDummies", "place/chapter2/minigame_wigs.place", "wigs", "Wigs",
             "The auburn wig goes on the left dummy, the golden one in the middle. Each needs its cap before its bow."},
            {"CMiniGamePuzzle", "place/chapter3/minigame_puzzle.place", "strips", "Strips",
             "Click a strip, then another, to swap them; the button under a strip turns it. The pale band runs along "
             "the top."},
            {"CMiniGameRad", "place/chapter1/minigame_ruins.place", "stones", "Stones",
             "Press two stones: the same signs stay open, others close again. Remember where each sign was."},
            {"CMiniGameLantern", "place/chapter1/minigame_lantern.place", "lantern", "Lantern",
             "Drag the cap onto the top of the outline on the right; then the glass and the base fit under it."},
            {"CMiniGameMirror", "place/chapter1/minigame_mirror.place", "mirror", "Mirror",
             "Drag a shard into its place in the frame, or click it and click again there: the crescent moon goes "
             "at the top left."},
            {"CMiniGamePotion", "place/chapter3/minigame_potion.place", "potion", "Potion",
             "Carry the herbs to the flask first; once the flask is full, carry the mushroom to the pot."},
            {"CMiniGameFishing", "place/chapter3/minigame_fishing.place", "fishing", "Fishing",
             "Click two fish of the same colour one after the other to catch them together."},
            {"CMiniGameGears", "place/chapter4/minigame_gears.place", "gears", "Gears",
             "Take a belt from the tray, click the iron main gear with the red knob, then the loose gear under the "
             "arrow on the right."},
            {"CMiniGameMemory", "place/chapter1/minigame_memory.place", "lamps", "Lamps",
             "Watch which lamps light up, then pull their cords in that order. Each round adds one lamp."},
            {"CMiniGamePiano", ChapterPlace(nChapter, "minigame_piano"), "piano", "Piano",
             "The tune on the music stand is E, C, D: play those three keys in that order."},
            {"CMiniGamePainting", "place/chapter5/minigame_painting.place", "painting", "Painting",
             "Copy the model beside the table. To mix, click a pot, the palette, a second pot and the palette "
             "again: red and blue make purple, yellow and blue green. The glass cleans the palette."},
            {"CMiniGameMaze", "place/chapter1/minigame_maze.place", "maze", "Maze",
             "Slide the star on the right one place left, then up into the free place of the top row."}};
}

std::string HallHintId(const SHallGame& game)
{
    // The name "books" gives "HINT_MINIGAME_BOOKS". The strings and the blocks' "HintTextLocaleID"
    // both take their id from here, so they cannot drift apart.
    std::string id = "HINT_MINIGAME_" + game.name;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : id)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
}

std::vector<std::pair<std::string, std::string>> HallHintStrings()
{
    std::vector<std::pair<std::string, std::string>> strings;
    // Any chapter number would do here: neither names nor hints depend on it, so one set of
    // strings serves the halls of all chapters.
    for (const SHallGame& game : HallGames(1))
        strings.emplace_back(HallHintId(game), game.hint);
    return strings;
}

Content::SPlaceObject HallStand(size_t nIndex)
{
    const auto column = static_cast<float>(nIndex % kStandsPerRow);
    // The division is done on whole numbers before the cast, which drops the remainder. Index 8
    // gives column 2 and row 1, so its stand is at x = 44 + 2 * 160 = 364 and y = 110 + 130 = 240.
    const auto row = static_cast<float>(nIndex / kStandsPerRow);
    // The name is a placeholder and the sprite fields are empty; HallObjects fills them in for
    // each game, while the rectangle can be used as it is.
    return {"stand", kStandLeft + kStandStepX * column, kStandTop + kStandStepY * row, kStandWidth, kStandHeight, "",
            ""};
}

// The size equals that of the door picture drawn in HallSprites; change both together.
Content::SPlaceObject HallDoor() { return {"hall_door", 20.0f, 430.0f, 90.0f, 140.0f, "", ""}; }

Content::SPlaceObject HallBack() { return {"hall_back", 44.0f, 520.0f, 140.0f, 60.0f, "", ""}; }

std::vector<Content::SPlaceObject> HallObjects(int32_t nChapter)
{
    const std::string items = "spr/" + ChapterFolder(nChapter) + "/items.spr";
    std::vector<Content::SPlaceObject> objects;
    const std::vector<SHallGame> games = HallGames(nChapter);
    for (size_t i = 0; i < games.size(); ++i) {
        Content::SPlaceObject stand = HallStand(i);
        // The sprite in HallSprites and the object block in HallLogic are named by the same rule,
        // "stand_" and the game's name. A change in one of the three breaks the link between
        // picture, object and click.
        stand.name = "stand_" + games[i].name;
        stand.sprFile = items;
        stand.sprite = stand.name;
        objects.push_back(stand);
    }
    Content::SPlaceObject back = HallBack();
    back.sprFile = items;
    back.sprite = back.name;
    objects.push_back(back);
    return objects;
}

Content::SPlaceObject HallDoorObject(int32_t nChapter)
{
    // The door is kept out of HallObjects because it stands in the other location: its block in
    // HallLogic looks for it in the "bg" layer of location1.
    Content::SPlaceObject door = HallDoor();
    door.sprFile = "spr/" + ChapterFolder(nChapter) + "/items.spr";
    door.sprite = door.name;
    return door;
}

std::vector<Content::SSprite> HallSprites(const CSampleFont& font)
{
    std::vector<Content::SSprite> sprites;
    // One shade for each row of stands, picked below by index / 6: stands 0 to 5 take the first, 6
    // to 11 the second and 12 to 17 the third.
    const uint32_t shades[] = {Rgba(70, 52, 96), Rgba(44, 78, 96), Rgba(90, 64, 40)};
    // Only names and labels are read from the list, and these are the same for every chapter.
    const std::vector<SHallGame> games = HallGames(1);
    for (size_t i = 0; i < games.size(); ++i)
        sprites.push_back({"stand_" + games[i].name,
                           {HallPlate(font, static_cast<int32_t>(kStandWidth), static_cast<int32_t>(kStandHeight),
                                      shades[i / kStandsPerRow], games[i].label)}});
    // The 140 x 60 here repeats the size in HallBack and has to follow it.
    sprites.push_back({"hall_back", {HallPlate(font, 140, 60, Rgba(60, 60, 70), "Back")}});
    // The door: an arch with the hall's name over it.
    Content::SImage door(90, 140, 0);
    FillRect(door, 0, 40, 90, 100, Rgba(50, 40, 70));
    // The circle spans the full width of 90 and reaches the top edge, while the rectangle before
    // it starts at 40 and runs down to 140. They overlap in one colour, which gives a rounded top
    // without a seam.
    FillCircle(door, 45.0f, 45.0f, 45.0f, Rgba(50, 40, 70));
    // The darker opening is painted last, over both shapes, and leaves a rim of 10 at the sides
    // and 6 at the bottom.
    FillRect(door, 10, 50, 70, 84, Rgba(30, 24, 44));
    font.DrawCentred(door, 45, 60, "Games", kGold);
    sprites.push_back({"hall_door", {door}});
    return sprites;
}

Content::SImage HallBackdrop(const CSampleFont& font)
{
    Content::SImage image(1024, 768);
    FillGradient(image, Rgba(36, 30, 52), Rgba(18, 14, 26));
    // The floor strip begins at 590, just under the "Back" plate's lower edge at 580, and 590 +
    // 178 reaches the picture's bottom at 768.
    FillRect(image, 0, 590, 1024, 178, Rgba(46, 36, 30));
    // At the top left, clear of the achievement notices and the coin plate at the top centre.
    font.Draw(image, 24, kLocationTitleTop, "The Games Hall", kGold);
    font.Draw(image, 24, kLocationTitleTop + font.GetLineHeight(), "A stand for every game", kGold);
    return image;
}

void HallLogic(CLogicDocument& document, int32_t nChapter)
{
    // Both location blocks are looked up, not made, so the chapter has to add them to the document
    // before it calls this.
    CLogicBlock* pHall = FindBlock(document, "location2");
    CLogicBlock* pRoom = FindBlock(document, "location1");
    // The location given to HallObjectBlock is where the clicked object stands, not where the move
    // leads: the door is in location1 and leads to location2, the plate the other way round.
    Wire(document, HallClick(document, "enter_hall", HallObjectBlock(document, "hall_door", nChapter, "location1")), 2,
         pHall, 0, kHallMoveToLocation);
    Wire(document, HallClick(document, "leave_hall", HallObjectBlock(document, "hall_back", nChapter, "location2")), 2,
         pRoom, 0, kHallMoveToLocation);
    for (const SHallGame& game : HallGames(nChapter)) {
        // Each game gets a chain of three blocks. For "books", the object block "stand_books" is
        // tied to the action "play_books", whose list 2 starts "game_books".
        CLogicBlock* pPlay =
            HallClick(document, "play_" + game.name, HallObjectBlock(document, "stand_" + game.name, nChapter, "location2"));
        // Types 1 (a mini-game) and flags 3: it can be won and may be skipped.
        CLogicBlock* pGame = AddBlock(document, document.CreateActionObjectBlock(), "game_" + game.name);
        LogicSDK::SetEnumProperty(pGame->m_properties, "ActionObjectType", 1, nullptr);
        LogicSDK::SetFlagsProperty(pGame->m_properties, "ActionObjectFlags", 3, nullptr);
        SetStringProperty(*pGame, "MiniGameClass", game.className);
        Content::SetPlaceFileProperty(*pGame, "PlaceFile", game.placeFile);
        // The menu frame always comes from the hall's own chapter, even where the game's place
        // file lies in another chapter's folder.
        SetStringProperty(*pGame, "MenuPlaceFile", ChapterPlace(nChapter, "minigame_menu"));
        SetStringProperty(*pGame, "HintTextLocaleID", HallHintId(game));
        Wire(document, pPlay, 2, pGame, 0, kHallStartMiniGame);
    }
}

}  // namespace SampleGame
