#include "tools/content/ChapterContent.h"

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlacePropertyType.h"
#include "sdk/place/PlacePropertyValue.h"
#include "tools/content/GlimBuilder.h"
#include "tools/content/TrophyRoomContent.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace Content {

namespace {

constexpr uint32_t kDialogColour = 0xFF604020u;

// The game's button controls: id and left edge in a row.
SPlaceObject Button(int32_t nId, const char* pClass = "CPuzzleButton")
{
    SPlaceObject button{"button" + std::to_string(nId), 10.0f + static_cast<float>(nId % 100) * 50.0f, 10.0f,
                        40.0f, 30.0f, "", ""};
    button.strings = {{"class", pClass}};
    button.ints = {{"id", nId}};
    if (IsPuzzleButtonClass(pClass))
        AddShownButtonWords(button);
    return button;
}

// A dialog layer: its root of the class, then its controls.
SPlaceLayer Dialog(const char* pLayer, const char* pClass, const std::vector<int32_t>& ids)
{
    SPlaceObject root{std::string(pLayer) + "_root", 0.0f, 0.0f, 400.0f, 200.0f, "", ""};
    root.strings = {{"class", pClass}};
    SPlaceLayer layer{pLayer, {root}};
    for (int32_t nId : ids)
        layer.objects.push_back(Button(nId));
    return layer;
}

}  // namespace

SPlaceLayer DialogOf(const char* pLayer, const char* pClass,
                     const std::vector<std::pair<int32_t, const char*>>& controls, float fWidth, float fHeight)
{
    SPlaceObject root{std::string(pLayer) + "_root", 0.0f, 0.0f, fWidth, fHeight, "", ""};
    root.strings = {{"class", pClass}};
    SPlaceLayer layer{pLayer, {root}};
    for (const auto& [nId, pControlClass] : controls)
        layer.objects.push_back(Button(nId, pControlClass));
    return layer;
}

SPlaceObject ControlAt(int32_t nId, const char* pClass, float x, float y, float fWidth, float fHeight,
                       const std::string& sprFile, const std::string& sprite, const std::string& text)
{
    SPlaceObject control{"control" + std::to_string(nId), x, y, fWidth, fHeight, sprFile, sprite};
    control.strings = {{"class", pClass}};
    if (!text.empty())
        control.strings.emplace_back("text", text);
    control.ints = {{"id", nId}};
    if (IsPuzzleButtonClass(pClass))
        AddShownButtonWords(control);
    return control;
}

SImage Plate(int32_t nWidth, int32_t nHeight, uint32_t fill)
{
    SImage image(nWidth, nHeight, 0xFF181410u);
    for (int32_t y = 3; y < nHeight - 3; ++y)
        for (int32_t x = 3; x < nWidth - 3; ++x)
            for (int32_t c = 0; c < 4; ++c)
                image.pixels[(static_cast<size_t>(y) * nWidth + x) * 4 + c] = static_cast<uint8_t>(fill >> (8 * c));
    return image;
}

namespace {

// The hint balloon's colours (0xAABBGGRR): a dark blue-grey fill and a pale rim.
constexpr uint32_t kBalloonFill = 0xF0402C20u;
constexpr uint32_t kBalloonRim = 0xFFE0E8F0u;

// A piece of the hint balloon: the balloon's dark fill, with a light rim two pixels wide along the sides that lie on
// the balloon's outline.
SImage BalloonPiece(int32_t nWidth, int32_t nHeight, bool bRimLeft, bool bRimTop, bool bRimRight, bool bRimBottom)
{
    SImage image(nWidth, nHeight, kBalloonFill);
    for (int32_t y = 0; y < nHeight; ++y)
        for (int32_t x = 0; x < nWidth; ++x) {
            const bool bRim = (bRimLeft && x < 2) || (bRimRight && x >= nWidth - 2) || (bRimTop && y < 2) ||
                              (bRimBottom && y >= nHeight - 2);
            if (!bRim)
                continue;
            for (int32_t c = 0; c < 4; ++c)
                image.pixels[(static_cast<size_t>(y) * nWidth + x) * 4 + c] =
                    static_cast<uint8_t>(kBalloonRim >> (8 * c));
        }
    return image;
}

// A coin of the diameter: a gold disc with a darker rim on a clear ground.
SImage CoinIcon(int32_t nSize)
{
    SImage image(nSize, nSize, 0x00000000u);
    const float r = static_cast<float>(nSize) / 2.0f;
    for (int32_t y = 0; y < nSize; ++y)
        for (int32_t x = 0; x < nSize; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - r;
            const float dy = static_cast<float>(y) + 0.5f - r;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > r)
                continue;
            const uint32_t colour = d > r - 3.0f ? 0xFF1070B0u : 0xFF30C8F0u;
            for (int32_t c = 0; c < 4; ++c)
                image.pixels[(static_cast<size_t>(y) * nSize + x) * 4 + c] = static_cast<uint8_t>(colour >> (8 * c));
        }
    return image;
}

// The pictures of the road's in-game buttons: normal, hover, pressed and disabled.
std::vector<SImage> ButtonLooks(int32_t nWidth, int32_t nHeight)
{
    return {Plate(nWidth, nHeight, 0xFF704830u), Plate(nWidth, nHeight, 0xFF9A6A40u),
            Plate(nWidth, nHeight, 0xFF503020u), Plate(nWidth, nHeight, 0xFF505050u)};
}

// The road's combine panel: a frame with two dark wells for the items, which slides up out of the HUD's combine
// button; its caption and the sign between the wells fade in with the slide.
SImage CombineFrame()
{
    SImage image = Plate(300, 160, 0xF0302418u);
    for (const int32_t nLeft : {30, 180})
        for (int32_t y = 50; y < 140; ++y)
            for (int32_t x = nLeft; x < nLeft + 90; ++x)
                for (int32_t c = 0; c < 4; ++c)
                    image.pixels[(static_cast<size_t>(y) * 300 + x) * 4 + c] =
                        static_cast<uint8_t>(0xFF14100Cu >> (8 * c));
    return image;
}

// The road's hint marker: a gold ring with a soft halo, centred on the point a hint shows.
SImage HintMarkerRing()
{
    constexpr int32_t kSide = 96;
    SImage image(kSide, kSide, 0);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const float d =
                std::hypot(static_cast<float>(x) + 0.5f - kSide / 2.0f, static_cast<float>(y) + 0.5f - kSide / 2.0f);
            // Solid between radii 34 and 40, fading to nothing 8 pixels inside and outside.
            const float fEdge = std::max(std::max(34.0f - d, d - 40.0f), 0.0f);
            const float fAlpha = std::max(0.0f, 1.0f - fEdge / 8.0f);
            const uint32_t colour = (static_cast<uint32_t>(fAlpha * 255.0f) << 24) | 0x50D0FFu;
            for (int32_t c = 0; c < 4; ++c)
                image.pixels[(static_cast<size_t>(y) * kSide + x) * 4 + c] = static_cast<uint8_t>(colour >> (8 * c));
        }
    return image;
}

SPlaceLayer RoadCombineDialog()
{
    SPlaceObject root{"combine-dlg_root", 0.0f, 0.0f, 300.0f, 160.0f, "spr/game.spr", "combine_frame"};
    root.strings = {{"class", "CQuestCombineDlg"}};
    // Its close button in the top right corner answers the panel, which then slides back into the HUD.
    return {"combine-dlg",
            {root, ControlAt(1001, "CPuzzleStatic", 20.0f, 8.0f, 260.0f, 32.0f, "", "", "Combine"),
             ControlAt(1002, "CPuzzleStatic", 130.0f, 80.0f, 40.0f, 30.0f, "", "", "+"),
             ControlAt(1010, "CQuestCombineStatic", 30.0f, 50.0f, 90.0f, 90.0f),
             ControlAt(1011, "CQuestCombineStatic", 180.0f, 50.0f, 90.0f, 90.0f),
             ControlAt(1003, "CPuzzleButton", 262.0f, 6.0f, 32.0f, 32.0f, "spr/game.spr", "hud_button", "X")}};
}

// The HUD's combine button of the road, with the road buttons' pictures, left of the hint button.
SPlaceObject RoadCombineButton()
{
    return ControlAt(1012, "CPuzzleButton", 600.0f, -18.0f, 104.0f, 40.0f, "spr/game.spr", "hud_button", "Combine");
}

