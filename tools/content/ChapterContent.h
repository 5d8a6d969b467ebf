#pragma once
// The files a chapter's load reads, written under a content folder for the tests and the sample game: the chapter's
// list of locations and their places, its logic files, the sprite, place and particle files of the game part, the
// strategy guide and trophies, the music playlist (empty), the sample banks, the game settings and the locale with
// the chapter's strings and fonts. Pictures are plain one-colour rectangles unless a sprite is given; every dialog layer has the classes and
// control ids the game part looks up.
//
//   Content::SChapterData chapter;             // chapter 1: location0 to location2, ho1 and ho2
//   chapter.omit = {"xml/trophy.xml"};         // files left out
//   Content::WriteChapterData(dir.Path(), chapter);

#include "tools/content/StartupContent.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace LogicSDK {
class CLogicDocument;
class CLogicBlock;
class CLogicConnector;
}  // namespace LogicSDK

namespace Content {

struct SChapterData {
    // The folder under the content root ("data/" ...), with its slash.
    std::string folder = "data/";
    // One-based, as the file names count chapters.
    int32_t nChapter = 1;
    // The "location" elements under "locations" and "hos" of "xml/chapter%i.xml"; each gets its place.
    std::vector<std::string> locations = {"location0", "location1", "location2"};
    std::vector<std::string> hiddenObjectScenes = {"ho1", "ho2"};
    // The indices of the hidden-object logic files written ("logic/chapter%i_ho%i.logic").
    std::vector<int32_t> hiddenObjectLogic = {1};
    // The start-up set (banks, settings, locale, common and fonts sprite files, global loading place); a content set
    // of its own writes those with the chapter's banks, settings, title and fonts itself.
    bool bStartupFiles = true;
    // The optional files of the chapter.
    bool bLoadingPlace = true;
    bool bAnimationsPlace = false;
    // The files of the achievements and of touch devices.
    bool bAchievementFiles = true;
    bool bTouchFiles = true;
    // The in-game dialogs a player meets on the road (the pause button, the pause and the exit confirmation) laid
    // out as the player sees them, with pictures and captions; otherwise plain controls in a row at the top left.
    bool bRoadDialogs = false;
    // Items of the strategy guide's table of contents.
    int32_t nGuideEntries = 2;
    // Paths (under the folder) not written, layers of places left out ("place/game.place:msgbox"), locale string
    // ids and game settings left out, and "button1", the common part's press sound.
    std::set<std::string> omit;
    // Extra strings of the locale (id, text) and extra settings (name, value as written).
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::pair<std::string, std::string>> settings;
    // The game place's layer "inventory": the panel's object "inventory" (its rectangle on screen).
    SPlaceObject inventoryPanel{"inventory", 0.0f, 618.0f, 1024.0f, 150.0f, "", ""};
    // The "bg" layer of every location place, after its "workspace".
    std::vector<SPlaceObject> backgroundObjects;
    // Further "bg" objects and the sub-scenes (name, seconds) of one location's place, by the location's name.
    std::map<std::string, std::vector<SPlaceObject>> locationObjects;
    // Layers of one location's place after its "bg" ("stroke" outlines, layers named with '@' that the location
    // does not draw), by the location's name.
    std::map<std::string, std::vector<SPlaceLayer>> locationLayers;
    std::map<std::string, std::vector<std::pair<std::string, double>>> locationSubScenes;
    // Sprites of the chapter's items file, and of the game's common sprite file besides the cursors.
    std::vector<SSprite> itemSprites;
    // The chapter logic holds one location block per location and hidden-object scene, named after it, on its
    // first layer ("PlaceFile" its place, "LocationInitFlags" 1); these
    // add to it before it is written, and fill the hidden-object logic of an index (its layer is made).
    std::function<void(LogicSDK::CLogicDocument&)> chapterLogic;
    // Locations whose block is left out.
    std::set<std::string> locationsWithoutBlock;
    std::function<void(LogicSDK::CLogicDocument&, int32_t)> hiddenObjectLogicOf;
    // Classes of dialog roots in place of the game's own, by "place path:layer" ("place/notebook.place:dlg").
    std::map<std::string, std::string> dialogClasses;
    // The coin counter's text rectangle (the game place's layer "inventory", object "coins"), and the board at the
    // top centre it is drawn on ("inv-top-center" of "spr/game.spr"; empty: a plain one).
    SPlaceObject coinCounter{"coins", 462.0f, 52.0f, 100.0f, 24.0f, "", ""};
    std::vector<SImage> coinBoard;
    // The glint that runs over that board now and then ("coin_reflex", one frame per step of its run, drawn at the
    // board's top-left; empty: plain ones).
    std::vector<SImage> coinGlint;
    // The small touch screens' hidden-object panels by the device's name ("iphone-ho-inventory" of the game sprites
    // the device reads first, "spr/game@<device>.spr"; the others' is a plain plate): drawn from the panel's left
    // edge, its foot at the panel's, a word list's three rows are centred on its height.
    std::map<std::string, SImage> smallHoFrames;
    // Their inventory rows by the device's name, in the same file: the row's picture under its cells
    // ("iphone-complete-inventory", its height the distance the row slides) and the two pieces drawn over its ends
    // after the items ("iphone-inventory-cover-left" and "-right"); the others' are plain ones.
    struct SSmallRow {
        SImage row;
        SImage coverLeft;
        SImage coverRight;
    };
    std::map<std::string, SSmallRow> smallRows;
    // The common place's layer "CrystalsIcons": its first object is the coin counter's icon.
    std::vector<SPlaceObject> coinIcons = {{"coin", 0.0f, 0.0f, 24.0f, 24.0f, "spr/common.spr", "coin_icon"}};
    // The objects of the notebook place's layers "hystory" and "spells" (groups become pages).
    std::vector<SPlaceObject> notebookHistory;
    std::vector<SPlaceObject> notebookSpells;
    // The XML inside the guide file's "guide" element (its chapters) and inside the tutorial file's root (its parts).
    std::string guideChapters;
    std::string tutorialParts;
    // The game place as a device reads it first ("place/game@<device>.place"), by the device's name: each edits a
    // copy of the plain place's layers.
    std::map<std::string, std::function<void(std::vector<SPlaceLayer>&)>> gamePlaceVariants;
    // The tutorial's parts as a device reads them first ("xml/tutorial@<device>.xml"), by the device's name.
    std::map<std::string, std::string> tutorialPartsVariants;
};

// The place-file and integer properties a location block of the chapter logic carries, for logic made elsewhere.
void SetPlaceFileProperty(LogicSDK::CLogicBlock& block, const char* pName, const std::string& file);
void SetIntProperty(LogicSDK::CLogicBlock& block, const char* pName, int32_t nValue);
void SetStringProperty(LogicSDK::CLogicBlock& block, const char* pName, const std::string& value);
// Logic made elsewhere: a block named and put into the document's first layer; the first block of a name in any
// layer (none when there is none); a connector from a list of one block to a list of another, with its
// "ConnectorFlags" when they are not 0 (the connector, for properties of its own).
LogicSDK::CLogicBlock* AddBlock(LogicSDK::CLogicDocument& document, LogicSDK::CLogicBlock* pBlock,
                                const std::string& name);
LogicSDK::CLogicBlock* FindBlock(LogicSDK::CLogicDocument& document, const std::string& name);
LogicSDK::CLogicConnector* Wire(LogicSDK::CLogicDocument& document, LogicSDK::CLogicBlock* pSource,
                                int32_t nSourceList, LogicSDK::CLogicBlock* pTarget, int32_t nTargetList,
                                uint32_t nFlags = 0);
// The bytes of a logic file holding the document the function fills (a document of one layer before it).
std::string LogicFileBytes(const std::function<void(LogicSDK::CLogicDocument&)>& build);
// A chapter's folder name ("chapter<N>") and the place file of one of its locations.
std::string ChapterFolder(int32_t nChapter);
std::string ChapterPlace(int32_t nChapter, const std::string& location);

// The sprites of the common sprite file that the game part's HUD, hint visuals and balloons draw.
const std::vector<SSprite>& GamePartCommonSprites();
// A control of a dialog layer: its id and class at a place, showing a sprite (when named) and a caption (when
// given).
SPlaceObject ControlAt(int32_t nId, const char* pClass, float x, float y, float fWidth, float fHeight,
                       const std::string& sprFile = "", const std::string& sprite = "", const std::string& text = "");
// A plain framed plate of the size: a dark frame around the fill.
SImage Plate(int32_t nWidth, int32_t nHeight, uint32_t fill);
// A dialog layer: its root of the class and size at (0, 0), then its controls (id, class) in a row.
SPlaceLayer DialogOf(const char* pLayer, const char* pClass,
                     const std::vector<std::pair<int32_t, const char*>>& controls, float fWidth = 400.0f,
                     float fHeight = 200.0f);
// The font ids the chapter load makes, and the settings it reads with values that work.
// The locale texts of a chapter: wrong uses and clicks, the misclick freeze.
const std::vector<std::pair<std::string, std::string>>& ChapterStrings();
const std::vector<std::string>& ChapterFonts();
// The locale strings the chapter's dialogs and balloons show, with texts that work.
const std::vector<std::pair<std::string, std::string>>& ChapterStrings();
const std::vector<std::pair<std::string, std::string>>& ChapterSettings();
// The achievement ids whose icons and texts the chapter's content holds, in their platform order.
const std::vector<int32_t>& AchievementIds();

// Puts the text before the first mark in a file the chapter's writer made (the parts of "xml/sound.xml", the
// strings and fonts of "xml/Locale.xml", the settings of "xml/game.xml"); a file without it stays as it is.
void InsertBefore(const std::string& path, const std::string& mark, const std::string& text);

// Writes every file the data asks for; throws std::runtime_error when one cannot be written.
void WriteChapterData(const std::string& root, const SChapterData& data = SChapterData());

}  // namespace Content
