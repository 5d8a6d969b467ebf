#pragma once
// The files the main menu's resources and dialogs read, written under a content folder for the tests and the sample
// game, beside a chapter's content (which brings the start-up set, the options, trophy room and trophy menu places,
// the trophy room sprites and, with achievements, their place and sprites): the menu place "place/mainmenu.place"
// with every dialog layer, the menu scene "place/selector.place", an empty "place/achievments.place" when the
// chapter wrote none, the selector effect "glim/selector-objects.glim", the scene's pictures "spr/selector_scene.spr"
// and the sprite files "spr/selector.spr",
// "spr/mainmenu.spr", "spr/extras.spr" and "spr/extras_common.spr".
//
//   Content::WriteChapterData(dir.Path());
//   Content::SMenuData menu;
//   menu.omit = {"spr/selector.spr"};         // files left out
//   Content::WriteMenuData(dir.Path(), menu);

#include "tools/content/StartupContent.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Content {

struct SMenuData {
    // The folder under the content root ("data/" ...), with its slash.
    std::string folder = "data/";
    // Paths (under the folder) not written.
    std::set<std::string> omit;
    // The menu's fonts join the locale as one-glyph records over the chapter's fonts file; a writer that makes
    // fonts of its own leaves this off.
    bool bFontRecords = true;
    // When it holds a picture, the scene's backdrop shows it (sprite "backdrop" of "spr/selector.spr"); otherwise
    // the backdrop is a bare region.
    SImage backdrop;
    // The dialogs of the road (main menu, first profile, game mode, exit) laid out as a player sees them; otherwise
    // their controls stand in a row at the top left.
    bool bRoadLayout = false;
    // Pictures of dialog roots (by layer name) and controls (by "layer:id"), in the frames the control draws
    // (buttons: normal, hover, pressed, disabled): they become sprites of "spr/mainmenu.spr" the objects show.
    std::map<std::string, std::vector<SImage>> pictures;
    // Captions of controls by "layer:id" (their "text").
    std::map<std::string, std::string> captions;
    // The extras' icons ("icons" of "spr/extras_common.spr": each picture's look, then its look under the pointer);
    // plain ones when empty.
    std::vector<SImage> extrasIcons;

    // The chapter view the menu zooms into: a board standing in the scene with a picture of each chapter of the
    // order (the sixth the bonus chapter's, "pic_6_main_scene" of the group "chapter_6", with its locked look
    // "pic_6_lock_off_scene"), the mark "save<n>" of each over its picture and the bonus chapter's "shine". The
    // pictures are given as the view shows them, the board the screen's size; the scene holds them smaller by the
    // zoom, at the board's place, and its scene "zoom" moves the camera onto the board, so that the board fills the
    // screen at its end. Without a board the view's layers keep plain objects and the camera shows neither.
    struct SChapterView {
        SImage board;
        // The board's top-left corner in the scene and how many times the view magnifies it.
        float x = 0.0f;
        float y = 0.0f;
        float zoom = 1.0f;
        // Each picture's top-left corner on the board, as the view shows it.
        std::vector<std::pair<float, float>> places;
        std::vector<SImage> pictures;
        SImage lockedBonus;
        // The mark of a finished chapter, put at the top right corner of its picture, and the bonus chapter's shine,
        // centred on its picture.
        SImage finished;
        SImage shine;
    };
    SChapterView chapterView;
    // Touch devices whose screen is too small for the dialogs as they are, by name, with the share of their size the
    // menu draws its centred dialogs at there: each device reads its own menu and options places
    // ("place/mainmenu@<device>.place", "place/options@<device>.place"), whose centred dialogs and controls are
    // that much smaller, and sprites ("spr/mainmenu@<device>.spr", "spr/extras_common@<device>.spr") that draw
    // those dialogs' pictures at that share of their size. The main menu's column, the chapter view's way back and
    // the trophy room stand where the menu puts them and keep their size.
    std::map<std::string, float> deviceScales;
};

// The fonts and locale texts the menu adds to the chapter's locale, and its sound part "mainmenu" with "music".
const std::vector<std::string>& MenuFonts();
const std::vector<std::pair<std::string, std::string>>& MenuStrings();

// The effects of the menu's sound part that its scene plays.
const std::vector<std::string>& MenuSceneEffects();

// The dialog layers of "place/mainmenu.place": each root with its class and the controls the menu looks up; with
// the road's layout, the road's dialogs as a player sees them.
std::vector<SPlaceLayer> MenuDialogLayers();
std::vector<SPlaceLayer> MenuDialogLayers(bool bRoadLayout);

// Writes every file the data asks for; throws std::runtime_error when one cannot be written.
void WriteMenuData(const std::string& root, const SMenuData& data = SMenuData());

}  // namespace Content