// The strategy guide's window on the road, small enough for the smallest screen: its frame, the page's title and
// number in a row at its top, the page's visible area ("clip") under them and over the row of its buttons (the page
// before, the contents, the page after, close); and the window of a screenshot, the picture in a frame.
std::vector<SPlaceLayer> RoadGuideLayers()
{
    const char* const kGame = "spr/game.spr";
    const char* const kButton = "CPuzzleButton";
    SPlaceObject root{"dlg_root", 0.0f, 0.0f, 400.0f, 240.0f, kGame, "guide_frame"};
    root.strings = {{"class", "CQuestGuideDlg"}};
    SPlaceLayer dialog{"dlg",
                       {root, ControlAt(1101, "CPuzzleStatic", 20.0f, 8.0f, 270.0f, 26.0f),
                        ControlAt(1015, "CPuzzleStatic", 296.0f, 8.0f, 84.0f, 26.0f),
                        ControlAt(1002, kButton, 20.0f, 198.0f, 76.0f, 34.0f, kGame, "guide_button", "Back"),
                        ControlAt(1102, kButton, 102.0f, 198.0f, 112.0f, 34.0f, kGame, "guide_button_wide", "Contents"),
                        ControlAt(1003, kButton, 220.0f, 198.0f, 76.0f, 34.0f, kGame, "guide_button", "Next"),
                        ControlAt(1004, kButton, 304.0f, 198.0f, 76.0f, 34.0f, kGame, "guide_button", "Close")}};
    // The pages stand in "text_rect"; "clip" is the visible page. Both are empty statics of the dialog.
    for (SPlaceObject area : {SPlaceObject{"text_rect", 30.0f, 44.0f, 340.0f, 142.0f, "", ""},
                              SPlaceObject{"clip", 20.0f, 40.0f, 360.0f, 150.0f, "", ""}}) {
        area.strings = {{"class", "CPuzzleStatic"}};
        dialog.objects.push_back(area);
    }
    SPlaceObject pictureRoot{"picture_dlg_root", 0.0f, 0.0f, 160.0f, 120.0f, kGame, "guide_picture_frame"};
    pictureRoot.strings = {{"class", "CQuestGuidePictureDlg"}};
    return {dialog,
            {"picture_dlg",
             {pictureRoot, ControlAt(1002, "CPuzzleStatic", 48.0f, 36.0f, 64.0f, 48.0f, "spr/strategy_guide.spr",
                                     "screens")}},
            {"appear", {{"bg", 0.0f, 0.0f, 400.0f, 240.0f, "", ""}}}};
}

// The pause button at the top right, the pause's frame with its four buttons, and the exit confirmation under it,
// each with the pictures of "spr/game.spr".
std::vector<SPlaceLayer> RoadGameDialogs()
{
    const char* const kGame = "spr/game.spr";
    const char* const kButton = "CPuzzleButton";
    SPlaceObject menuRoot{"menubutton_root", 904.0f, 8.0f, 112.0f, 48.0f, "", ""};
    menuRoot.strings = {{"class", "CQuestMenuButtonDlg"}};
    // Shown from the start: the game part lays it out by the inventory but never shows it itself.
    menuRoot.bools = {{"visible", true}};
    SPlaceLayer menuButton{"menubutton",
                           {menuRoot, ControlAt(1001, kButton, 908.0f, 12.0f, 104.0f, 40.0f, kGame, "hud_button", "Menu")}};
    // The other buttons of the bar are not shown on a desktop.
    for (int32_t nId : {1003, 1005, 1002, 1004})
        menuButton.objects.push_back(ControlAt(nId, kButton, 904.0f, 8.0f, 1.0f, 1.0f));
    std::vector<SPlaceLayer> layers;
    // The pause of a desktop has no Guide: the game part opens the layer with the guide's button only under touch
    // input (the guide is at the HUD's book otherwise).
    for (const bool bGuide : {false, true}) {
        const std::string pause = bGuide ? "gamepause_with_guide" : "gamepause";
        const float fHeight = bGuide ? 300.0f : 235.0f;
        SPlaceObject root{pause + "_root", 0.0f, 0.0f, 360.0f, fHeight, "", ""};
        root.strings = {{"class", "CQuestGamePauseDlg"}};
        SPlaceLayer layer{
            pause,
            {root,
             ControlAt(1000, "CPuzzleStatic", 0.0f, 0.0f, 360.0f, fHeight, kGame,
                       bGuide ? "pause_frame_guide" : "pause_frame"),
             ControlAt(1001, kButton, 80.0f, 30.0f, 200.0f, 44.0f, kGame, "dialog_button", "Resume"),
             ControlAt(1002, kButton, 80.0f, 95.0f, 200.0f, 44.0f, kGame, "dialog_button", "Options"),
             ControlAt(1004, kButton, 80.0f, 160.0f, 200.0f, 44.0f, kGame, "dialog_button", "Main menu")}};
        if (bGuide)
            layer.objects.push_back(
                ControlAt(1005, kButton, 80.0f, 225.0f, 200.0f, 44.0f, kGame, "dialog_button", "Guide"));
        layers.push_back(layer);
    }
    SPlaceObject confirmRoot{"exit-confirm_root", 0.0f, 0.0f, 360.0f, 180.0f, kGame, "confirm_frame"};
    confirmRoot.strings = {{"class", "CQuestExitConfirmDlg"}};
    layers.push_back({"exit-confirm",
                      {confirmRoot, ControlAt(1003, "CPuzzleStatic", 20.0f, 20.0f, 320.0f, 60.0f),
                       ControlAt(1001, kButton, 30.0f, 110.0f, 140.0f, 44.0f, kGame, "confirm_button"),
                       ControlAt(1002, kButton, 190.0f, 110.0f, 140.0f, 44.0f, kGame, "confirm_button")}});
    // The chapter intro's Back, Next and Skip over the screen (the intro moves Skip to the top right corner), and the
    // videos' Skip: buttons with the confirmation's pictures, so that they show when their dialog fades in.
    SPlaceObject introRoot{"Intro-dlg_root", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""};
    introRoot.strings = {{"class", "CIntroMenuDlg"}};
    layers.push_back({"Intro-dlg",
                      {introRoot, ControlAt(1003, kButton, 20.0f, 5.0f, 140.0f, 44.0f, kGame, "confirm_button", "Back"),
                       ControlAt(1002, kButton, 704.0f, 5.0f, 140.0f, 44.0f, kGame, "confirm_button", "Next"),
                       ControlAt(1004, kButton, 864.0f, 5.0f, 140.0f, 44.0f, kGame, "confirm_button", "Skip")}});
    SPlaceObject videoRoot{"Video-dlg_root", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""};
    videoRoot.strings = {{"class", "CPartVideoMenuDlg"}};
    layers.push_back({"Video-dlg",
                      {videoRoot, ControlAt(1001, kButton, 879.0f, 0.0f, 140.0f, 44.0f, kGame, "confirm_button", "Skip")}});
    // A character's message: the speaker's picture at the left of a frame, the words beside it and the way on under
    // them (its skip button is not shown on a desktop).
    // The chapter's balloon pieces are blank: the frame is the message's look, and the balloon takes no room.
    SPlaceObject messageRoot{"msgbox_root", 0.0f, 0.0f, 780.0f, 120.0f, kGame, "message_frame"};
    messageRoot.strings = {{"class", "CQuestMsgBoxDlg"}};
    layers.push_back({"msgbox",
                      {messageRoot, ControlAt(1005, "CPuzzleBaloonStatic", 0.0f, 0.0f, 1.0f, 1.0f),
                       ControlAt(1006, "CPuzzleStatic", 12.0f, 12.0f, 96.0f, 96.0f),
                       ControlAt(1002, "CPuzzleStatic", 124.0f, 14.0f, 640.0f, 64.0f),
                       ControlAt(1004, "CPuzzleStatic", 124.0f, 84.0f, 640.0f, 24.0f),
                       ControlAt(1003, kButton, 0.0f, 0.0f, 1.0f, 1.0f)}});
    layers.insert(layers.begin(), menuButton);
    return layers;
}

