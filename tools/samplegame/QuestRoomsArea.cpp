// The quest rooms of a road chapter. A sign in location1 leads into the workshop; from the workshop a door leads into
// each puzzle room and a sign back to location1, and every room has a way back into the workshop. The workshop holds
// the widgets: a dial that turns by eighths, a lever that slides between four stops and a painting that the brush
// lying under it colours in (its paint board is the workshop's puzzle). The clock room sets two hands, the vault
// opens a code lock of three wheels with its valve, the crypt holds the skull lock with three more skulls lying on
// its floor, the tower's telescope is turned into focus once a soft brush has wiped its lens, and the study's chalk
// board is wiped with a cloth. A room's puzzle opens the first time the room is entered.
// Beside the rooms' doors the workshop has a tool cabinet, a jewel box, a drawer and a lift. The jewel box and the
// drawer open as windows over the workshop too, the box zooming in on its gem and the drawer above the inventory.
// The cabinet opens as a window over the workshop:
// a crank lies on its shelf, and its back button closes it again. The crank used on the lift starts the ride down,
// a cutscene with the lift's rumble that leads into location1 by itself after a few seconds.

#include "tools/samplegame/QuestRoomsArea.h"

#include "tools/samplegame/Pictures.h"
#include "tools/samplegame/SampleFonts.h"
#include "tools/samplegame/SampleGame.h"

