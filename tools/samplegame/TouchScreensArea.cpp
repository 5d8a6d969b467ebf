// What the road chapters hold for the small touch screens: the twelve-word scene and the wall clock.

#include "tools/samplegame/TouchScreensArea.h"

#include "tools/samplegame/Pictures.h"

#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlacePropertyValue.h"
#include "tools/content/ChapterContent.h"

#include <cmath>

namespace SampleGame {

namespace {

using Content::SImage;
using Content::SPlaceObject;

// Where each item stands: four to a shelf, on the three shelves of the scene's backdrop (their tops at 150, 300 and
// 450), as the place's top-left corner and size.
struct SShelfPlace {
    const char* pName;
    float x, y, w, h;
};
const SShelfPlace kShelfPlaces[] = {
    {"feather", 110.0f, 110.0f, 80.0f, 40.0f}, {"candle", 330.0f, 86.0f, 32.0f, 64.0f},
    {"book", 540.0f, 102.0f, 64.0f, 48.0f},    {"shell", 780.0f, 102.0f, 56.0f, 48.0f},
    {"cup", 120.0f, 236.0f, 64.0f, 64.0f},     {"spoon", 330.0f, 276.0f, 64.0f, 24.0f},
    {"ring", 560.0f, 260.0f, 40.0f, 40.0f},    {"bell", 790.0f, 236.0f, 56.0f, 64.0f},
    {"anchor", 130.0f, 386.0f, 48.0f, 64.0f},  {"bottle", 345.0f, 386.0f, 32.0f, 64.0f},
    {"leaf", 545.0f, 410.0f, 56.0f, 40.0f},    {"star", 795.0f, 402.0f, 48.0f, 48.0f}};

// The pictures of the nine items of the small screens' scene alone.
std::vector<Content::SSprite> SmallScreenItemSprites()
{
    SImage candle(32, 64, 0);
    FillRect(candle, 10, 22, 12, 42, Rgba(240, 232, 210));
    FillCircle(candle, 16.0f, 12.0f, 7.0f, Rgba(255, 190, 60));
    FillCircle(candle, 16.0f, 14.0f, 3.0f, Rgba(255, 250, 220));
    SImage book(64, 48, 0);
    FillRect(book, 4, 6, 56, 38, Rgba(120, 40, 40));
    FillRect(book, 8, 10, 48, 4, Rgba(236, 226, 200));
    FillRect(book, 30, 6, 4, 38, Rgba(80, 24, 24));
    SImage shell(56, 48, 0);
    for (int32_t i = 0; i < 5; ++i) {
        const float a = 3.1415927f * (0.15f + 0.175f * static_cast<float>(i));
        FillPolygon(shell,
                    {{28.0f, 44.0f},
                     {28.0f - 26.0f * std::cos(a - 0.12f), 44.0f - 40.0f * std::sin(a - 0.12f)},
                     {28.0f - 26.0f * std::cos(a + 0.12f), 44.0f - 40.0f * std::sin(a + 0.12f)}},
                    Rgba(240, 180, 170));
    }
    SImage spoon(64, 24, 0);
    FillLine(spoon, 4.0f, 12.0f, 40.0f, 12.0f, 4.0f, Rgba(190, 196, 206));
    FillCircle(spoon, 50.0f, 12.0f, 10.0f, Rgba(190, 196, 206));
    SImage ring(40, 40, 0);
    FillCircle(ring, 20.0f, 22.0f, 14.0f, kGold, 5.0f);
    FillCircle(ring, 20.0f, 8.0f, 6.0f, Rgba(120, 200, 255));
    SImage anchor(48, 64, 0);
    FillCircle(anchor, 24.0f, 8.0f, 6.0f, Rgba(90, 100, 120), 3.0f);
    FillLine(anchor, 24.0f, 14.0f, 24.0f, 56.0f, 5.0f, Rgba(90, 100, 120));
    FillLine(anchor, 12.0f, 22.0f, 36.0f, 22.0f, 4.0f, Rgba(90, 100, 120));
    FillLine(anchor, 24.0f, 56.0f, 6.0f, 42.0f, 4.0f, Rgba(90, 100, 120));
    FillLine(anchor, 24.0f, 56.0f, 42.0f, 42.0f, 4.0f, Rgba(90, 100, 120));
    SImage bottle(32, 64, 0);
    FillRect(bottle, 6, 24, 20, 38, Rgba(40, 150, 80, 220));
    FillRect(bottle, 12, 6, 8, 20, Rgba(40, 150, 80, 220));
    FillRect(bottle, 11, 2, 10, 6, Rgba(150, 110, 70));
    SImage leaf(56, 40, 0);
    FillPolygon(leaf, {{2.0f, 20.0f}, {20.0f, 4.0f}, {46.0f, 6.0f}, {54.0f, 20.0f}, {40.0f, 34.0f}, {16.0f, 36.0f}},
                Rgba(90, 170, 60));
    FillLine(leaf, 4.0f, 20.0f, 50.0f, 20.0f, 2.0f, Rgba(50, 110, 40));
    SImage star(48, 48, 0);
    std::vector<std::pair<float, float>> points;
    for (int32_t i = 0; i < 10; ++i) {
        const float a = 3.1415927f * (static_cast<float>(i) / 5.0f - 0.5f);
        const float r = i % 2 == 0 ? 22.0f : 9.0f;
        points.push_back({24.0f + r * std::cos(a), 25.0f + r * std::sin(a)});
    }
    FillPolygon(star, points, kGold);
    return {{"candle", {candle}}, {"book", {book}},     {"shell", {shell}},   {"spoon", {spoon}}, {"ring", {ring}},
            {"anchor", {anchor}}, {"bottle", {bottle}}, {"leaf", {leaf}},     {"star", {star}}};
}

// The screen of a small device.
struct SSmallScreen {
    float fWidth, fHeight;
};
SSmallScreen SmallScreenOf(const std::string& device)
{
    return device == "3g" ? SSmallScreen{480.0f, 320.0f} : SSmallScreen{960.0f, 640.0f};
}
// The inventory row of the small screens: as high as the cells' row, in the colour of the coin plate.
constexpr float kSmallRowHeight = 100.0f;
constexpr uint32_t kSmallRowFill = Rgba(52, 40, 30);

constexpr SClockPart kClockFace{36.0f, 150.0f, 64.0f, 64.0f};
constexpr SClockPart kClockPendulum{60.0f, 214.0f, 16.0f, 80.0f};

// The clock's face: a cream dial with thin hands, and for the small screens a golden one with thick hands and a
// heavy rim.
SImage ClockFace(uint32_t dial, float fStroke)
{
    SImage face(64, 64, 0);
    FillCircle(face, 32.0f, 32.0f, 30.0f, dial);
    FillCircle(face, 32.0f, 32.0f, 30.0f, Rgba(90, 60, 30), 2.0f * fStroke);
    FillLine(face, 32.0f, 32.0f, 32.0f, 12.0f, fStroke, Rgba(20, 20, 28));
    FillLine(face, 32.0f, 32.0f, 46.0f, 38.0f, fStroke, Rgba(20, 20, 28));
    return face;
}

// A block of an object of the clock's group in location1's "bg" layer, shown and active from the start.
LogicSDK::CLogicBlock* ClockObject(LogicSDK::CLogicDocument& document, const char* pName, int32_t nChapter)
{
    LogicSDK::CLogicBlock* pBlock = Content::AddBlock(document, document.CreateObjectBlock(), pName);
    PlaceSDK::CPlaceObjectPath path;
    path.m_sFile = Content::ChapterPlace(nChapter, "location1").c_str();
    path.m_sLayer = "bg";
    path.m_names = {"wall_clock", pName};
    LogicSDK::SetTypedProperty(pBlock->m_properties, "PlaceObject", PlaceSDK::PROPERTY_PLACE_OBJECT, path);
    Content::SetIntProperty(*pBlock, "InitFlags", 3);
    return pBlock;
}

}  // namespace

SClockPart WallClockFace() { return kClockFace; }

SClockPart WallClockPendulum() { return kClockPendulum; }

void AddWallClock(Content::SChapterData& chapter, int32_t nChapter)
{
    const std::string items = "spr/" + Content::ChapterFolder(nChapter) + "/items.spr";
    SPlaceObject clock{"wall_clock", kClockFace.x, kClockFace.y, kClockFace.w,
                       kClockPendulum.y + kClockPendulum.h - kClockFace.y, "", ""};
    clock.children = {{"clock_face", kClockFace.x, kClockFace.y, kClockFace.w, kClockFace.h, items, "clock_face"},
                      {"clock_pendulum", kClockPendulum.x, kClockPendulum.y, kClockPendulum.w, kClockPendulum.h,
                       items, "clock_pendulum"}};
    chapter.locationObjects["location1"].push_back(clock);
    SImage pendulum(16, 80, 0);
    FillLine(pendulum, 8.0f, 0.0f, 8.0f, 64.0f, 2.0f, Rgba(150, 120, 60));
    FillCircle(pendulum, 8.0f, 70.0f, 8.0f, kGold);
    chapter.itemSprites.push_back(
        {"clock_face", {ClockFace(Rgba(236, 226, 200), 2.0f), ClockFace(Rgba(240, 200, 60), 6.0f)}});
    chapter.itemSprites.push_back({"clock_pendulum", {pendulum}});
}

void WallClockLogic(LogicSDK::CLogicDocument& document, int32_t nChapter)
{
    LogicSDK::CLogicBlock* pFace = ClockObject(document, "clock_face", nChapter);
    LogicSDK::CLogicBlock* pPendulum = ClockObject(document, "clock_pendulum", nChapter);
    LogicSDK::CLogicBlock* pStop = Content::AddBlock(document, document.CreateActionBlock(), "stop_clock");
    // The click joins the face's list 0, not its list 1 where the hint search looks: stopping the clock is no step of
    // the story.
    Content::Wire(document, pStop, 1, pFace, 0);
    // Hidden (flag 4): the pendulum leaves the wall.
    Content::Wire(document, pStop, 2, pPendulum, 2, 0x04);
}

const std::vector<std::string>& SmallScreenDevices()
{
    static const std::vector<std::string> devices = {"3g", "4"};
    return devices;
}

const std::vector<SHiddenItem>& SmallScreenHiddenItems()
{
    static const std::vector<SHiddenItem> items = {
        {"feather", "HO_FEATHER"}, {"cup", "HO_CUP"},       {"bell", "HO_BELL"},   {"candle", "HO_CANDLE"},
        {"book", "HO_BOOK"},       {"shell", "HO_SHELL"},   {"spoon", "HO_SPOON"}, {"ring", "HO_RING"},
        {"anchor", "HO_ANCHOR"},   {"bottle", "HO_BOTTLE"}, {"leaf", "HO_LEAF"},   {"star", "HO_STAR"}};
    return items;
}

void AddSmallScreenItems(Content::SChapterData& chapter)
{
    for (Content::SSprite& sprite : SmallScreenItemSprites())
        chapter.itemSprites.push_back(std::move(sprite));
}

void WriteSmallScreenScenes(const std::string& dataFolder, int32_t nChapter, const std::string& scene,
                            const std::vector<SPlaceObject>& backdrop,
                            const std::function<void(LogicSDK::CLogicDocument&)>& logic)
{
    const std::string items = "spr/" + Content::ChapterFolder(nChapter) + "/items.spr";
    std::vector<SPlaceObject> objects = {{"workspace", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""}};
    objects.insert(objects.end(), backdrop.begin(), backdrop.end());
    for (const SShelfPlace& place : kShelfPlaces)
        objects.push_back({place.pName, place.x, place.y, place.w, place.h, items, place.pName});
    const std::string placeBytes = Content::PlaceFileBytes({{"bg", objects}}, {{"main", 1.0}});
    const std::string logicBytes = Content::LogicFileBytes(logic);
    const std::string place = Content::ChapterPlace(nChapter, scene);
    const std::string logicFile = "logic/" + Content::ChapterFolder(nChapter) + "_" + scene + ".logic";
    for (const std::string& device : SmallScreenDevices()) {
        Content::WriteContentFile(dataFolder, place.substr(0, place.size() - 6) + "@" + device + ".place", placeBytes);
        Content::WriteContentFile(dataFolder, logicFile.substr(0, logicFile.size() - 6) + "@" + device + ".logic",
                                  logicBytes);
    }
}

void AddSmallScreenRows(Content::SChapterData& chapter)
{
    for (const std::string& device : SmallScreenDevices()) {
        const SSmallScreen screen = SmallScreenOf(device);
        // The row spans the panel, the screen less 60 pixels at either end, from the panel's top to the cells' foot;
        // its ends are narrow plates of its own colour that the items slide under.
        const auto nWidth = static_cast<int32_t>(screen.fWidth) - 120;
        const auto nHeight = static_cast<int32_t>(kSmallRowHeight);
        chapter.smallRows[device] = {Content::Plate(nWidth, nHeight, kSmallRowFill),
                                     Content::Plate(24, nHeight, kSmallRowFill),
                                     Content::Plate(24, nHeight, kSmallRowFill)};
    }
}

void LayOutSmallScreenGamePlace(const std::string& device, std::vector<Content::SPlaceLayer>& layers)
{
    const bool bSmallest = device == "3g";
    const float fWidth = SmallScreenOf(device).fWidth;
    const float fHeight = SmallScreenOf(device).fHeight;
    // The HUD's buttons stand in the panel's coordinates: the sample's panel is 150 high at the screen's foot, its
    // cells span the screen but 160 pixels at either end, and their row ends 50 pixels above the screen's foot.
    const float fPanelTop = fHeight - 150.0f;
    const float fRowTop = fHeight - 46.0f;
    const float fPauseLeft = fWidth - 108.0f;
    const float fHintLeft = fPauseLeft - 112.0f;
    const float fCombineLeft = fHintLeft - 112.0f;
    const auto control = [](Content::SPlaceLayer& layer, int32_t nId) -> SPlaceObject* {
        for (SPlaceObject& object : layer.objects)
            for (const auto& [name, value] : object.ints)
                if (name == "id" && value == nId)
                    return &object;
        return nullptr;
    };
    const auto moveTo = [](SPlaceObject* pObject, float x, float y) {
        if (pObject != nullptr) {
            pObject->x = x;
            pObject->y = y;
        }
    };
    for (Content::SPlaceLayer& layer : layers) {
        if (layer.name == "menu") {
            moveTo(control(layer, 1004), fHintLeft, fRowTop - fPanelTop);
            moveTo(control(layer, 1012), fCombineLeft, fRowTop - fPanelTop);
            moveTo(control(layer, 1005), 70.0f, 10.0f);
            moveTo(control(layer, 1009), 118.0f, 35.0f);
            moveTo(control(layer, 1010), fWidth - 158.0f, 35.0f);
            // The game lays the hint's title out above the panel's middle, over the cells' top: it takes no room.
            if (SPlaceObject* pTitle = control(layer, 1002)) {
                pTitle->width = 1.0f;
                pTitle->height = 1.0f;
            }
        } else if (layer.name == "menubutton" && !layer.objects.empty()) {
            // Its root, the pause button in it and the bar mode's buttons, hidden, in its corner.
            for (SPlaceObject& object : layer.objects)
                moveTo(&object, fPauseLeft - 4.0f, fRowTop - 4.0f);
            moveTo(control(layer, 1001), fPauseLeft, fRowTop);
        } else if (layer.name == "inventory") {
            // The count stands in the coin plate's part that shows while the plate is up at the screen's top; the
            // small screens draw it 23 pixels right of and below the rectangle's corner.
            for (SPlaceObject& object : layer.objects)
                if (object.name == "coins")
                    moveTo(&object, fWidth / 2.0f - object.width / 2.0f - 23.0f, 13.0f);
        } else if (layer.name == "QuestHintDlg" && !bSmallest && !layer.objects.empty()) {
            // A balloon stands the layer's height under its point, the middle of the screen raised by half the
            // panel: a low layer keeps its foot above the inventory's row.
            layer.objects[0].height = 100.0f;
        } else if (layer.name == "QuestHintDlg" && bSmallest && layer.objects.size() >= 3) {
            // The balloon opens rightwards of its point, the middle of the screen, and fits its text's width with
            // its margins: narrower than the half of the screen. Under a point it stands the layer's height lower,
            // which a low layer keeps above the HUD's row at the screen's foot.
            layer.objects[0].width = 190.0f;
            layer.objects[0].height = 60.0f;
            moveTo(control(layer, 1001), 20.0f, 20.0f);
            if (SPlaceObject* pText = control(layer, 1001))
                pText->width = 150.0f;
            moveTo(control(layer, 1002), 55.0f, 120.0f);
        } else if (layer.name == "msgbox" && bSmallest && !layer.objects.empty()) {
            // The speaker's picture at the left, his lines beside it, within the screen but a margin.
            layer.objects[0].width = 440.0f;
            for (const int32_t nId : {1002, 1004})
                if (SPlaceObject* pText = control(layer, nId))
                    pText->width = 300.0f;
        }
    }
}

const std::vector<std::pair<std::string, std::string>>& SmallScreenSceneStrings()
{
    static const std::vector<std::pair<std::string, std::string>> strings = {
        {"HO_CANDLE", "Candle"}, {"HO_BOOK", "Book"},     {"HO_SHELL", "Shell"},   {"HO_SPOON", "Spoon"},
        {"HO_RING", "Ring"},     {"HO_ANCHOR", "Anchor"}, {"HO_BOTTLE", "Bottle"}, {"HO_LEAF", "Leaf"},
        {"HO_STAR", "Star"}};
    return strings;
}

}  // namespace SampleGame