// A mini-game's hint and its skip and close questions on the road: the confirmation's frame with a text and the
// buttons of "spr/game.spr" (1001 answers yes).
std::vector<SPlaceLayer> RoadMiniGameDialogs()
{
    const char* const kGame = "spr/game.spr";
    const char* const kButton = "CPuzzleButton";
    const auto root = [&](const char* pLayer, const char* pClass) {
        SPlaceObject object{std::string(pLayer) + "_root", 0.0f, 0.0f, 360.0f, 180.0f, kGame, "confirm_frame"};
        object.strings = {{"class", pClass}};
        return object;
    };
    // The hint: a mini-game's hint runs over the lines of its static 1001, a balloon's text is its button 1002's
    // caption; the button lies over the whole panel, over its "Click to close" line too, without a look of its own,
    // so that a click anywhere on it closes it, and its caption stands in the panel's middle on one line (the
    // balloons' texts are short).
    SPlaceObject hintRoot{"MiniGameHint_root", 0.0f, 0.0f, 640.0f, 200.0f, kGame, "hint_frame"};
    hintRoot.strings = {{"class", "CQuestHintDlg"}};
    SPlaceObject hintText = ControlAt(1001, "CPuzzleStatic", 24.0f, 16.0f, 592.0f, 144.0f);
    hintText.bools = {{"wordwrap", true}};
    std::vector<SPlaceLayer> layers = {
        {"MiniGameHint",
         {hintRoot, hintText, ControlAt(1009, "CPuzzleStatic", 24.0f, 166.0f, 592.0f, 24.0f, "", "", "Click to close"),
          ControlAt(1002, kButton, 0.0f, 0.0f, 640.0f, 200.0f)}}};
    for (const auto& [pLayer, pClass, pQuestion] :
         {std::tuple{"skip-confirm", "CQuestSkipDlg", "Skip this puzzle?"},
          std::tuple{"minigame-close-confirm", "CQuestMinigameCloseDlg", "Leave this puzzle?"}})
        layers.push_back({pLayer,
                          {root(pLayer, pClass), ControlAt(1003, "CPuzzleStatic", 20.0f, 20.0f, 320.0f, 60.0f, "", "",
                                                           pQuestion),
                           ControlAt(1001, kButton, 30.0f, 110.0f, 140.0f, 44.0f, kGame, "confirm_button", "Yes"),
                           ControlAt(1002, kButton, 190.0f, 110.0f, 140.0f, 44.0f, kGame, "confirm_button", "No")}});
    return layers;
}

SPlaceLayer Plain(const char* pLayer, std::vector<SPlaceObject> objects = {})
{
    return SPlaceLayer{pLayer, std::move(objects)};
}

// A soft golden spot, bright at its centre and clear at its rim, for the hint effects' particles.
std::string GlowSpotPng()
{
    constexpr int32_t kSide = 32;
    SImage spot(kSide, kSide, 0);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - kSide * 0.5f) / (kSide * 0.5f);
            const float dy = (static_cast<float>(y) + 0.5f - kSide * 0.5f) / (kSide * 0.5f);
            const float fFalloff = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            uint8_t* pPixel = &spot.pixels[(static_cast<size_t>(y) * kSide + x) * 4];
            // Premultiplied, so that the spot is as soft added to the picture as blended over it.
            const float fStrength = fFalloff * fFalloff;
            pPixel[0] = static_cast<uint8_t>(255.0f * fStrength);
            pPixel[1] = static_cast<uint8_t>(210.0f * fStrength);
            pPixel[2] = static_cast<uint8_t>(100.0f * fStrength);
            pPixel[3] = static_cast<uint8_t>(255.0f * fStrength);
        }
    return PngBytes(spot);
}

// Every effect the game part creates by name, in one file. The hint's effects (the charged button, the pressed
// button, the marker's tail and the inventory cell it points at) glow with golden sparks; the others draw nothing.
std::string GlimFileBytes()
{
    SGlimFile glim;
    SGlimShape spot;
    spot.name = "spot";
    spot.frames = {SGlimFrame{GlowSpotPng(), 32.0f, 32.0f}};
    glim.shapes.push_back(spot);
    SGlimLayer sparks;
    sparks.shapeId = spot.id;
    sparks.curves["Velocity"] = GlimConstant(40.0f);
    sparks.curves["Number"] = GlimConstant(30.0f);
    SGlimCurve fade;
    fade.keys = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    sparks.curves["OpacityOverLife"] = fade;
    for (const char* pName : {"click", "hint_ready", "hint_used", "quest_fail", "cursor_crush", "hint_inv",
                              /* the hint markers' tail, the notebook's glow and the marks of active places */
                              "hint_tail", "book",
                              "active_place", "active_place_2",
                              /* the inventory's cell effect and the trails of flights into it */ "item_inv_quest",
                              "item_inv_tail_quest", "item_inv_tail_ho",
                              /* a found word's stroke and the mark of a word found in full */ "item_inv_ho_stroke",
                              "item_inv_ho"}) {
        SGlimEmitter emitter;
        emitter.name = pName;
        if (std::string(pName).rfind("hint_", 0) == 0) {
            // Sparks fly out all round.
            emitter.curves["Spread"] = GlimConstant(360.0f);
            emitter.layers.push_back(sparks);
        }
        glim.emitters.push_back(emitter);
    }
    return Text(CGlimBuilder::Build(glim));
}

// A gentle arc from its start to its end, 300 pixels apart.
SPlaceObject HintSpline()
{
    SPlaceObject spline;
    spline.name = "hint";
    spline.spline = {{0.0f, 0.0f}, {150.0f, -60.0f}, {300.0f, 0.0f}};
    return spline;
}

// The paths a picked-up item flies along into the inventory and back into it from the pointer: arcs from the first
// key to the last, laid between start and target by the flight.
SPlaceObject FlightSpline(const char* pName, float fBend)
{
    SPlaceObject spline;
    spline.name = pName;
    spline.spline = {{0.0f, 0.0f}, {150.0f, fBend}, {300.0f, 0.0f}};
    return spline;
}

// Across a word of the list: from 40 pixels left of its centre to 40 pixels right of it.
SPlaceObject StrokeSpline()
{
    SPlaceObject spline;
    spline.name = "stroke";
    spline.spline = {{-40.0f, 4.0f}, {0.0f, -2.0f}, {40.0f, -4.0f}};
    return spline;
}

std::string Xml(const std::string& body) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body + "\n"; }

}  // namespace

std::string LogicFileBytes(const std::function<void(LogicSDK::CLogicDocument&)>& build)
{
    LogicSDK::CLogicDocument document;
    document.SetControllerByName("LogicSDK::CLogicHOController");
    document.m_layers.push_back(document.CreateLayer());
    if (build)
        build(document);
    CMemFile file;
    {
        CArchive archive(&file, true);
        document.Serialize(archive);
    }
    return std::string(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetSize()));
}