#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlacePropertyValue.h"
#include "tools/content/ChapterContent.h"
#include "tools/content/GlimBuilder.h"
#include "tools/content/WavWriter.h"

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace SampleGame {

namespace {

using Content::AddBlock;
using Content::ChapterFolder;
using Content::ChapterPlace;
using Content::FindBlock;
using Content::SetStringProperty;
using Content::SImage;
using Content::SPlaceLayer;
using Content::SPlaceObject;
using Content::Wire;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicDocument;

constexpr uint32_t kPickup = 0x10;
constexpr uint32_t kMoveToLocation = 0x80;
constexpr float kTurn = 6.2831853f;
// The lift's ride: its rumble (a sample of the chapter's part) and how long it lasts before it arrives.
constexpr const char* kLiftRumble = "lift_rumble";
constexpr float kLiftRideSeconds = 5.0f;

constexpr uint32_t kWood = Rgba(96, 64, 40);
constexpr uint32_t kDark = Rgba(24, 20, 18);
constexpr uint32_t kStone = Rgba(120, 118, 112);
constexpr uint32_t kBrass = Rgba(190, 150, 70);

// The puzzle rooms, as the workshop's doors list them: the room, its door's word, its backdrop's colours.
struct SRoom {
    const char* pName;
    const char* pDoor;
    uint32_t top;
    uint32_t bottom;
};
constexpr SRoom kRooms[] = {{"clockroom", "Clocks", Rgba(54, 44, 70), Rgba(24, 20, 34)},
                            {"vault", "Vault", Rgba(40, 54, 58), Rgba(14, 22, 24)},
                            {"crypt", "Crypt", Rgba(44, 40, 36), Rgba(12, 10, 8)},
                            {"tower", "Tower", Rgba(30, 44, 84), Rgba(8, 12, 30)},
                            {"study", "Study", Rgba(70, 56, 40), Rgba(34, 26, 18)}};

std::string RoomsSpr(int32_t nChapter) { return "spr/" + ChapterFolder(nChapter) + "/rooms.spr"; }

// --- Logic ---

void SetFloat(CLogicBlock* pBlock, const char* pName, float fValue)
{
    LogicSDK::SetTypedProperty(pBlock->m_properties, pName, PlaceSDK::PROPERTY_FLOAT, fValue);
}

PlaceSDK::CPlaceObjectPath ObjectPath(int32_t nChapter, const std::string& location, const std::string& name)
{
    PlaceSDK::CPlaceObjectPath path;
    path.m_sFile = ChapterPlace(nChapter, location).c_str();
    path.m_sLayer = "bg";
    path.m_names.emplace_back(name.c_str());
    return path;
}

void SetObject(CLogicBlock* pBlock, const char* pName, int32_t nChapter, const std::string& location,
               const std::string& object)
{
    LogicSDK::SetTypedProperty(pBlock->m_properties, pName, PlaceSDK::PROPERTY_PLACE_OBJECT,
                               ObjectPath(nChapter, location, object));
}

void SetLayer(CLogicBlock* pBlock, const char* pName, int32_t nChapter, const std::string& location,
              const char* pLayer)
{
    PlaceSDK::CPlaceLayerName name;
    name.m_names[0] = ChapterPlace(nChapter, location).c_str();
    name.m_names[1] = pLayer;
    LogicSDK::SetTypedProperty(pBlock->m_properties, pName, PlaceSDK::PROPERTY_PLACE_LAYER, name);
}

// An object block of a place object of the room's "bg" layer, visible and active from the start, of a class when
// one is named.
CLogicBlock* Object(CLogicDocument& document, const std::string& name, int32_t nChapter, const std::string& location,
                    const char* pClass = nullptr)
{
    CLogicBlock* pBlock = AddBlock(document, document.CreateObjectBlock(), name);
    SetObject(pBlock, "PlaceObject", nChapter, location, name);
    Content::SetIntProperty(*pBlock, "InitFlags", 3);
    if (pClass != nullptr)
        SetStringProperty(*pBlock, "Class", pClass);
    return pBlock;
}

// A click on the object leads into the location.
void Way(CLogicDocument& document, const std::string& object, int32_t nChapter, const std::string& from,
         const char* pTo)
{
    CLogicBlock* pObject = Object(document, object, nChapter, from);
    CLogicBlock* pGo = AddBlock(document, document.CreateActionBlock(), "go_" + object);
    Wire(document, pGo, 1, pObject, 1);
    Wire(document, pGo, 2, FindBlock(document, pTo), 0, kMoveToLocation);
}

// The texts naming the rooms' items in the panel's caption, by name id.
const std::pair<const char*, const char*> kItemNames[] = {{"ITEM_CRANK", "Crank"},
                                                          {"ITEM_PAINTBRUSH", "Paintbrush"},
                                                          {"ITEM_SKULL", "Skull"},
                                                          {"ITEM_SOFT_BRUSH", "Soft brush"},
                                                          {"ITEM_CLOTH", "Cloth"}};

// An item lying in the room, named by its text: a click picks it up.
CLogicBlock* Item(CLogicDocument& document, const std::string& name, const char* pNameId, int32_t nChapter,
                  const std::string& location)
{
    CLogicBlock* pItem = Object(document, name, nChapter, location);
    SetStringProperty(*pItem, "NameID", pNameId);
    Wire(document, AddBlock(document, document.CreateActionBlock(), "pickup_" + name), 1, pItem, 1, kPickup);
    return pItem;
}

// The room's puzzle: an action-object block of the class over the room's place, opened once, by the first entry
// into the room (the summator behind the location counts the entries and fires on the first).
CLogicBlock* Puzzle(CLogicDocument& document, const std::string& name, const char* pClass, int32_t nChapter,
                    const std::string& room)
{
    CLogicBlock* pPuzzle = AddBlock(document, document.CreateActionObjectBlock(), name);
    LogicSDK::SetEnumProperty(pPuzzle->m_properties, "ActionObjectType", 4, nullptr);
    // Enabled: the puzzle takes its solution, its hints and the skip.
    LogicSDK::SetFlagsProperty(pPuzzle->m_properties, "ActionObjectFlags", 1, nullptr);
    SetStringProperty(*pPuzzle, "Class", pClass);
    Content::SetPlaceFileProperty(*pPuzzle, "PlaceFile", ChapterPlace(nChapter, room));
    CLogicBlock* pFirst = AddBlock(document, document.CreateSummatorBlock(), "first_entry_" + room);
    LogicSDK::SetEnumProperty(pFirst->m_properties, "SummatorType", 1, nullptr);
    Wire(document, FindBlock(document, room.c_str()), 1, pFirst, 0);
    Wire(document, pFirst, 1, pPuzzle, 0);
    return pPuzzle;
}

// A canvas widget (paint or erasing object) over the layer of its room, worked with the tool item.
CLogicBlock* Canvas(CLogicDocument& document, const std::string& name, const char* pClass, int32_t nChapter,
                    const std::string& room, const char* pLayer, const std::string& tool, float fPercent)
{
    CLogicBlock* pCanvas = Object(document, name, nChapter, room, pClass);
    SetLayer(pCanvas, "PlaceLayer", nChapter, room, pLayer);
    SetFloat(pCanvas, "CompletePercent", fPercent);
    SetObject(pCanvas, "PlaceObject2", nChapter, room, tool);
    SetStringProperty(*pCanvas, "MessageTextID", "ROOMS_WRONG_TOOL");
    return pCanvas;
}

// --- Pictures ---

// A framed plate with a word on it.
SImage Sign(const CSampleFont& font, int32_t w, int32_t h, uint32_t fill, const std::string& word)
{
    SImage image = Content::Plate(w, h, fill);
    font.DrawCentred(image, w / 2, (h - font.GetLineHeight()) / 2, word, kPale);
    return image;
}

SImage Backdrop(const CSampleFont& font, uint32_t top, uint32_t bottom, const std::string& title)
{
    SImage image(1024, 768);
    FillGradient(image, top, bottom);
    FillRect(image, 0, 470, 1024, 298, Rgba(0, 0, 0, 70));
    font.Draw(image, 24, 16, title, kPale);
    return image;
}

// A clock hand: a bar from the picture's centre to near its right edge (the angle 0 of the clock).
SImage Hand(int32_t nSide, float fLength, float fWidth, uint32_t colour)
{
    SImage image(nSide, nSide, 0);
    const float c = static_cast<float>(nSide) / 2.0f;
    FillPolygon(image, {{c - 10.0f, c - fWidth / 2.0f}, {c + fLength, c - 2.0f}, {c + fLength, c + 2.0f},
                        {c - 10.0f, c + fWidth / 2.0f}},
                colour);
    FillCircle(image, c, c, fWidth * 0.7f, colour);
    return image;
}

// The clock's face: the twelve hours, 3 at the right, where the angle 0 points.
SImage ClockFace(const CSampleFont& font, int32_t nSide)
{
    SImage image(nSide, nSide, 0);
    const float c = static_cast<float>(nSide) / 2.0f;
    FillCircle(image, c, c, c - 2.0f, Rgba(236, 226, 200));
    FillCircle(image, c, c, c - 4.0f, kBrass, 8.0f);
    for (int32_t n = 0; n < 12; ++n) {
        const float a = kTurn * static_cast<float>(n) / 12.0f;
        const int32_t nHour = (n + 2) % 12 + 1;
        font.DrawCentred(image, static_cast<int32_t>(c + (c - 40.0f) * std::cos(a)),
                         static_cast<int32_t>(c + (c - 40.0f) * std::sin(a)) - font.GetLineHeight() / 2,
                         std::to_string(nHour), kDark);
    }
    return image;
}

// A wheel of the code lock: the ten digits one above the other, each in a cell of the side.
SImage WheelStrip(const CSampleFont& font, int32_t nSide)
{
    SImage image(nSide, nSide * 10, Rgba(230, 222, 200));
    for (int32_t n = 0; n < 10; ++n) {
        FillRect(image, 0, n * nSide, nSide, 2, Rgba(150, 140, 120));
        font.DrawCentred(image, nSide / 2, n * nSide + (nSide - font.GetLineHeight()) / 2, std::to_string(n), kDark);
    }
    return image;
}

// A button of three looks: plain, under the pointer and pressed.
std::vector<SImage> ButtonFrames(const CSampleFont& font, int32_t w, int32_t h, const std::string& word)
{
    return {Sign(font, w, h, Rgba(80, 70, 60), word), Sign(font, w, h, Rgba(120, 104, 80), word),
            Sign(font, w, h, Rgba(50, 40, 30), word)};
}

SImage Arrow(int32_t w, int32_t h, bool bUp, uint32_t colour)
{
    SImage image = Content::Plate(w, h, Rgba(70, 62, 54));
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    if (bUp)
        FillPolygon(image, {{fw / 2.0f, 4.0f}, {fw - 10.0f, fh - 5.0f}, {10.0f, fh - 5.0f}}, colour);
    else
        FillPolygon(image, {{10.0f, 5.0f}, {fw - 10.0f, 5.0f}, {fw / 2.0f, fh - 4.0f}}, colour);
    return image;
}

// A skull seen from the front, or only its outline.
SImage Skull(int32_t nSide, bool bOutline)
{
    SImage image(nSide, nSide, 0);
    const float c = static_cast<float>(nSide) / 2.0f;
    if (bOutline) {
        FillCircle(image, c, c - 6.0f, c - 12.0f, Rgba(200, 200, 220, 160), 3.0f);
        return image;
    }
    const uint32_t bone = Rgba(222, 214, 190);
    FillCircle(image, c, c - 6.0f, c - 12.0f, bone);
    FillRect(image, nSide / 3, nSide * 2 / 3, nSide / 3, nSide / 5, bone);
    FillCircle(image, c * 0.7f, c * 0.84f, c * 0.16f, kDark);
    FillCircle(image, c * 1.3f, c * 0.84f, c * 0.16f, kDark);
    FillPolygon(image, {{c, c * 1.05f}, {c - 6.0f, c * 1.25f}, {c + 6.0f, c * 1.25f}}, kDark);
    return image;
}

// A ring with its marks; the first one gold.
SImage Ring(int32_t nSide, float fWidth, uint32_t colour, int32_t nMarks)
{
    SImage image(nSide, nSide, 0);
    const float c = static_cast<float>(nSide) / 2.0f;
    FillCircle(image, c, c, c - 2.0f, colour, fWidth);
    for (int32_t n = 0; n < nMarks; ++n) {
        const float a = kTurn * static_cast<float>(n) / static_cast<float>(nMarks);
        const float r = c - 2.0f - fWidth / 2.0f;
        FillCircle(image, c + r * std::cos(a), c + r * std::sin(a), n == 0 ? fWidth * 0.4f : fWidth * 0.18f,
                   n == 0 ? kGold : kDark);
    }
    return image;
}

// Stripes of chalk, dust or paint over a transparent picture.
SImage Scribbles(int32_t w, int32_t h, uint32_t colour, int32_t nSeed)
{
    SImage image(w, h, 0);
    const float fw = static_cast<float>(w);
    for (int32_t n = 0; n < 9; ++n) {
        const float y = static_cast<float>(h) * (0.12f + 0.095f * static_cast<float>(n));
        const float fTilt = static_cast<float>((n * 7 + nSeed) % 11) - 5.0f;
        FillPolygon(image, {{8.0f, y}, {fw - 8.0f, y + fTilt}, {fw - 8.0f, y + fTilt + 7.0f}, {8.0f, y + 7.0f}},
                    colour);
    }
    return image;
}

// A soft round brush of warm paint: opaque in the middle, fading to its rim (wiping takes only its opacity).
SImage Brush(int32_t nSide)
{
    SImage image(nSide, nSide, 0);
    const float c = static_cast<float>(nSide) / 2.0f;
    for (int32_t r = static_cast<int32_t>(c); r > 0; r -= 2)
        FillCircle(image, c, c, static_cast<float>(r), Rgba(230, 120, 60, 60));
    return image;
}

std::vector<Content::SSprite> RoomSprites(const CSampleFont& font)
{
    std::vector<Content::SSprite> sprites;
    sprites.push_back({"workshop_backdrop", {Backdrop(font, Rgba(66, 58, 48), Rgba(30, 26, 22), "The workshop")}});
    for (const SRoom& room : kRooms)
        sprites.push_back({std::string(room.pName) + "_backdrop",
                           {Backdrop(font, room.top, room.bottom, std::string("The ") + room.pDoor)}});
    for (const SRoom& room : kRooms)
        sprites.push_back({std::string("door_") + room.pName, {Sign(font, 140, 60, kWood, room.pDoor)}});
    sprites.push_back({"to_workshop", {Sign(font, 120, 56, kWood, "Workshop")}});
    sprites.push_back({"back", {Sign(font, 120, 48, Rgba(60, 48, 36), "Back")}});

    // The workshop's dial, lever and painting, and the items that work them.
    sprites.push_back({"dial", {Ring(160, 26.0f, kStone, 8)}});
    SImage track(24, 240, Rgba(40, 34, 30));
    FillRect(track, 10, 8, 4, 224, kDark);
    sprites.push_back({"lever_track", {track}});
    SImage knob(48, 40, 0);
    FillRect(knob, 4, 10, 40, 20, kBrass);
    FillCircle(knob, 24.0f, 20.0f, 12.0f, Rgba(200, 60, 40));
    sprites.push_back({"lever_knob", {knob}});
    sprites.push_back({"painting_frame", {Content::Plate(300, 200, Rgba(230, 224, 210))}});
    SImage sketch(300, 200, 0);
    FillCircle(sketch, 150.0f, 100.0f, 70.0f, Rgba(60, 60, 60), 4.0f);
    FillPolygon(sketch, {{40.0f, 180.0f}, {150.0f, 60.0f}, {260.0f, 180.0f}}, Rgba(60, 60, 60, 120));
    sprites.push_back({"painting_sketch", {sketch}});
    SImage mask(300, 200, 0);
    FillCircle(mask, 150.0f, 100.0f, 66.0f, Rgba(255, 255, 255));
    sprites.push_back({"painting_mask", {mask}});
    sprites.push_back({"soft_brush", {Brush(32)}});
    SImage paintbrush(64, 24, 0);
    FillRect(paintbrush, 0, 9, 44, 6, kWood);
    FillPolygon(paintbrush, {{44.0f, 4.0f}, {62.0f, 12.0f}, {44.0f, 20.0f}}, Rgba(200, 40, 40));
    sprites.push_back({"paintbrush", {paintbrush}});
    SImage duster(64, 24, 0);
    FillRect(duster, 0, 9, 40, 6, kWood);
    FillCircle(duster, 50.0f, 12.0f, 11.0f, Rgba(230, 220, 200));
    sprites.push_back({"brush_soft", {duster}});
    SImage cloth(56, 40, Rgba(90, 120, 170));
    FillRect(cloth, 0, 14, 56, 4, Rgba(60, 90, 140));
    sprites.push_back({"cloth", {cloth}});

    // The clock room.
    sprites.push_back({"clock_face", {ClockFace(font, 360)}});
    sprites.push_back({"hand_hour", {Hand(360, 100.0f, 18.0f, kDark)}});
    sprites.push_back({"hand_minute", {Hand(360, 150.0f, 10.0f, Rgba(140, 30, 30))}});

    // The vault.
    sprites.push_back({"lock_panel", {Content::Plate(420, 360, Rgba(70, 76, 80))}});
    sprites.push_back({"wheel_strip", {WheelStrip(font, 60)}});
    sprites.push_back({"arrow_up", {Arrow(60, 30, true, kPale), Arrow(60, 30, true, kGold), Arrow(60, 30, true, kDark)}});
    sprites.push_back(
        {"arrow_down", {Arrow(60, 30, false, kPale), Arrow(60, 30, false, kGold), Arrow(60, 30, false, kDark)}});
    sprites.push_back({"start_button", ButtonFrames(font, 100, 44, "Open")});
    SImage shade(240, 60, 0);
    FillRect(shade, 0, 0, 240, 14, Rgba(0, 0, 0, 110));
    FillRect(shade, 0, 46, 240, 14, Rgba(0, 0, 0, 110));
    sprites.push_back({"wheel_shade", {shade}});
    SImage valve(140, 140, 0);
    FillCircle(valve, 70.0f, 70.0f, 64.0f, Rgba(170, 40, 30), 12.0f);
    FillRect(valve, 64, 8, 12, 124, Rgba(170, 40, 30));
    FillRect(valve, 8, 64, 124, 12, Rgba(170, 40, 30));
    sprites.push_back({"valve", {valve}});

    // The crypt.
    sprites.push_back({"skull", {Skull(96, false)}});
    sprites.push_back({"skull_outline", {Skull(96, true)}});
    sprites.push_back({"skull_small", {Skull(48, false)}});

    // The tower.
    sprites.push_back({"ring_outer", {Ring(320, 40.0f, Rgba(150, 130, 90), 12)}});
    sprites.push_back({"ring_inner", {Ring(220, 40.0f, Rgba(110, 120, 140), 8)}});
    SImage lens(140, 140, 0);
    FillCircle(lens, 70.0f, 70.0f, 68.0f, Rgba(120, 180, 230));
    FillCircle(lens, 70.0f, 70.0f, 26.0f, Rgba(250, 250, 200));
    sprites.push_back({"lens", {lens}});
    SImage blur(320, 320, 0);
    FillCircle(blur, 160.0f, 160.0f, 150.0f, Rgba(200, 220, 255, 90));
    sprites.push_back({"lens_blur", {blur}});
    SImage tube(340, 340, 0);
    FillCircle(tube, 170.0f, 170.0f, 168.0f, kDark, 10.0f);
    sprites.push_back({"telescope_tube", {tube}});
    SImage cross(340, 340, 0);
    FillRect(cross, 169, 0, 2, 340, Rgba(20, 20, 20, 160));
    FillRect(cross, 0, 169, 340, 2, Rgba(20, 20, 20, 160));
    sprites.push_back({"crosshair", {cross}});
    sprites.push_back({"lens_back", {SImage(140, 140, 0)}});
    sprites.push_back({"lens_dust", {Scribbles(140, 140, Rgba(150, 130, 100, 230), 3)}});

    // The study.
    sprites.push_back({"chalk_board", {Content::Plate(360, 240, Rgba(40, 60, 46))}});
    sprites.push_back({"chalk", {Scribbles(360, 240, Rgba(240, 240, 236, 220), 5)}});

    // The tool cabinet: its sign, the open cabinet with two shelves, the crank on a shelf and the back button.
    sprites.push_back({"to_cabinet", {Sign(font, 100, 56, kWood, "Cabinet")}});
    SImage cabinet = Content::Plate(400, 300, Rgba(88, 60, 38));
    FillRect(cabinet, 16, 16, 368, 268, Rgba(40, 28, 20));
    for (int32_t y : {120, 210})
        FillRect(cabinet, 16, y, 368, 12, Rgba(120, 84, 50));
    font.Draw(cabinet, 24, 20, "Tool cabinet", kPale);
    sprites.push_back({"cabinet_frame", {cabinet}});
    SImage crank(64, 40, 0);
    FillRect(crank, 4, 6, 8, 30, kBrass);
    FillRect(crank, 4, 6, 48, 8, kBrass);
    FillCircle(crank, 54.0f, 10.0f, 8.0f, Rgba(170, 40, 30));
    sprites.push_back({"crank", {crank}});
    sprites.push_back({"back_cabinet", ButtonFrames(font, 120, 48, "Back")});
    // The jewel box with its gem in a corner, and the drawer with a ring in it.
    sprites.push_back({"to_jewel_box", {Sign(font, 100, 56, kWood, "Jewels")}});
    SImage box = Content::Plate(300, 200, Rgba(110, 40, 60));
    FillRect(box, 12, 12, 276, 176, Rgba(50, 16, 28));
    sprites.push_back({"jewel_box_frame", {box}});
    SImage gem(48, 48, 0);
    FillPolygon(gem, {{24.0f, 2.0f}, {46.0f, 24.0f}, {24.0f, 46.0f}, {2.0f, 24.0f}}, Rgba(60, 220, 120));
    sprites.push_back({"gem", {gem}});
    sprites.push_back({"to_drawer", {Sign(font, 100, 56, kWood, "Drawer")}});
    SImage drawer = Content::Plate(400, 160, Rgba(96, 72, 44));
    FillRect(drawer, 12, 12, 376, 136, Rgba(36, 26, 18));
    sprites.push_back({"drawer_frame", {drawer}});
    SImage ring(40, 40, 0);
    FillCircle(ring, 20.0f, 20.0f, 16.0f, kBrass, 5.0f);
    sprites.push_back({"drawer_ring", {ring}});

    // The lift: its gate in the workshop, and the shaft it goes down.
    sprites.push_back({"lift_gate", {Sign(font, 100, 56, kStone, "Lift")}});
    SImage shaft = Backdrop(font, Rgba(34, 32, 30), Rgba(6, 6, 6), "Down the lift shaft");
    for (int32_t x : {300, 724})
        FillRect(shaft, x, 0, 6, 768, Rgba(150, 140, 120));
    FillRect(shaft, 352, 260, 320, 260, Rgba(70, 60, 50));
    FillRect(shaft, 368, 276, 288, 228, Rgba(24, 20, 18));
    FillRect(shaft, 508, 0, 8, 260, Rgba(110, 104, 96));
    sprites.push_back({"lift_backdrop", {shaft}});
    return sprites;
}

// --- Places ---

SPlaceObject At(const char* pName, float x, float y, float w, float h, const std::string& spr, const char* pSprite)
{
    return SPlaceObject(pName, x, y, w, h, spr, pSprite);
}

// Placed by its centre (it turns about it).
SPlaceObject Centred(SPlaceObject object)
{
    object.pivotX = 0.5f;
    object.pivotY = 0.5f;
    return object;
}

SPlaceObject Region(const char* pName, float x, float y, float w, float h) { return {pName, x, y, w, h, "", ""}; }

// The start of every room's "bg": the workspace, the backdrop, and what a location's drawing and its fade read.
std::vector<SPlaceObject> RoomBackground(const std::string& spr, const std::string& room)
{
    return {Region("workspace", 0.0f, 0.0f, 1024.0f, 768.0f),
            At("backdrop", 0.0f, 0.0f, 1024.0f, 768.0f, spr, (room + "_backdrop").c_str()),
            Region("cliprect", 0.0f, 0.0f, 1024.0f, 768.0f), Region("rect", 0.0f, 0.0f, 1024.0f, 768.0f)};
}

// Where an open puzzle draws itself, and the end of what it covers.
void PuzzleSlot(std::vector<SPlaceObject>& bg)
{
    bg.push_back(Region("render_minigame", 0.0f, 0.0f, 1.0f, 1.0f));
    bg.push_back(Region("noclip", 0.0f, 0.0f, 1.0f, 1.0f));
}

// A canvas layer: its frame, its picture (with the coverage map when painting) and its brush, at the object's place.
SPlaceLayer CanvasLayer(const char* pName, const std::string& spr, float x, float y, float w, float h,
                        const char* pFrame, const char* pPicture, const char* pMask)
{
    SPlaceLayer layer{pName, {At("Background", x, y, w, h, spr, pFrame), At("Texture", x, y, w, h, spr, pPicture)}};
    if (pMask != nullptr) {
        SPlaceObject mask = At("mask", x, y, w, h, spr, pMask);
        // Read for its coverage, never seen.
        mask.hidden = true;
        layer.objects.push_back(mask);
    }
    layer.objects.push_back(At("brush", x, y, 32.0f, 32.0f, spr, "soft_brush"));
    return layer;
}

std::vector<SPlaceLayer> Workshop(const std::string& spr)
{
    std::vector<SPlaceObject> bg = RoomBackground(spr, "workshop");
    float x = 60.0f;
    for (const SRoom& room : kRooms) {
        const std::string door = std::string("door_") + room.pName;
        bg.push_back(At(door.c_str(), x, 120.0f, 140.0f, 60.0f, spr, door.c_str()));
        x += 180.0f;
    }
    bg.push_back(At("back_workshop", 24.0f, 500.0f, 120.0f, 48.0f, spr, "back"));
    // The dial turns about its centre; its outline is the ring's.
    SPlaceObject dial = Centred(At("dial", 180.0f, 360.0f, 160.0f, 160.0f, spr, "dial"));
    for (int32_t n = 0; n < 16; ++n) {
        const float a = kTurn * static_cast<float>(n) / 16.0f;
        dial.mask.emplace_back(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
    }
    bg.push_back(dial);
    // The lever's knob rests on four stops down its track, from its point 1 (the top) to its point 0.
    bg.push_back(At("lever_track", 388.0f, 260.0f, 24.0f, 240.0f, spr, "lever_track"));
    SPlaceObject lever = At("lever_knob", 376.0f, 260.0f, 48.0f, 240.0f, spr, "lever_knob");
    lever.controlPoints = {{"bottom", 0.5f, 0.92f}, {"top", 0.5f, 0.08f}};
    bg.push_back(lever);
    bg.push_back(At("painting", 560.0f, 250.0f, 300.0f, 200.0f, spr, "painting_frame"));
    bg.push_back(At("paintbrush", 620.0f, 520.0f, 64.0f, 24.0f, spr, "paintbrush"));
    // The cabinet's and the lift's signs right of the painting.
    bg.push_back(At("to_cabinet", 880.0f, 230.0f, 100.0f, 56.0f, spr, "to_cabinet"));
    bg.push_back(At("lift_gate", 880.0f, 320.0f, 100.0f, 56.0f, spr, "lift_gate"));
    bg.push_back(At("to_jewel_box", 880.0f, 410.0f, 100.0f, 56.0f, spr, "to_jewel_box"));
    bg.push_back(At("to_drawer", 880.0f, 500.0f, 100.0f, 56.0f, spr, "to_drawer"));
    return {{"bg", bg}, CanvasLayer("@paint", spr, 560.0f, 250.0f, 300.0f, 200.0f, "painting_frame",
                                    "painting_sketch", "painting_mask")};
}

std::vector<SPlaceLayer> ClockRoom(const std::string& spr)
{
    std::vector<SPlaceObject> bg = RoomBackground(spr, "clockroom");
    // The face is the hands' clip ("bg"); the clock draws its hands in the slot after it.
    bg.push_back(At("bg", 332.0f, 150.0f, 360.0f, 360.0f, spr, "clock_face"));
    PuzzleSlot(bg);
    bg.push_back(At("back_clockroom", 24.0f, 500.0f, 120.0f, 48.0f, spr, "back"));
    // Each hand's outline is its bar, from the centre to the right.
    SPlaceObject hour = At("hand_hour", 332.0f, 150.0f, 360.0f, 360.0f, spr, "hand_hour");
    hour.mask = {{0.47f, 0.46f}, {0.8f, 0.46f}, {0.8f, 0.54f}, {0.47f, 0.54f}};
    SPlaceObject minute = At("hand_minute", 332.0f, 150.0f, 360.0f, 360.0f, spr, "hand_minute");
    minute.mask = {{0.47f, 0.47f}, {0.93f, 0.47f}, {0.93f, 0.53f}, {0.47f, 0.53f}};
    return {{"bg", bg}, {"@clock", {hour, minute}}};
}

std::vector<SPlaceLayer> Vault(const std::string& spr)
{
    std::vector<SPlaceObject> bg = RoomBackground(spr, "vault");
    bg.push_back(At("bg", 302.0f, 150.0f, 420.0f, 360.0f, spr, "lock_panel"));
    bg.push_back(Region("clipcodes", 392.0f, 260.0f, 240.0f, 60.0f));
    PuzzleSlot(bg);
    bg.push_back(At("back_vault", 24.0f, 500.0f, 120.0f, 48.0f, spr, "back"));
    const int32_t aCode[] = {2, 7, 4};
    SPlaceLayer elements{"@elements", {}};
    SPlaceLayer views{"@views", {}};
    SPlaceLayer ups{"@buttonsup", {}};
    SPlaceLayer downs{"@buttonsdown", {}};
    for (int32_t i = 0; i < 3; ++i) {
        const float x = 402.0f + 80.0f * static_cast<float>(i);
        const std::string n = std::to_string(i + 1);
        SPlaceObject strip = At(("wheel_" + n).c_str(), x, 260.0f, 60.0f, 600.0f, spr, "wheel_strip");
        strip.ints.emplace_back("code", aCode[i]);
        elements.objects.push_back(strip);
        views.objects.push_back(Region(("view_" + n).c_str(), x, 260.0f, 60.0f, 60.0f));
        ups.objects.push_back(At(("up_" + n).c_str(), x, 222.0f, 60.0f, 30.0f, spr, "arrow_up"));
        downs.objects.push_back(At(("down_" + n).c_str(), x, 328.0f, 60.0f, 30.0f, spr, "arrow_down"));
    }
    SPlaceObject start = At("button_start", 462.0f, 380.0f, 100.0f, 44.0f, spr, "start_button");
    start.bools.emplace_back("enableValidateButton", true);
    return {{"bg", bg},
            elements,
            views,
            ups,
            downs,
            {"@buttonstart", {start}},
            {"@other", {Region("bg_clip", 302.0f, 150.0f, 420.0f, 360.0f)}},
            {"@shade", {At("shade", 392.0f, 260.0f, 240.0f, 60.0f, spr, "wheel_shade")}},
            {"@valve", {At("valve", 582.0f, 420.0f, 140.0f, 140.0f, spr, "valve")}}};
}

std::vector<SPlaceLayer> Crypt(const std::string& spr)
{
    std::vector<SPlaceObject> bg = RoomBackground(spr, "crypt");
    const float aX[] = {330.0f, 450.0f, 570.0f, 690.0f};
    SPlaceLayer objects{"@objects", {}};
    SPlaceLayer strokes{"@stroke", {}};
    for (int32_t n = 0; n < 4; ++n) {
        const std::string name = "skull_" + std::to_string(n);
        SPlaceObject skull = Centred(At(name.c_str(), aX[n], 300.0f, 96.0f, 96.0f, spr, "skull"));
        // The lock draws the skulls itself: their "bg" copies stay hidden.
        bg.push_back(skull);
        skull.controlPoints = {{"eye_left", 0.35f, 0.42f}, {"eye_right", 0.65f, 0.42f}};
        objects.objects.push_back(skull);
        strokes.objects.push_back(Centred(At(name.c_str(), aX[n], 300.0f, 96.0f, 96.0f, spr, "skull_outline")));
    }
    PuzzleSlot(bg);
    bg.push_back(At("back_crypt", 24.0f, 500.0f, 120.0f, 48.0f, spr, "back"));
    for (int32_t n = 1; n <= 3; ++n)
        bg.push_back(At(("skull_item_" + std::to_string(n)).c_str(), 320.0f + 150.0f * static_cast<float>(n),
                        500.0f, 48.0f, 48.0f, spr, "skull_small"));
    return {{"bg", bg}, objects, strokes};
}

std::vector<SPlaceLayer> Tower(const std::string& spr)
{
    std::vector<SPlaceObject> bg = RoomBackground(spr, "tower");
    // The telescope draws its rings, blurs and parts itself; their "bg" objects stay hidden once it opens.
    SPlaceObject outer = Centred(At("rotator1", 512.0f, 320.0f, 320.0f, 320.0f, spr, "ring_outer"));
    outer.angle = 1.9f;
    SPlaceObject inner = Centred(At("rotator2", 512.0f, 320.0f, 220.0f, 220.0f, spr, "ring_inner"));
    inner.angle = -1.3f;
    bg.push_back(At("blur1", 352.0f, 160.0f, 320.0f, 320.0f, spr, "lens_blur"));
    bg.push_back(At("blur2", 352.0f, 160.0f, 320.0f, 320.0f, spr, "lens_blur"));
    bg.push_back(outer);
    bg.push_back(inner);
    bg.push_back(Centred(At("lens", 512.0f, 320.0f, 140.0f, 140.0f, spr, "lens")));
    bg.push_back(At("parts", 342.0f, 150.0f, 340.0f, 340.0f, spr, "crosshair"));
    bg.push_back(Region("skip_frame", 900.0f, 0.0f, 124.0f, 60.0f));
    PuzzleSlot(bg);
    // The dust over the lens is the erasing object: the telescope wakes once it is wiped away.
    bg.push_back(At("lens_cover", 442.0f, 250.0f, 140.0f, 140.0f, spr, "lens_back"));
    bg.push_back(At("back_tower", 24.0f, 500.0f, 120.0f, 48.0f, spr, "back"));
    bg.push_back(At("brush_soft", 760.0f, 520.0f, 64.0f, 24.0f, spr, "brush_soft"));
    return {{"bg", bg},
            {"@telescope",
             {At("telescope_part", 342.0f, 150.0f, 340.0f, 340.0f, spr, "telescope_tube"),
              At("blur1", 352.0f, 160.0f, 320.0f, 320.0f, spr, "lens_blur"),
              At("blur2", 352.0f, 160.0f, 320.0f, 320.0f, spr, "lens_blur")}},
            {"@parts", {At("crosshair", 342.0f, 150.0f, 340.0f, 340.0f, spr, "crosshair")}},
            CanvasLayer("@dust", spr, 442.0f, 250.0f, 140.0f, 140.0f, "lens_back", "lens_dust", nullptr)};
}

std::vector<SPlaceLayer> Study(const std::string& spr)
{
    std::vector<SPlaceObject> bg = RoomBackground(spr, "study");
    bg.push_back(At("chalk_board", 332.0f, 160.0f, 360.0f, 240.0f, spr, "chalk_board"));
    bg.push_back(At("back_study", 24.0f, 500.0f, 120.0f, 48.0f, spr, "back"));
    bg.push_back(At("cloth", 760.0f, 500.0f, 56.0f, 40.0f, spr, "cloth"));
    return {{"bg", bg}, CanvasLayer("@chalk", spr, 332.0f, 160.0f, 360.0f, 240.0f, "chalk_board", "chalk", nullptr)};
}

// A window over the workshop: its frame (a picture of the window's own name) is the window's rectangle and its clip,
// with the things in it.
std::vector<SPlaceLayer> WindowOverWorkshop(const std::string& spr, const std::string& window, float x, float y,
                                            float w, float h, const std::vector<SPlaceObject>& things)
{
    const std::string frameName = window + "_frame";
    std::vector<SPlaceObject> bg = {Region("workspace", 0.0f, 0.0f, 1024.0f, 768.0f),
                                    At(frameName.c_str(), x, y, w, h, spr, frameName.c_str()),
                                    Region("cliprect", x, y, w, h), Region("rect", x, y, w, h)};
    bg.insert(bg.end(), things.begin(), things.end());
    return {{"bg", bg}};
}

// The tool cabinet: the crank on its upper shelf and the back button below the lower one.
std::vector<SPlaceLayer> Cabinet(const std::string& spr)
{
    return WindowOverWorkshop(spr, "cabinet", 312.0f, 184.0f, 400.0f, 300.0f,
                              {At("crank", 400.0f, 264.0f, 64.0f, 40.0f, spr, "crank"),
                               At("back_cabinet", 452.0f, 420.0f, 120.0f, 48.0f, spr, "back_cabinet")});
}

// The jewel box, whose gem lies well off its centre: the window zooms in on the gem.
std::vector<SPlaceLayer> JewelBox(const std::string& spr)
{
    return WindowOverWorkshop(spr, "jewel_box", 362.0f, 234.0f, 300.0f, 200.0f,
                              {At("gem", 590.0f, 250.0f, 48.0f, 48.0f, spr, "gem"),
                               At("back_jewel_box", 452.0f, 370.0f, 120.0f, 48.0f, spr, "back_cabinet")});
}

// The drawer, fitted above the inventory, its ring off its centre as the box's gem.
std::vector<SPlaceLayer> Drawer(const std::string& spr)
{
    return WindowOverWorkshop(spr, "drawer", 312.0f, 300.0f, 400.0f, 160.0f,
                              {At("drawer_ring", 330.0f, 316.0f, 40.0f, 40.0f, spr, "drawer_ring"),
                               At("back_drawer", 452.0f, 400.0f, 120.0f, 48.0f, spr, "back_cabinet")});
}

// The lift's ride: the shaft with the cage going down.
std::vector<SPlaceLayer> LiftShaft(const std::string& spr) { return {{"bg", RoomBackground(spr, "lift")}}; }

// The lift's rumble: a low hum swelling and dying away over two seconds.
std::string Rumble()
{
    const uint32_t nRate = 22050;
    std::vector<int16_t> samples(nRate * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        const float t = static_cast<float>(i) / nRate;
        const float fEnvelope = std::sin(3.1415927f * t / 2.0f);
        samples[i] = static_cast<int16_t>(9000.0f * fEnvelope *
                                          (std::sin(kTurn * 55.0f * t) + 0.4f * std::sin(kTurn * 83.0f * t)));
    }
    return Content::WriteWav(Content::PcmWav(1, 16, nRate, Content::Pcm16(samples))).Str();
}

// The crypt's effects: the skulls' eyes glow red.
std::string CryptGlimBytes()
{
    SImage spot(32, 32, 0);
    FillCircle(spot, 16.0f, 16.0f, 14.0f, Rgba(255, 60, 40, 140));
    FillCircle(spot, 16.0f, 16.0f, 6.0f, Rgba(255, 200, 160));
    Content::SGlimFile glim;
    Content::SGlimShape shape;
    shape.name = "glow";
    shape.frames = {Content::SGlimFrame{Content::PngBytes(spot), 32.0f, 32.0f}};
    glim.shapes.push_back(shape);
    Content::SGlimLayer glow;
    glow.shapeId = shape.id;
    glow.curves["Velocity"] = Content::GlimConstant(8.0f);
    glow.curves["Number"] = Content::GlimConstant(20.0f);
    Content::SGlimCurve fade;
    fade.keys = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    glow.curves["OpacityOverLife"] = fade;
    Content::SGlimEmitter eye;
    eye.name = "red_eye";
    eye.curves["Spread"] = Content::GlimConstant(360.0f);
    eye.layers.push_back(glow);
    glim.emitters.push_back(eye);
    const std::vector<uint8_t> bytes = Content::CGlimBuilder::Build(glim);
    return std::string(bytes.begin(), bytes.end());
}

// The sounds of the rooms, by bank: the chapter's (the skulls and the dial) and the vault's (its valve).
const std::pair<const char*, const char*> kChapterSounds[] = {
    {"cemetry_skull", "skull_set"}, {"cemetry_twist_skull", "skull_twist"}, {"temple_safe", "dial_turn"}};
const std::pair<const char*, const char*> kVaultSounds[] = {
    {"chapter4/location_in_midwife_house/in_midwife_house_safe_valve_rotate", "valve_turn"},
    {"chapter4/location_in_midwife_house/in_midwife_house_safe_valve_rotate_final", "valve_open"}};

std::string SampleXml(int32_t nChapter, const char* pId, const char* pFile)
{
    return std::string("  <sample id=\"") + pId + "\" file=\"" + ChapterFolder(nChapter) + "/" + pFile + ".wav\"/>\n";
}

// The tool cabinet opens as a window over the workshop (its place is the cabinet's background); the crank on its
// shelf is picked up, and its back button leads back to the workshop: the action whose first list names the
// workshop and whose second the button. The crank used on the lift (and used up) starts the ride, a cutscene whose
// way out carries the lift's rumble and the seconds it lasts before it leads into location1.
void CabinetAndLiftLogic(CLogicDocument& document, int32_t nChapter)
{
    CLogicBlock* pWorkshop = FindBlock(document, "workshop");
    CLogicBlock* pCabinet = FindBlock(document, "cabinet");
    Content::SetPlaceFileProperty(*pCabinet, "BgPlaceFile", ChapterPlace(nChapter, "workshop"));
    Way(document, "to_cabinet", nChapter, "workshop", "cabinet");
    CLogicBlock* pCrank = Item(document, "crank", "ITEM_CRANK", nChapter, "cabinet");
    CLogicBlock* pBack = Object(document, "back_cabinet", nChapter, "cabinet", "CQuestExitButtonObject");
    CLogicBlock* pClose = AddBlock(document, document.CreateActionBlock(), "close_cabinet");
    Wire(document, pClose, 0, pWorkshop, 0, kMoveToLocation);
    Wire(document, pClose, 1, pBack, 1);

    // The jewel box zooms in on its gem as it opens; the drawer is fitted above the inventory, zooming on its ring
    // likewise. Each closes through its back button.
    for (const auto& [pWindow, pZoomObject, bAboveInventory] :
         {std::tuple{"jewel_box", "gem", false}, std::tuple{"drawer", "drawer_ring", true}}) {
        CLogicBlock* pBlock = FindBlock(document, pWindow);
        Content::SetPlaceFileProperty(*pBlock, "BgPlaceFile", ChapterPlace(nChapter, "workshop"));
        LogicSDK::SetTypedProperty(pBlock->m_properties, "ZoomInOnCrossFade", PlaceSDK::PROPERTY_BOOL, true);
        SetObject(pBlock, "ZoomToObject", nChapter, pWindow, pZoomObject);
        if (bAboveInventory)
            LogicSDK::SetTypedProperty(pBlock->m_properties, "TransformWindowAboveInventory",
                                       PlaceSDK::PROPERTY_BOOL, true);
        Way(document, std::string("to_") + pWindow, nChapter, "workshop", pWindow);
        CLogicBlock* pWindowBack =
            Object(document, std::string("back_") + pWindow, nChapter, pWindow, "CQuestExitButtonObject");
        CLogicBlock* pShut = AddBlock(document, document.CreateActionBlock(), std::string("close_") + pWindow);
        Wire(document, pShut, 0, pWorkshop, 0, kMoveToLocation);
        Wire(document, pShut, 1, pWindowBack, 1);
    }

    CLogicBlock* pLift = Object(document, "lift_gate", nChapter, "workshop");
    CLogicBlock* pRide = AddBlock(document, document.CreateActionBlock(), "ride_lift");
    Content::SetIntProperty(*pRide, "ActionFlags", 1);
    Wire(document, pCrank, 0, pRide, 0);
    Wire(document, pRide, 0, pLift, 0);
    CLogicBlock* pShaft = FindBlock(document, "lift");
    Wire(document, pRide, 2, pShaft, 0, kMoveToLocation);
    LogicSDK::SetTypedProperty(pShaft->m_properties, "Cutscene", PlaceSDK::PROPERTY_BOOL, true);
    LogicSDK::CLogicConnector* pArrive =
        document.CreateConnector(pShaft->GetList(1), FindBlock(document, "location1")->GetList(0), 0, 0);
    LogicSDK::SetFlagsProperty(pArrive->m_properties, "ConnectorFlags", kMoveToLocation, nullptr);
    LogicSDK::SetTypedProperty(pArrive->m_properties, "Delay", PlaceSDK::PROPERTY_FLOAT, kLiftRideSeconds);
    PlaceSDK::CPlaceSampleName rumble;
    rumble.m_names[0] = ChapterFolder(nChapter).c_str();
    rumble.m_names[1] = kLiftRumble;
    LogicSDK::SetTypedProperty(pArrive->m_properties, "PlaySoundFX", PlaceSDK::PROPERTY_SAMPLE, rumble);
}

}  // namespace

const std::vector<std::string>& QuestRooms()
{
    static const std::vector<std::string> rooms = [] {
        std::vector<std::string> names = {"workshop"};
        for (const SRoom& room : kRooms)
            names.emplace_back(room.pName);
        names.emplace_back("cabinet");
        names.emplace_back("jewel_box");
        names.emplace_back("drawer");
        names.emplace_back("lift");
        return names;
    }();
    return rooms;
}

void AddQuestRooms(Content::SChapterData& chapter, int32_t nChapter)
{
    for (const std::string& room : QuestRooms())
        chapter.locations.push_back(room);
    // Clear of the road's clicks and of the edges a narrower screen cuts off.
    chapter.locationObjects["location1"].push_back(
        At("to_workshop", 860.0f, 440.0f, 120.0f, 56.0f, RoomsSpr(nChapter), "to_workshop"));
}

void QuestRoomsLogic(CLogicDocument& document, int32_t nChapter)
{
    Way(document, "to_workshop", nChapter, "location1", "workshop");
    Way(document, "back_workshop", nChapter, "workshop", "location1");
    for (const SRoom& room : kRooms) {
        Way(document, std::string("door_") + room.pName, nChapter, "workshop", room.pName);
        Way(document, std::string("back_") + room.pName, nChapter, room.pName, "workshop");
    }

    // The workshop: the dial is set to 2 and then 5, the lever slides over four stops, the painting is coloured in.
    CLogicBlock* pDial = Object(document, "dial", nChapter, "workshop", "CQuestCircleObject");
    Content::SetIntProperty(*pDial, "CircleNumHours", 8);
    Content::SetIntProperty(*pDial, "StartHour", 0);
    Content::SetIntProperty(*pDial, "CircleAnswer1", 2);
    Content::SetIntProperty(*pDial, "CircleAnswer2", 5);
    CLogicBlock* pLever = Object(document, "lever_knob", nChapter, "workshop", "CQuestLeverObject");
    Content::SetIntProperty(*pLever, "SliderNumHours", 4);
    Content::SetIntProperty(*pLever, "SliderCurrentHour", 0);
    Content::SetIntProperty(*pLever, "SliderWidth", 48);
    Content::SetIntProperty(*pLever, "SliderHeight", 40);
    Item(document, "paintbrush", "ITEM_PAINTBRUSH", nChapter, "workshop");
    Canvas(document, "painting", "CQuestPaintObject", nChapter, "workshop", "@paint", "paintbrush", 80.0f);
    SetObject(Puzzle(document, "painting_board", "CQuestLogicObjectPaintBoard", nChapter, "workshop"),
              "CustomParamMain1", nChapter, "workshop", "painting");

    // The clock room: the hour hand to 3, the minute hand to 9.
    CLogicBlock* pClock = Puzzle(document, "clock", "CQuestLogicObjectChapter2Clock", nChapter, "clockroom");
    Content::SetIntProperty(*pClock, "num_hours", 12);
    Content::SetIntProperty(*pClock, "start_1", 0);
    Content::SetIntProperty(*pClock, "answer_1", 3);
    Content::SetIntProperty(*pClock, "start_2", 6);
    Content::SetIntProperty(*pClock, "answer_2", 9);

    // The vault: the wheels' code is 2, 7, 4, and the start button turns the valve.
    Puzzle(document, "code_lock", "CQuestLogicObjectChapter3CodeLock", nChapter, "vault");

    // The crypt: three more skulls lie on the floor.
    for (int32_t n = 1; n <= 3; ++n)
        Item(document, "skull_item_" + std::to_string(n), "ITEM_SKULL", nChapter, "crypt");
    Puzzle(document, "skull_lock", "CQuestLogicObjectChapter6SkullLock", nChapter, "crypt");

    // The tower: the soft brush wipes the lens, then the rings are turned into focus.
    Item(document, "brush_soft", "ITEM_SOFT_BRUSH", nChapter, "tower");
    Canvas(document, "lens_cover", "CQuestErasingObject", nChapter, "tower", "@dust", "brush_soft", 70.0f);
    SetObject(Puzzle(document, "telescope", "CQuestLogicObjectChapter3Telescope", nChapter, "tower"),
              "CustomParamMain1", nChapter, "tower", "lens_cover");

    // The study: the cloth wipes the chalk board.
    Item(document, "cloth", "ITEM_CLOTH", nChapter, "study");
    Canvas(document, "chalk_board", "CQuestErasingObject", nChapter, "study", "@chalk", "cloth", 75.0f);
    SetObject(Puzzle(document, "board", "CQuestLogicObjectErasingBoard", nChapter, "study"), "CustomParamMain1",
              nChapter, "study", "chalk_board");

    CabinetAndLiftLogic(document, nChapter);
}

void WriteQuestRooms(const std::string& dataFolder, int32_t nChapter)
{
    const CSampleFont font("room_label", 14.0f);
    const std::string spr = RoomsSpr(nChapter);
    Content::WriteContentFile(dataFolder, spr, Content::SpriteFileBytes(RoomSprites(font), 1024));
    const std::vector<std::pair<std::string, double>> main = {{"main", 1.0}};
    const auto write = [&](const char* pRoom, const std::vector<SPlaceLayer>& layers,
                           const std::vector<std::pair<std::string, double>>& scenes,
                           const std::vector<Content::SSubSceneInterval>& intervals) {
        Content::WriteContentFile(dataFolder, ChapterPlace(nChapter, pRoom),
                                  Content::PlaceFileBytes(layers, scenes, intervals));
    };
    write("workshop", Workshop(spr), main, {});
    write("clockroom", ClockRoom(spr), main, {});
    // The valve turns through "handle": its interval "1" opens the lock, "2" turns back.
    write("vault", Vault(spr), {{"main", 1.0}, {"handle", 2.0}},
          {{"handle", "1", 0.0, 1.0}, {"handle", "2", 1.0, 2.0}});
    write("crypt", Crypt(spr), main, {});
    write("tower", Tower(spr), main, {});
    write("study", Study(spr), main, {});
    write("cabinet", Cabinet(spr), main, {});
    write("jewel_box", JewelBox(spr), main, {});
    write("drawer", Drawer(spr), main, {});
    write("lift", LiftShaft(spr), main, {});
    Content::WriteContentFile(dataFolder, "ogg/" + ChapterFolder(nChapter) + "/lift_rumble.wav", Rumble());
    Content::WriteContentFile(dataFolder, "glim/" + ChapterFolder(nChapter) + "/crypt.glim", CryptGlimBytes());
    float fTone = 220.0f;
    for (const auto& sounds : {std::vector<std::pair<const char*, const char*>>(std::begin(kChapterSounds),
                                                                                 std::end(kChapterSounds)),
                               std::vector<std::pair<const char*, const char*>>(std::begin(kVaultSounds),
                                                                                 std::end(kVaultSounds))}) {
        for (const auto& [pId, pFile] : sounds) {
            Content::WriteContentFile(dataFolder, "ogg/" + ChapterFolder(nChapter) + "/" + pFile + ".wav",
                                      Click(fTone));
            fTone *= 1.15f;
        }
    }
}

std::string QuestRoomsChapterSamples(int32_t nChapter)
{
    std::string xml;
    for (const auto& [pId, pFile] : kChapterSounds)
        xml += SampleXml(nChapter, pId, pFile);
    xml += SampleXml(nChapter, kLiftRumble, "lift_rumble");
    return xml;
}

std::string QuestRoomsSoundParts(int32_t nChapter)
{
    std::string xml;
    for (const std::string& room : QuestRooms()) {
        xml += "<part name=\"" + ChapterFolder(nChapter) + "_" + room + "\">\n";
        if (room == "vault")
            for (const auto& [pId, pFile] : kVaultSounds)
                xml += SampleXml(nChapter, pId, pFile);
        xml += "</part>\n";
    }
    return xml;
}

const std::vector<std::pair<std::string, std::string>>& QuestRoomsStrings()
{
    static const std::vector<std::pair<std::string, std::string>> strings = [] {
        std::vector<std::pair<std::string, std::string>> all = {
            {"ROOMS_WRONG_TOOL", "That will not do it. Something softer, perhaps."}};
        for (const auto& [pId, pText] : kItemNames)
            all.emplace_back(pId, pText);
        return all;
    }();
    return strings;
}

}  // namespace SampleGame