const std::vector<std::pair<std::string, std::string>>& ChapterSettings()
{
    static const std::vector<std::pair<std::string, std::string>> settings = {
        {"inventory_item_scale", "0.8"},        {"quest_menu_button_animation_fps", "12.0"},
        {"quest_hint_start_time", "0.8"},       {"quest_hint_offset", "20.0"},
        {"quest_hint_fade_time", "0.3"},
        {"hint_window_fade_duration", "0.5"},
        {"stroke_fade_time", "0.5"},            {"person_fade_time", "0.25"},
        {"location_hint_distance_from_edge", "40"}, {"location_hint_distance_from_edge_down", "30"},
        {"map_fade_time", "1.0"},               {"location_change_time", "0.5"},
        {"location_change_zoom_time", "0.8"},   {"window_location_change_time", "0.4"},
        {"window_location_zoom_time", "0.6"},   {"classic_ho_inventory_fade_time", "0.3"},
        {"hint_charge_time", "60.0"},           {"hint_charge_in_ho_time", "30.0"},
        {"expert_hint_charge_time", "120.0"},   {"expert_hint_charge_in_ho_time", "90.0"},
        {"hint_border_width", "2"},             {"game_hint_glim_period", "10.0"},
        {"game_hint_glim_pediod_delta", "4.0"}, {"render_black_max_alpha", "0.6"},
        {"location_zoom_multiply", "0.3"},
        {"combine_dlg_header_height_delta", "4"}, {"coin_text_delta_x", "3"},
        {"coin_text_delta_y", "-2"},            {"coin_pic_delta_x", "-20"},
        {"coin_pic_delta_y", "0"},              {"coin_board_down_shift", "12"},
        {"coin_button_delta_x", "0"},           {"coin_button_delta_y", "8"},
        {"coin_panel_minimized_bottom_deflate", "0"}, {"coin_panel_minimized_side_deflate", "10"},
        {"location_fade_min_zoom", "0.8"},      {"window_location_bacground_max_zoom", "0.1"},
        {"location_complete_pause_before_go_to_map", "1.5"},
        {"hidden_result_picture_scale", "1.0"}, {"hidden_result_picture_scale_delta", "0.1"},
        {"person_baloon_fade_time", "0.5"},     {"message_fade_in_time", "0.5"},
        {"combine_dlg_fade_time", "0.4"},       {"combine_dlg_picture_scale", "0.7"},
        {"combine_dlg_picture_scale_delta", "0.1"}, {"combine_dlg_header_height", "40.0"},
        {"fly_to_inventory_time", "0.6"},
        {"inventory_object_use_percent", "1.0"}, {"full_auto_hint_time", "2.0"},
        {"max_empty_clicks", "3"},              {"cursor_freez_time", "2.0"},
        {"empty_click_reset_time", "5.0"},      {"message_max_show_time", "3.0"},
        {"quest_fail_glim_delta_x", "0"},       {"quest_fail_glim_delta_y", "0"},
        {"iphone_bounds_scroll_speed", "300.0"}, {"ho_hint_about_hidden_objects_delta_x", "0"},
        {"ho_hint_about_hidden_objects_delta_y", "0"}, {"signs_set_fire_time", "0.5"},
        {"back_button_y_offset", "10"},
        {"map_location_min_scale", "0.5"},      {"map_location_fade_time", "0.25"},
        {"map_location_highlight_fade_time", "0.2"}, {"map_location_click_fade_time", "0.2"},
        {"panel_display_time_after_coin", "2.0"},
        // The hint markers: how long one stays once it has shown, and the time of a 300-pixel tail flight.
        {"hint_emitter_display_time", "3.0"},   {"hint_fly_time", "1.0"},
        // The inventory's row, its scrolling, selection and glints, and the flights into it.
        {"inventory_upper_border_height", "20"}, {"objects_visible_in_text_hidden", "12"},
        {"inventory_max_items", "9"},           {"inventory_one_menu_width", "100"},
        {"inventory_one_decor_width", "20"},    {"quest_inventory_items_zoom_speed", "0.25"},
        {"quest_inventory_items_zoom_amount_max", "8.0"}, {"coin_animation_delay", "4.0"},
        {"coin_animation_time", "1.0"},         {"inventory_shadow_fade_time", "0.3"},
        {"inventory_scroll_time", "0.4"},       {"inventory_fast_scroll_time", "0.15"},
        {"classic_hidden_items_per_row", "4"},
        // The row's drawing: the shadow's offset from a picture and the fractional count's from the cell centre.
        {"shadow_pos_delta_x", "3.0"},          {"shadow_pos_delta_y", "3.0"},
        {"inventory_fractional_numbers_offset_x", "0.0"}, {"inventory_fractional_numbers_offset_y", "0.0"},
        {"fly_to_inventory_while_return_multiply", "0.5"}, {"fly_to_inventory_crossfade_time", "0.3"},
        {"fly_to_inventory_scale_before_fly_time", "0.4"}, {"fly_to_inventory_scale_before_fly_zoom", "1.2"},
        {"classic_hidden_fly_begin_zoom_out", "0.7"}, {"classic_hidden_fly_max_zoom_out_k", "0.5"},
        // The window location's exit button: how much faster than the window's zoom its pushed frame flashes; the
        // telescope's right ring angle and how far from it a ring still counts as placed (radians).
        {"window_location_close_push_speedup", "2.0"}, {"telescope_right_place_angle", "0.0"},
        {"telescope_right_placement_range", "0.1"},
        // The classic word list: its rows (spaced by line heights), the faded look of found words, the strokes'
        // emitters and times, and where a picture list's last picture stands.
        {"classic_hidden_rows_count", "3"},     {"classic_hidden_row_height", "1.5"},
        {"classic_hidden_text_alpha_fade_min", "0.3"}, {"classic_hidden_set_two_line_stroke_emmiters", "0"},
        {"hidden_stroke_amount_time", "1.0"},   {"picture_hidden_stroke_amount_time", "1.0"},
        {"picture_hidden_last_object_delta_y", "-10"}};
    return settings;
}

const std::vector<SSprite>& GamePartCommonSprites()
{
    static const std::vector<SSprite> sprites = [] {
        std::vector<SSprite> common = {{"combine_patch", {SImage(16, 16, 0xFF206040u)}},
                                       {"hint0", {SImage(16, 16)}},
                                       {"blend", {SImage(16, 16)}},
                                       // Drawn across a found word of the classic list.
                                       {"stroke", {SImage(64, 6, 0xFFE0E0E0u)}}};
        // The hint balloon's nine pieces (edges and centre one pixel long in their stretched direction) and its
        // tails: a dark fill under the balloons' white text, with a light rim on the pieces' outer sides.
        for (const char* pCorner : {"tip_left_top", "tip_right_top", "tip_left_bottom", "tip_right_bottom"}) {
            const std::string corner(pCorner);
            const bool bLeft = corner.find("left") != std::string::npos;
            const bool bTop = corner.find("top") != std::string::npos;
            common.push_back({corner, {BalloonPiece(12, 12, bLeft, bTop, !bLeft, !bTop)}});
            common.push_back({corner + "_footnote", {BalloonPiece(12, 24, bLeft, bTop, !bLeft, !bTop)}});
        }
        common.push_back({"tip_left", {BalloonPiece(12, 1, true, false, false, false)}});
        common.push_back({"tip_right", {BalloonPiece(12, 1, false, false, true, false)}});
        common.push_back({"tip_top", {BalloonPiece(1, 12, false, true, false, false)}});
        common.push_back({"tip_bottom", {BalloonPiece(1, 12, false, false, false, true)}});
        common.push_back({"tip_center", {BalloonPiece(1, 1, false, false, false, false)}});
        for (const char* pEdge : {"tip_left_footnote", "tip_right_footnote", "tip_top_footnote", "tip_bottom_footnote"})
            common.push_back({pEdge, {BalloonPiece(16, 16, false, false, false, false)}});
        // The chapter map's title and name plates (three frames: caps and a stretched middle) and its stamp.
        for (const char* pPlate : {"map_title", "location_name", "location_name_active", "location_name_disabled"})
            common.push_back({pPlate, {SImage(12, 40, 0xFF604020u), SImage(4, 40, 0xFF806040u), SImage(12, 40, 0xFF604020u)}});
        common.push_back({"complete", {SImage(48, 48, 0xFF2040A0u)}});
        // The coin counter's icon: a gold coin with a darker rim.
        common.push_back({"coin_icon", {CoinIcon(24)}});
        // The mark under the selected item under touch input.
        common.push_back({"inventory_selection", {SImage(64, 64, 0x8040C0FFu)}});
        return common;
    }();
    return sprites;
}

const std::vector<std::pair<std::string, std::string>>& ChapterStrings()
{
    static const std::vector<std::pair<std::string, std::string>> strings = {
        {"BUTTON_YES", "Yes"},
        {"BUTTON_NO", "No"},
        {"EXIT_GAME_CONFIRM", "Leave the game?"},
        {"CLASSIC_HO_RESULT_MSG", "You found the %s!"},
        {"HINT_BACK", "Click here to go back"},
        {"STRATEGY_GUIDE_BULLET", "- "},
        {"STRATEGY_GUIDE_PAGE", "Page %d"},
        {"HINT_COINS", "Coins buy trophies"},
        {"CLASSIC_HO_HINT", "Find the objects of the list"},
        {"TUTORIAL_COMBINE", "Put two items here to combine them"},
        {"COMBINE_WRONG", "These do not go together"},
        {"INCORRECT_USE_MESSAGE_1", "That does not fit."},
        {"INCORRECT_USE_MESSAGE_2", "Not there."},
        {"INCORRECT_USE_MESSAGE_3", "It will not work."},
        {"INCORRECT_CLICK_MESSAGE_1", "Nothing happens."},
        {"INCORRECT_CLICK_MESSAGE_2", "Not now."},
        {"INCORRECT_CLICK_MESSAGE_3", "Nothing to do here."},
        {"HINT_MESSAGES_HO", "Too many wrong clicks."},
        {"HELP_SAFE", "Click the roll until it shows the code."},
        {"CHAPTER1_MAP_LOCATION1", "The Quay"},
        {"CHAPTER1_MAP_LOCATION2", "The Lighthouse"},
        {"CHAPTER1_MAP_LOCATION3", "The Chapel"},
        // The skip button's caption.
        {"SKIP_MINIGAME", "Skip"},
        // The coin counter over the inventory: coins and the coins still to find.
        {"COIN_COUNTER", "%i / %i"},
        // The words of the hidden-object scene's list.
        {"HO_FEATHER", "Feather"},
        {"HO_CUP", "Cup"}};
    return strings;
}

const std::vector<int32_t>& AchievementIds()
{
    static const std::vector<int32_t> ids = {103, 107, 110, 205, 207, 210, 301, 303, 305, 310, 320, 401, 403, 407,
                                             501, 502, 503, 504, 505, 506, 601, 602, 603, 604, 605, 606, 701};
    return ids;
}

const std::vector<std::string>& ChapterFonts()
{
    static const std::vector<std::string> names = {"debug", "fraction", "HO_white", "HO_yellow", "main_menu",
                                                   "dialog", "book", "numbers", "book_evidence", "skip",
                                                   "click", "13_item", "sg_text"};
    return names;
}

void SetPlaceFileProperty(LogicSDK::CLogicBlock& block, const char* pName, const std::string& file)
{
    PlaceSDK::CPlaceFileName name;
    name.m_names[0] = file.c_str();
    LogicSDK::SetTypedProperty(block.m_properties, pName, PlaceSDK::PROPERTY_PLACE_FILE, name);
}

void SetIntProperty(LogicSDK::CLogicBlock& block, const char* pName, int32_t nValue)
{
    LogicSDK::SetTypedProperty(block.m_properties, pName, PlaceSDK::PROPERTY_INT, nValue);
}

void SetStringProperty(LogicSDK::CLogicBlock& block, const char* pName, const std::string& value)
{
    LogicSDK::SetTypedProperty(block.m_properties, pName, PlaceSDK::PROPERTY_STRING, Engine::CString(value.c_str()));
}

LogicSDK::CLogicBlock* AddBlock(LogicSDK::CLogicDocument& document, LogicSDK::CLogicBlock* pBlock,
                                const std::string& name)
{
    pBlock->m_sName = name.c_str();
    document.InsertBlock(document.m_layers[0], pBlock, -1);
    return pBlock;
}

LogicSDK::CLogicBlock* FindBlock(LogicSDK::CLogicDocument& document, const std::string& name)
{
    for (LogicSDK::CLogicLayer* pLayer : document.m_layers)
        for (LogicSDK::CLogicBlock* pBlock : pLayer->m_blocks)
            if (pBlock->m_sName.Equals(name.c_str()))
                return pBlock;
    return nullptr;
}

LogicSDK::CLogicConnector* Wire(LogicSDK::CLogicDocument& document, LogicSDK::CLogicBlock* pSource,
                                int32_t nSourceList, LogicSDK::CLogicBlock* pTarget, int32_t nTargetList,
                                uint32_t nFlags)
{
    LogicSDK::CLogicConnector* pConnector =
        document.CreateConnector(pSource->GetList(nSourceList), pTarget->GetList(nTargetList), 0, 0);
    if (nFlags != 0)
        LogicSDK::SetFlagsProperty(pConnector->m_properties, "ConnectorFlags", nFlags, nullptr);
    return pConnector;
}

std::string ChapterFolder(int32_t nChapter) { return "chapter" + std::to_string(nChapter); }

std::string ChapterPlace(int32_t nChapter, const std::string& location)
{
    return "place/" + ChapterFolder(nChapter) + "/" + location + ".place";
}

void InsertBefore(const std::string& path, const std::string& mark, const std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string content = bytes.str();
    const size_t nAt = content.find(mark);
    if (nAt == std::string::npos)
        return;
    content.insert(nAt, text);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush())
        throw std::runtime_error("can't write '" + path + "'");
}

void WriteChapterData(const std::string& root, const SChapterData& data)
{
    const std::string& f = data.folder;
    const std::string n = std::to_string(data.nChapter);
    const auto write = [&](const std::string& path, const std::string& bytes) {
        if (data.omit.count(path) == 0)
            WriteContentFile(root, f + path, bytes);
    };
    // The layers of a place but those the data leaves out ("<path>:<layer>").
    const auto keptLayers = [&](const std::string& path, std::vector<SPlaceLayer> layers) {
        layers.erase(std::remove_if(layers.begin(), layers.end(),
                                    [&](const SPlaceLayer& layer) { return data.omit.count(path + ":" + layer.name) != 0; }),
                     layers.end());
        return layers;
    };
    // A place whose dialog roots may be of classes the data names instead.
    const auto writePlace = [&](const std::string& path, std::vector<SPlaceLayer> layers) {
        layers = keptLayers(path, std::move(layers));
        for (SPlaceLayer& layer : layers) {
            const auto it = data.dialogClasses.find(path + ":" + layer.name);
            if (it != data.dialogClasses.end() && !layer.objects.empty())
                layer.objects[0].strings = {{"class", it->second}};
        }
        write(path, PlaceFileBytes(layers));
    };

    // The start-up set the application reads before any chapter, with the chapter's banks.
    if (data.bStartupFiles) {
        // Every location and hidden-object scene has a bank of its own.
        // The chapter's bank holds the effects the game part's update plays by id, and the sound of a trophy bought
        // in the chapter's own trophy room.
        // The common part holds the buttons' press and enter sounds, and the sound of a medal popping into the
        // trophy room.
        std::string parts =
            std::string("<part name=\"common\">") +
            (data.omit.count("button1") == 0 ? "<sample id=\"button1\" file=\"common/button1.wav\"/>" : "") +
            "<sample id=\"button2\" file=\"common/button2.wav\"/>"
            "<sample id=\"achievements_sound\" file=\"common/achievements_sound.wav\"/></part>"
            "<part name=\"game\"/><part name=\"chapter" +
            n + "\">";
        for (const char* pId : {"cursor_over_book", "miss_click", "ho_wrong_click", "quest_fail", "wrong_combine",
                                "coin_put", "trophy_buy"})
            parts += std::string("<sample id=\"") + pId + "\" file=\"chapter" + n + "/" + pId + ".wav\"/>";
        parts += "</part>";
        for (const std::vector<std::string>* pNames : {&data.locations, &data.hiddenObjectScenes})
            for (const std::string& name : *pNames)
                parts += "<part name=\"chapter" + n + "_" + name + "\"/>";
        write("xml/sound.xml", Xml("<sounds><parts>" + parts + "</parts></sounds>"));
        std::vector<SSprite> common;
        for (const std::string& cursor : CursorSprites())
            common.push_back({cursor, {SImage(16, 16)}});
        common.push_back({"loading_bar", {SImage(100, 10)}});
        for (const SSprite& sprite : GamePartCommonSprites())
            common.push_back(sprite);
        common.push_back({"combine_wrong", {SImage(32, 32)}});
        write("spr/common.spr", SpriteFileBytes(common));
        write("spr/fonts.spr", SpriteFileBytes({{"s", {SImage(8, 2)}}}));
        write("place/global_loading.place",
              PlaceFileBytes({{"bg",
                               {{"workspace", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""},
                                {"fill", 100.0f, 600.0f, 100.0f, 10.0f, "spr/common.spr", "loading_bar"}}}}));

        std::string settings = "<game><settings";
        for (const auto& [name, value] : ChapterSettings())
            if (data.omit.count(name) == 0)
                settings += " " + name + "=\"" + value + "\"";
        if (data.omit.count("DIALOG_BELOW_BLACK_ALPHA") == 0)
            settings += " DIALOG_BELOW_BLACK_ALPHA=\"0.6\"";
        for (const auto& [name, value] : data.settings)
            settings += " " + name + "=\"" + value + "\"";
        write("xml/game.xml", Xml(settings + "/></game>"));

        std::string locale = "<locales><locale lang=\"EN\"><strings><string id=\"WINDOW_TITLE\">Game Title</string>";
        const std::string title = "CHAPTER" + n + "_MAP_TITLE";
        if (data.omit.count(title) == 0)
            locale += "<string id=\"" + title + "\">Chapter " + n + "</string>";
        // The texts of dialogs, wrong uses and clicks and of the misclick freeze.
        for (const auto& [id, text] : ChapterStrings())
            if (data.omit.count(id) == 0)
                locale += "<string id=\"" + id + "\">" + text + "</string>";
        for (const auto& [id, text] : data.strings)
            locale += "<string id=\"" + id + "\">" + text + "</string>";
        // The achievements' texts: the notice's header and each one's title, description, task and platform id.
        if (data.bAchievementFiles) {
            locale += "<string id=\"ACHIEVEMENT_EARNED\">Achievement earned</string>";
            for (int32_t nId : AchievementIds()) {
                const std::string id = "ACHIEV_" + std::to_string(nId);
                locale += "<string id=\"" + id + "_TITLE\">Achievement " + std::to_string(nId) + "</string><string id=\"" +
                          id + "_DESC\">Earned by %s</string><string id=\"" + id + "_TASK\">Still to earn</string>" +
                          "<string id=\"" + id + "_ID\">" + std::to_string(nId) + "</string>";
            }
        }
        locale += "</strings><fonts>";
        std::vector<std::string> fonts = StartupFonts();
        fonts.insert(fonts.end(), ChapterFonts().begin(), ChapterFonts().end());
        for (const std::string& font : fonts)
            if (data.omit.count(font) == 0)
                locale += "<font id=\"" + font + "\" ascent=\"1\" height=\"2\" sprite=\"s\"><char symbol=\"A\"/></font>";
        write("xml/Locale.xml", Xml(locale + "</fonts></locale></locales>"));
    }

    // The chapter's list and its places.
    std::string list = "<chapter><locations>";
    for (const std::string& location : data.locations)
        list += "<location filename=\"" + location + "\"/>";
    list += "</locations><hos>";
    for (const std::string& scene : data.hiddenObjectScenes)
        list += "<location filename=\"" + scene + "\"/>";
    write("xml/chapter" + n + ".xml", Xml(list + "</hos></chapter>"));
    // The music playlist of every chapter; without an element of its own a chapter stays silent.
    write("xml/MusicPlaylist.xml", Xml("<playlists/>"));
    SPlaceLayer background = Plain("bg", {{"workspace", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""}});
    background.objects.insert(background.objects.end(), data.backgroundObjects.begin(), data.backgroundObjects.end());
    for (const auto* pNames : {&data.locations, &data.hiddenObjectScenes})
        for (const std::string& location : *pNames) {
            std::vector<SPlaceLayer> layers = {background};
            if (const auto it = data.locationObjects.find(location); it != data.locationObjects.end())
                layers[0].objects.insert(layers[0].objects.end(), it->second.begin(), it->second.end());
            if (const auto it = data.locationLayers.find(location); it != data.locationLayers.end())
                layers.insert(layers.end(), it->second.begin(), it->second.end());
            const auto scenes = data.locationSubScenes.find(location);
            write("place/chapter" + n + "/" + location + ".place",
                  PlaceFileBytes(layers, scenes != data.locationSubScenes.end()
                                             ? scenes->second
                                             : std::vector<std::pair<std::string, double>>()));
        }
    if (data.bLoadingPlace)
        write("place/chapter" + n + "/loading.place",
              PlaceFileBytes({{"bg",
                               {{"workspace", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""},
                                {"backdrop", 0.0f, 0.0f, 100.0f, 10.0f, "spr/chapter" + n + "/loading.spr",
                                 "loading_picture"},
                                {"fill", 100.0f, 600.0f, 100.0f, 10.0f, "spr/common.spr", "loading_bar"}}}}));
    write("spr/chapter" + n + "/loading.spr", SpriteFileBytes({{"loading_picture", {SImage(100, 10)}}}));
    if (data.bAnimationsPlace)
        write("place/chapter" + n + "/animations.place", PlaceFileBytes({Plain("bg")}));

    write("logic/chapter" + n + ".logic", LogicFileBytes([&](LogicSDK::CLogicDocument& document) {
              for (const auto* pNames : {&data.locations, &data.hiddenObjectScenes})
                  for (const std::string& location : *pNames) {
                      if (data.locationsWithoutBlock.count(location) != 0)
                          continue;
                      LogicSDK::CLogicBlock* pBlock = AddBlock(document, document.CreateLocationBlock(), location);
                      SetPlaceFileProperty(*pBlock, "PlaceFile", "place/chapter" + n + "/" + location + ".place");
                      SetIntProperty(*pBlock, "LocationInitFlags", 1);
                  }
              if (data.chapterLogic)
                  data.chapterLogic(document);
          }));
    for (int32_t nIndex : data.hiddenObjectLogic)
        write("logic/chapter" + n + "_ho" + std::to_string(nIndex) + ".logic",
              LogicFileBytes([&](LogicSDK::CLogicDocument& document) {
                  if (data.hiddenObjectLogicOf)
                      data.hiddenObjectLogicOf(document, nIndex);
              }));

    // The game part's own sprite files.
    const SSprite plain{"picture", {SImage(8, 8)}};
    // The HUD's pieces (the frames of the hidden-object panel, the coin board and the small-device inventory; one
    // sprite at half scale) and the dialogs' frames.
    std::vector<SSprite> gameSprites = {{"hint_dlg_left", {SImage(8, 8)}},
                                        {"hint_dlg_middle", {SImage(8, 8)}},
                                        {"hint_dlg_right", {SImage(8, 8)}},
                                        {"selected_tab", {SImage(8, 8)}},
                                        {"inv-top-center",
                                         data.coinBoard.empty() ? std::vector<SImage>{SImage(200, 60, 0xFF305070u)}
                                                                : data.coinBoard},
                                        {"iphone-complete-inventory", {SImage(64, 41, 0xFF404060u)}},
                                        {"iphone-ho-inventory", {SImage(64, 60, 0xFF404060u)}},
                                        {"hint_dlg_left_half", {SImage(8, 41)}, 512}};
    for (int32_t i = 1; i <= 9; ++i)
        gameSprites.push_back({"inv-top-" + std::to_string(i), {SImage(32, 20 + i, 0xFF404060u)}});
    // The inventory strip's covers over its ends, the coin glint (one frame per step of its phase) and the phone's
    // backgrounds and covers.
    gameSprites.push_back({"inv-top-1-cover", {SImage(24, 21, 0xFF505070u)}});
    gameSprites.push_back({"inv-top-3-cover", {SImage(24, 23, 0xFF505070u)}});
    std::vector<SImage> glint = data.coinGlint;
    if (glint.empty())
        for (int32_t i = 0; i < 8; ++i)
            glint.push_back(SImage(40 + i, 40, 0x60FFFFFFu));
    gameSprites.push_back({"coin_reflex", glint});
    gameSprites.push_back({"iphone-inventory-cover-left", {SImage(16, 41, 0xFF505070u)}});
    gameSprites.push_back({"iphone-inventory-cover-right", {SImage(16, 41, 0xFF505070u)}});
    for (const char* pName : {"dlg_left", "dlg_right", "dlg_middle", "dlg_pers_left", "dlg_pers_right"})
        gameSprites.push_back({pName, {SImage(8, 8)}});
    // The item caption's balloon pieces, as the common file has them.
    for (const SSprite& sprite : GamePartCommonSprites())
        if (sprite.name.rfind("tip_", 0) == 0)
            gameSprites.push_back(sprite);
    if (data.bRoadDialogs) {
        gameSprites.push_back({"hud_button", ButtonLooks(104, 40)});
        gameSprites.push_back({"dialog_button", ButtonLooks(200, 44)});
        gameSprites.push_back({"confirm_button", ButtonLooks(140, 44)});
        gameSprites.push_back({"pause_frame", {Plate(360, 235, 0xFF302418u)}});
        gameSprites.push_back({"pause_frame_guide", {Plate(360, 300, 0xFF302418u)}});
        gameSprites.push_back({"confirm_frame", {Plate(360, 180, 0xFF302418u)}});
        gameSprites.push_back({"hint_frame", {Plate(640, 200, 0xFF302418u)}});
        gameSprites.push_back({"message_frame", {Plate(780, 120, 0xF0302418u)}});
        gameSprites.push_back({"combine_frame", {CombineFrame()}});
        gameSprites.push_back({"hint_marker", {HintMarkerRing()}});
        gameSprites.push_back({"guide_frame", {Plate(400, 240, 0xFF302418u)}});
        gameSprites.push_back({"guide_button", ButtonLooks(76, 34)});
        gameSprites.push_back({"guide_button_wide", ButtonLooks(112, 34)});
        gameSprites.push_back({"guide_picture_frame", {Plate(160, 120, 0xFF302418u)}});
    }
    write("spr/game.spr", SpriteFileBytes(gameSprites, data.bRoadDialogs ? 512 : 256));
    std::set<std::string> smallDevices;
    for (const auto& [device, frame] : data.smallHoFrames)
        smallDevices.insert(device);
    for (const auto& [device, row] : data.smallRows)
        smallDevices.insert(device);
    for (const std::string& device : smallDevices) {
        std::vector<SSprite> variant = gameSprites;
        const auto frame = data.smallHoFrames.find(device);
        const auto row = data.smallRows.find(device);
        for (SSprite& sprite : variant) {
            if (sprite.name == "iphone-ho-inventory" && frame != data.smallHoFrames.end())
                sprite.frames = {frame->second};
            if (row == data.smallRows.end())
                continue;
            if (sprite.name == "iphone-complete-inventory")
                sprite.frames = {row->second.row};
            else if (sprite.name == "iphone-inventory-cover-left")
                sprite.frames = {row->second.coverLeft};
            else if (sprite.name == "iphone-inventory-cover-right")
                sprite.frames = {row->second.coverRight};
        }
        write("spr/game@" + device + ".spr", SpriteFileBytes(variant, data.bRoadDialogs ? 512 : 256));
    }
    write("spr/notebook_common.spr", SpriteFileBytes({plain, {"selected_tab", {SImage(8, 8)}}}));
    // The guide's screenshots and their thumbnails, in both of its files.
    for (const char* pFile : {"spr/strategy_guide_common.spr", "spr/strategy_guide.spr"})
        write(pFile, SpriteFileBytes({plain,
                                      {"screens", {SImage(64, 48), SImage(64, 48)}},
                                      {"tmb", {SImage(32, 24), SImage(32, 24)}}}));
    if (data.bAchievementFiles) {
        // Each achievement's icon: its earned look, its look before, and its highlight; and the posted mark.
        std::vector<SSprite> icons = {plain, {"posted", {SImage(12, 12, 0xFF40A040u)}}};
        for (int32_t nId : AchievementIds())
            icons.push_back({"achivement_" + std::to_string(nId),
                             {SImage(32, 32, 0xFFC0A040u), SImage(32, 32, 0xFF606060u), SImage(32, 32, 0xFFFFFFFFu)}});
        write("spr/achievments.spr", SpriteFileBytes(icons));
        write("spr/achievments_announce.spr", SpriteFileBytes({plain}));
    }
    if (data.bTouchFiles)
        write("spr/generated_images_common.spr", SpriteFileBytes({plain}));
    std::vector<SSprite> items = data.itemSprites;
    if (items.empty())
        items.push_back(plain);
    write("spr/chapter" + n + "/items.spr", SpriteFileBytes(items));

    // Its places, with the dialog layers the load builds.
    std::vector<SPlaceLayer> gameLayers = {
        Dialog("menu", "CQuestMenuDlg",
               {1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, /* the hint title */ 1002}),
        Dialog("menubutton", "CQuestMenuButtonDlg", {1001, 1003, 1005, /* the bar mode's */ 1002, 1004}),
        Plain("inventory", {data.inventoryPanel, data.coinCounter}),
        // The inventory's row: its height, one cell and one tile of its background.
        Plain("game", {{"inventory", 0.0f, 0.0f, 1024.0f, 100.0f, "", ""},
                       {"inventory_cell", 0.0f, 0.0f, 80.0f, 80.0f, "", ""},
                       {"inventory_picture_cell", 0.0f, 0.0f, 100.0f, 100.0f, "", ""}}),
        // The dialogs the game part opens during play.
        DialogOf("msgbox", "CQuestMsgBoxDlg",
                 {{1002, "CPuzzleStatic"},
                  {1003, "CPuzzleButton"},
                  {1004, "CPuzzleStatic"},
                  {1005, "CPuzzleBaloonStatic"},
                  {1006, "CPuzzleStatic"}}),
        Dialog("gamepause", "CQuestGamePauseDlg", {1000, 1001, 1002, 1004, 1005}),
        Dialog("gamepause_with_guide", "CQuestGamePauseDlg", {1000, 1001, 1002, 1004, 1005}),
        Dialog("exit-confirm", "CQuestExitConfirmDlg", {1001, 1002, 1003}),
        Dialog("skip-tutorial", "CQuestSkipTutorialDlg", {1001, 1002}),
        // The message balloon: its text box across the balloon, its button below it.
        {"QuestHintDlg",
         {DialogOf("QuestHintDlg", "CQuestHintDlg", {}).objects.front(),
          ControlAt(1001, "CPuzzleStatic", 20.0f, 20.0f, 340.0f, 40.0f),
          ControlAt(1002, "CPuzzleButton", 160.0f, 120.0f, 80.0f, 30.0f)}},
        Dialog("skip-confirm", "CQuestSkipDlg", {1001, 1002}),
        Dialog("location-complete", "CQuestLocationCompleteDlg", {1001}),
        DialogOf("hidden-result-dlg", "CQuestHiddenResultDlg",
                 {{1001, "CPuzzleButton"}, {1002, "CPuzzleHOResultStatic"}, {1003, "CPuzzleStatic"}}),
        DialogOf("combine-dlg", "CQuestCombineDlg",
                 {{1001, "CPuzzleStatic"},
                  {1002, "CPuzzleStatic"},
                  {1010, "CQuestCombineStatic"},
                  {1011, "CQuestCombineStatic"}},
                 300.0f, 160.0f),
        // The dialogs of the chapter intro and of the videos.
        Dialog("Intro-dlg", "CIntroMenuDlg", {1002, 1003, 1004}),
        Dialog("Video-dlg", "CPartVideoMenuDlg", {1001}),
        // The inventory panel's item caption: its balloon and, inside it, its text box.
        Plain("QuestInventoryHint",
              {{"balloon", 0.0f, 0.0f, 160.0f, 48.0f, "", ""}, {"text", 12.0f, 10.0f, 136.0f, 28.0f, "", ""}})};
    if (data.bRoadDialogs) {
        for (SPlaceLayer& road : RoadGameDialogs())
            for (SPlaceLayer& layer : gameLayers)
                if (layer.name == road.name)
                    layer = road;
        // The HUD is shown from the start, like the pause button: the game part shows and hides its buttons only.
        // Its hint button has the pause button's pictures, over the place the bare button took, and fills with its
        // look at rest as it charges over its disabled look.
        for (SPlaceLayer& layer : gameLayers)
            if (layer.name == "menu") {
                layer.objects.front().bools.emplace_back("visible", true);
                for (SPlaceObject& control : layer.objects) {
                    if (control.name == "button1004")
                        control = ControlAt(1004, "CPuzzleHintButton", 150.0f, 0.0f, 104.0f, 40.0f,
                                            "spr/game.spr", "hud_button", "Hint");
                    if (control.name == "button1012")
                        control = RoadCombineButton();
                    // The strategy guide's book: the game part shows it beside the inventory's cells once the guide
                    // holds more than one entry, on a desktop only.
                    if (control.name == "button1011")
                        control = ControlAt(1011, "CPuzzleButton", 0.0f, 0.0f, 104.0f, 40.0f, "spr/game.spr",
                                            "hud_button", "Guide");
                }
            } else if (layer.name == "combine-dlg") {
                layer = RoadCombineDialog();
            }
    }
    for (const auto& [device, edit] : data.gamePlaceVariants) {
        std::vector<SPlaceLayer> variant = gameLayers;
        edit(variant);
        writePlace("place/game@" + device + ".place", std::move(variant));
    }
    writePlace("place/game.place", std::move(gameLayers));
    write("place/trophymenu.place", PlaceFileBytes({Dialog("TrophyRoomDlg", "CQuestTrophyRoomDlg", {1001, 2006, 2007}),
                                                    Dialog("TrophyBuyDlg", "CMenuDialog", {1001, 2012}),
                                                    Dialog("TrophyErrorDlg", "CMenuDialog", {1001, 2012})}));
    if (data.bAchievementFiles) {
        // The achievements: one icon per achievement group in rows of six, and the view of one achievement with its
        // icon, title and text.
        SPlaceLayer achievements = DialogOf("AchievDlg", "CMenuDialog", {{1001, "CPuzzleButton"}}, 400.0f, 260.0f);
        for (int32_t g = 0; g < 18; ++g) {
            SPlaceObject icon{"icon" + std::to_string(g), 22.0f + static_cast<float>(g % 6) * 62.0f,
                              60.0f + static_cast<float>(g / 6) * 62.0f, 48.0f, 48.0f, "", ""};
            icon.strings = {{"class", "CMenuAchievmentButton"}};
            icon.ints = {{"id", 2221 + g}};
            achievements.objects.push_back(icon);
        }
        SPlaceLayer view = Dialog("MainMenuAchievViewDlg", "CMenuDialog", {1001});
        const struct {
            int32_t nId;
            float x, y, w, h;
        } fields[] = {{2101, 20.0f, 60.0f, 48.0f, 48.0f}, {2107, 80.0f, 60.0f, 300.0f, 24.0f},
                      {2103, 80.0f, 90.0f, 300.0f, 80.0f}};
        for (const auto& field : fields) {
            SPlaceObject text{"field" + std::to_string(field.nId), field.x, field.y, field.w, field.h, "", ""};
            text.strings = {{"class", "CMenuStatic"}};
            text.ints = {{"id", field.nId}};
            view.objects.push_back(text);
        }
        write("place/achievments.place",
              PlaceFileBytes({achievements, view, Dialog("MainMenuAchievPostDlg", "CMenuDialog", {1001}),
                              // Tall enough for the notice's header over its title.
                              Plain("notify", {{"icon", 0.0f, 0.0f, 80.0f, 80.0f, "", ""}})}));
    }
    std::vector<SPlaceLayer> common = {
        DialogOf("MiniGameHint", "CQuestHintDlg", {{1001, "CPuzzleStatic"}, {1002, "CPuzzleButton"}},
                 200.0f, 100.0f),
        // A mini-game's skip and close confirmations: 1001 answers yes.
        Dialog("skip-confirm", "CQuestSkipDlg", {1001, 1002}),
        Dialog("minigame-close-confirm", "CQuestMinigameCloseDlg", {1001, 1002}),
        Plain("combine-dlg", {{"combine_bg", 0.0f, 0.0f, 64.0f, 64.0f, "", ""},
                             {"combine_mix", 8.0f, 20.0f, 16.0f, 16.0f, "spr/common.spr",
                              "combine_patch"}}),
        Plain("hint", {{"hint", 0.0f, 0.0f, 1.0f, 1.0f, "", ""}}),
        Plain("trophy_button", {{"trophy", 0.0f, 0.0f, 48.0f, 36.0f, "", ""}}),
        // The coin counter's icon.
        Plain("CrystalsIcons", data.coinIcons),
        // The hover captions' balloon and, inside it, their text box.
        Plain("QuestInventoryHint", {{"balloon", 0.0f, 0.0f, 160.0f, 48.0f, "", ""},
                                    {"text", 12.0f, 10.0f, 136.0f, 28.0f, "", ""}}),
        Plain("pumpkin_growing", {{"center", 0.0f, 0.0f, 1.0f, 1.0f, "", ""}}),
        Plain("pumpkin", {{"center", 0.0f, 0.0f, 1.0f, 1.0f, "", ""}}),
        Plain("pumpkin_induced", {{"center", 0.0f, 0.0f, 1.0f, 1.0f, "", ""}}),
        // The picture of the frozen cursor's crash.
        Plain("default_cutsor_crash", {{"crash", -16.0f, -16.0f, 32.0f, 32.0f, "", ""}}),
        // The path a hint's tail flies along, fitted between the hint button and the marker.
        Plain("splines", {HintSpline(), FlightSpline("pickup", -80.0f), FlightSpline("return", -40.0f)}),
        // The paths a found word's stroke effect runs along, from the word's centre.
        Plain("ClassicHiddeInvGlimSplines", {StrokeSpline()}),
    };
    if (data.bRoadDialogs) {
        for (SPlaceLayer& road : RoadMiniGameDialogs())
            for (SPlaceLayer& layer : common)
                if (layer.name == road.name)
                    layer = road;
        // The marker a hint shows at its point: the layer is drawn with its origin there.
        for (SPlaceLayer& layer : common)
            if (layer.name == "hint")
                layer = Plain("hint", {{"hint", -48.0f, -48.0f, 96.0f, 96.0f, "spr/game.spr", "hint_marker"}});
    }
    write("place/common.place",
          PlaceFileBytes(keptLayers("place/common.place", std::move(common)),
                         // The hint overlay's own animation plays while the overlay shows.
                         {{"default_cursor_crash", 1.0}, {"pumpkin_growing", 2.0}, {"hint", 1.0}}));
    WriteTrophyRoom(write);
    write("place/character_front.place", PlaceFileBytes({Plain("bg")}));
    // The options in the menu (with the credits button) and in a chapter: full screen, the two volumes, own cursor.
    const std::vector<std::pair<int32_t, const char*>> options = {
        {1500, "CPuzzleButton"}, {1501, "CPuzzleButton"}, {1502, "CMenuCheckButton"},
        {1503, "CMenuSlider"},   {1504, "CMenuSlider"},   {1505, "CMenuCheckButton"}};
    std::vector<std::pair<int32_t, const char*>> menuOptions = options;
    menuOptions.emplace_back(1498, "CPuzzleButton");
    writePlace("place/options.place", {Plain("bg"), DialogOf("OptionsDlg", "CQuestOptionsDlg", options),
                                       DialogOf("OptionsWithCreditsDlg", "CQuestOptionsDlg", menuOptions)});
    // The notebook's book area (1015) covers the dialog but its frame.
    SPlaceLayer notebook = Dialog("dlg", "CQuestNoteBookDlg", {1002, 1003, 1004, 1005, 1006, 1007, 1008});
    SPlaceObject bookArea{"book", 20.0f, 20.0f, 360.0f, 160.0f, "", ""};
    bookArea.strings = {{"class", "CPuzzleStatic"}};
    bookArea.ints = {{"id", 1015}};
    notebook.objects.push_back(bookArea);
    SPlaceLayer history = Plain("hystory");
    SPlaceLayer spells = Plain("spells");
    history.objects = data.notebookHistory;
    spells.objects = data.notebookSpells;
    writePlace("place/notebook.place",
               {notebook, history, spells, Plain("appear", {{"bg", 0.0f, 0.0f, 400.0f, 200.0f, "", ""}})});
    // The guide's pages stand in "text_rect"; "clip" is the visible page. Both are empty statics of the dialog.
    SPlaceLayer guideDialog = Dialog("dlg", "CQuestGuideDlg", {1002, 1003, 1004, 1005});
    for (SPlaceObject area : {SPlaceObject{"text_rect", 40.0f, 40.0f, 320.0f, 120.0f, "", ""},
                              SPlaceObject{"clip", 20.0f, 20.0f, 360.0f, 160.0f, "", ""}}) {
        area.strings = {{"class", "CPuzzleStatic"}};
        guideDialog.objects.push_back(area);
    }
    writePlace("place/strategy_guide.place",
               data.bRoadDialogs ? RoadGuideLayers()
                                 : std::vector<SPlaceLayer>{guideDialog,
                                                            Dialog("picture_dlg", "CQuestGuidePictureDlg", {1001}),
                                                            Plain("appear", {{"bg", 0.0f, 0.0f, 400.0f, 200.0f, "", ""}})});

    // Its particle files.
    write("glim/chapter" + n + "/objects.glim", GlimFileBytes());
    for (const char* pFile : {"glim/objects.glim", "glim/in-game-created.glim", "glim/in-game-created-abs.glim",
                              "glim/in-game-created-inventory.glim", "glim/map.glim"})
        write(pFile, GlimFileBytes());

    std::string guide = "<guide_file><toc><h2>Contents</h2><ul>";
    for (int32_t i = 0; i < data.nGuideEntries; ++i)
        guide += "<li>Entry " + std::to_string(i + 1) + "</li>";
    write("xml/guide.xml", Xml(guide + "</ul></toc><guide>" + data.guideChapters + "</guide></guide_file>"));
    write("xml/tutorial.xml", Xml("<tutorial>" + data.tutorialParts + "</tutorial>"));
    for (const auto& [device, parts] : data.tutorialPartsVariants)
        write("xml/tutorial@" + device + ".xml", Xml("<tutorial>" + parts + "</tutorial>"));
}

}  // namespace Content
