// The first chapter of the sample: what the game part's load reads (the chapter's list of locations and their
// places, its logic, the game part's sprite, place and particle files, the guide and the trophies). The banks, the
// settings, the title and the fonts it needs come with the start-up content.
//
// Its logic: the start enables location1; in location0 a key to pick up opens the door; the door's use leads into
// the hidden-object scene ho1, whose two items, once found, end it, and opens the safe of location1 (one number
// roll with the code 9 and a lever). The opened safe opens the paint board of location1: a picture painted over
// with the brush (held down and moved over it with no item selected, as the canvas names no tool). A help button
// beside the safe shows how to open it. A mirror turns through its three pictures, a slider appears once the safe is
// open, and a skip button charges.

#include "tools/samplegame/SampleGame.h"

#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlacePropertyValue.h"
#include "tools/content/ChapterContent.h"

#include <cmath>
#include <utility>

namespace SampleGame {

namespace {

using LogicSDK::CLogicBlock;
using LogicSDK::CLogicDocument;

constexpr uint32_t kActivate = 0x01;
constexpr uint32_t kShow = 0x08;
constexpr uint32_t kPickup = 0x10;
constexpr uint32_t kMoveToLocation = 0x80;

CLogicBlock* Add(CLogicDocument& document, CLogicBlock* pBlock, const char* pName)
{
    pBlock->m_sName = pName;
    document.InsertBlock(document.m_layers[0], pBlock, -1);
    return pBlock;
}

CLogicBlock* Find(CLogicDocument& document, const char* pName)
{
    CLogicBlock* pFound = nullptr;
    for (LogicSDK::CLogicLayer* pLayer : document.m_layers)
        for (CLogicBlock* pBlock : pLayer->m_blocks)
            if (pFound == nullptr && pBlock->m_sName.Equals(pName))
                pFound = pBlock;
    return pFound;
}

void Wire(CLogicDocument& document, CLogicBlock* pSource, int32_t nSourceList, CLogicBlock* pTarget,
          int32_t nTargetList, uint32_t nFlags = 0)
{
    LogicSDK::CLogicConnector* pConnector =
        document.CreateConnector(pSource->GetList(nSourceList), pTarget->GetList(nTargetList), 0, 0);
    if (nFlags != 0)
        LogicSDK::SetFlagsProperty(pConnector->m_properties, "ConnectorFlags", nFlags, nullptr);
}

void SetInt(CLogicBlock* pBlock, const char* pName, int32_t nValue)
{
    LogicSDK::SetTypedProperty(pBlock->m_properties, pName, PlaceSDK::PROPERTY_INT, nValue);
}

// An object block of a place object in the location's "bg" layer, visible and active from the start.
CLogicBlock* Object(CLogicDocument& document, const char* pName, const std::string& location)
{
    CLogicBlock* pBlock = Add(document, document.CreateObjectBlock(), pName);
    PlaceSDK::CPlaceObjectPath path;
    path.m_sFile = ("place/chapter1/" + location + ".place").c_str();
    path.m_sLayer = "bg";
    path.m_names.emplace_back(pName);
    LogicSDK::SetTypedProperty(pBlock->m_properties, "PlaceObject", PlaceSDK::PROPERTY_PLACE_OBJECT, path);
    SetInt(pBlock, "InitFlags", 3);
    return pBlock;
}

void ChapterLogic(CLogicDocument& document)
{
    Wire(document, Add(document, document.CreateInitBlock(), "start"), 0, Find(document, "location1"), 0, kActivate);
    CLogicBlock* pKey = Object(document, "key", "location0");
    CLogicBlock* pDoor = Object(document, "door", "location0");
    Wire(document, Add(document, document.CreateActionBlock(), "pickup_key"), 1, pKey, 0, kPickup);
    CLogicBlock* pOpen = Add(document, document.CreateActionBlock(), "open_door");
    SetInt(pOpen, "ActionFlags", 1);
    Wire(document, pKey, 0, pOpen, 0);
    Wire(document, pOpen, 1, pDoor, 0);
    CLogicBlock* pScene = Add(document, document.CreateActionObjectBlock(), "search");
    PlaceSDK::CPlaceLogicFileName file;
    file.m_names[0] = "logic/chapter1_ho1.logic";
    LogicSDK::SetTypedProperty(pScene->m_properties, "LogicFile", PlaceSDK::PROPERTY_LOGIC_FILE, file);
    SetInt(pScene, "HiddenObjectIndex", 1);
    LogicSDK::SetEnumProperty(pScene->m_properties, "ActionObjectType", 2, nullptr);
    LogicSDK::SetFlagsProperty(pScene->m_properties, "ActionObjectFlags", 0, nullptr);
    Wire(document, pOpen, 2, pScene, 0);
    Wire(document, pOpen, 2, Find(document, "ho1"), 0, kMoveToLocation);
    Wire(document, pScene, 1, Find(document, "location1"), 0, kMoveToLocation);
    CLogicBlock* pSafe = Add(document, document.CreateActionObjectBlock(), "safe");
    LogicSDK::SetTypedProperty(pSafe->m_properties, "Class", PlaceSDK::PROPERTY_STRING,
                               Engine::CString("CQuestLogicObjectChapter2Safe"));
    Content::SetPlaceFileProperty(*pSafe, "PlaceFile", "place/chapter1/location1.place");
    LogicSDK::SetEnumProperty(pSafe->m_properties, "ActionObjectType", 4, nullptr);
    // Enabled from the start: the safe takes its code at once.
    LogicSDK::SetFlagsProperty(pSafe->m_properties, "ActionObjectFlags", 1, nullptr);
    Wire(document, pOpen, 2, pSafe, 0);

    // The paint object over location1's "bg" layer, and the board it completes.
    CLogicBlock* pPaint = Object(document, "paint_area", "location1");
    LogicSDK::SetTypedProperty(pPaint->m_properties, "Class", PlaceSDK::PROPERTY_STRING,
                               Engine::CString("CQuestPaintObject"));
    PlaceSDK::CPlaceLayerName layer;
    layer.m_names[0] = "place/chapter1/location1.place";
    layer.m_names[1] = "bg";
    LogicSDK::SetTypedProperty(pPaint->m_properties, "PlaceLayer", PlaceSDK::PROPERTY_PLACE_LAYER, layer);
    LogicSDK::SetTypedProperty(pPaint->m_properties, "CompletePercent", PlaceSDK::PROPERTY_FLOAT, 80.0f);
    LogicSDK::SetTypedProperty(pPaint->m_properties, "MessageTextID", PlaceSDK::PROPERTY_STRING,
                               Engine::CString("COMBINE_WRONG"));
    CLogicBlock* pBoard = Add(document, document.CreateActionObjectBlock(), "paint_board");
    LogicSDK::SetTypedProperty(pBoard->m_properties, "Class", PlaceSDK::PROPERTY_STRING,
                               Engine::CString("CQuestLogicObjectPaintBoard"));
    PlaceSDK::CPlaceObjectPath area;
    area.m_sFile = "place/chapter1/location1.place";
    area.m_sLayer = "bg";
    area.m_names.emplace_back("paint_area");
    LogicSDK::SetTypedProperty(pBoard->m_properties, "CustomParamMain1", PlaceSDK::PROPERTY_PLACE_OBJECT, area);
    LogicSDK::SetEnumProperty(pBoard->m_properties, "ActionObjectType", 4, nullptr);
    LogicSDK::SetFlagsProperty(pBoard->m_properties, "ActionObjectFlags", 0, nullptr);
    Wire(document, pSafe, 1, pBoard, 0);

    // The help button beside the safe.
    CLogicBlock* pHelp = Object(document, "help_button", "location1");
    LogicSDK::SetTypedProperty(pHelp->m_properties, "Class", PlaceSDK::PROPERTY_STRING,
                               Engine::CString("CQuestHelpButtonObject"));
    LogicSDK::SetTypedProperty(pHelp->m_properties, "HelpTextID", PlaceSDK::PROPERTY_STRING,
                               Engine::CString("HELP_SAFE"));

    // The mirror: each click turns it to its next picture; the pictures beside it are objects of their own.
    CLogicBlock* pMirror = Object(document, "mirror", "location1");
    LogicSDK::SetTypedProperty(pMirror->m_properties, "Class", PlaceSDK::PROPERTY_STRING,
                               Engine::CString("CQuestMirrorObject"));
    SetInt(pMirror, "MirrorAnswer", 2);
    for (int32_t i = 1; i <= 3; ++i) {
        const std::string picture = "mirror_pic" + std::to_string(i);
        Object(document, picture.c_str(), "location1");
        PlaceSDK::CPlaceObjectPath path;
        path.m_sFile = "place/chapter1/location1.place";
        path.m_sLayer = "bg";
        path.m_names.emplace_back(picture.c_str());
        LogicSDK::SetTypedProperty(pMirror->m_properties, ("CustomParamObj" + std::to_string(i)).c_str(),
                                   PlaceSDK::PROPERTY_PLACE_OBJECT, path);
    }

    // The slider beside the safe: hidden until the safe opens, then its thumb is dragged between five stops.
    CLogicBlock* pSlider = Object(document, "slider", "location1");
    LogicSDK::SetTypedProperty(pSlider->m_properties, "Class", PlaceSDK::PROPERTY_STRING,
                               Engine::CString("CQuestSliderObject"));
    SetInt(pSlider, "InitFlags", 1);
    SetInt(pSlider, "SliderNumHours", 5);
    SetInt(pSlider, "SliderAnswer1", 2);
    Wire(document, pSafe, 1, pSlider, 0, kShow);

    // The skip button: it charges like the hint button.
    CLogicBlock* pSkip = Object(document, "skip_button", "location1");
    LogicSDK::SetTypedProperty(pSkip->m_properties, "Class", PlaceSDK::PROPERTY_STRING,
                               Engine::CString("CQuestSkipButtonObject"));
}

// The paint canvas of location1: a frame, the picture to paint (a gradient of stripes), the coverage mask (opaque
// where the picture is to be painted) and a round brush whose edge fades out.
std::vector<Content::SSprite> PaintSprites()
{
    constexpr int32_t kWidth = 160;
    constexpr int32_t kHeight = 120;
    Content::SImage picture(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
            p[0] = static_cast<uint8_t>(60 + x);
            p[1] = static_cast<uint8_t>((y / 10) % 2 == 0 ? 90 : 140);
            p[2] = static_cast<uint8_t>(200 - y);
        }
    Content::SImage brush(24, 24, 0x00000000u);
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            const float d = std::sqrt(static_cast<float>((x - 12) * (x - 12) + (y - 12) * (y - 12)));
            uint8_t* p = &brush.pixels[(static_cast<size_t>(y) * 24 + x) * 4];
            p[0] = 240;
            p[1] = 200;
            p[2] = 80;
            p[3] = static_cast<uint8_t>(d >= 12.0f ? 0 : d <= 8.0f ? 255 : 255 * (12.0f - d) / 4.0f);
        }
    return {{"paint_frame", {Content::SImage(kWidth, kHeight, 0xFF404040u)}},
            {"paint_picture", {picture}},
            {"paint_mask", {Content::SImage(kWidth, kHeight, 0xFF000000u)}},
            {"paint_brush", {brush}}};
}

void HiddenObjectLogic(CLogicDocument& document)
{
    CLogicBlock* pInit = Add(document, document.CreateInitBlock(), "start");
    SetInt(pInit, "HiddenObjectIndex", 1);
    CLogicBlock* pSummator = Add(document, document.CreateSummatorBlock(), "found_all");
    LogicSDK::SetEnumProperty(pSummator->m_properties, "SummatorType", 1, nullptr);
    // Each item with the word the list shows for it.
    for (const auto& [pName, pWord] : {std::pair{"feather", "HO_FEATHER"}, std::pair{"cup", "HO_CUP"}}) {
        CLogicBlock* pItem = Object(document, pName, "ho1");
        LogicSDK::SetTypedProperty(pItem->m_properties, "ClassicHiddenObject", PlaceSDK::PROPERTY_BOOL, true);
        LogicSDK::SetTypedProperty(pItem->m_properties, "NameID", PlaceSDK::PROPERTY_STRING, Engine::CString(pWord));
        Wire(document, pInit, 0, pItem, 0, kActivate);
        CLogicBlock* pFind = Add(document, document.CreateActionBlock(), (std::string("find_") + pName).c_str());
        Wire(document, pFind, 1, pItem, 0, kPickup);
        Wire(document, pFind, 2, pSummator, 0);
    }
    CLogicBlock* pEnd = Add(document, document.CreateTerminatorBlock(), "done");
    SetInt(pEnd, "HiddenObjectIndex", 1);
    Wire(document, pSummator, 1, pEnd, 0);
}

}  // namespace

void WriteChapter(const std::string& dataFolder)
{
    Content::SChapterData chapter;
    chapter.folder = "";
    chapter.bStartupFiles = false;
    chapter.locations = {"location0", "location1"};
    chapter.hiddenObjectScenes = {"ho1"};
    for (const char* pName : {"key", "door", "feather", "cup"})
        chapter.backgroundObjects.push_back({pName, 100.0f, 200.0f, 64.0f, 64.0f, "", ""});
    // What a location's drawing and its fade zoom read of "bg": the clip and the visible rectangle, the screen.
    for (const char* pName : {"cliprect", "rect"})
        chapter.backgroundObjects.push_back({pName, 0.0f, 0.0f, 1024.0f, 768.0f, "", ""});
    // The safe of location1: roll "1" turns over the number ring "roll_1"; "lever_action" is pulled by the
    // sub-scene of that name.
    Content::SPlaceObject number("1", 400.0f, 300.0f, 64.0f, 64.0f, "", "");
    number.ints.emplace_back("code", 9);
    chapter.locationObjects["location1"] = {number, {"roll_1", 400.0f, 300.0f, 64.0f, 64.0f, "", ""},
                                            {"lever_action", 500.0f, 300.0f, 48.0f, 96.0f, "", ""}};
    // The paint canvas: the mask and the brush lie under the frame (the canvas draws them only as its data), the
    // picture over it; "paint_area" is what the pointer paints on.
    const std::string items = "spr/chapter1/items.spr";
    for (Content::SPlaceObject object :
         {Content::SPlaceObject{"mask", 600.0f, 200.0f, 160.0f, 120.0f, items, "paint_mask"},
          Content::SPlaceObject{"brush", 600.0f, 200.0f, 24.0f, 24.0f, items, "paint_brush"},
          Content::SPlaceObject{"Background", 600.0f, 200.0f, 160.0f, 120.0f, items, "paint_frame"},
          Content::SPlaceObject{"Texture", 600.0f, 200.0f, 160.0f, 120.0f, items, "paint_picture"},
          Content::SPlaceObject{"paint_area", 600.0f, 200.0f, 160.0f, 120.0f, "", ""}})
        chapter.locationObjects["location1"].push_back(object);
    for (const Content::SSprite& sprite : PaintSprites())
        chapter.itemSprites.push_back(sprite);
    // The help button: its look, then its glow.
    chapter.locationObjects["location1"].push_back({"help_button", 400.0f, 200.0f, 32.0f, 32.0f, items, "help_button"});
    chapter.itemSprites.push_back(
        {"help_button", {Content::SImage(32, 32, 0xFF806040u), Content::SImage(32, 32, 0xFF40C0FFu)}});
    // The mirror of three frames and its three pictures.
    chapter.locationObjects["location1"].push_back({"mirror", 200.0f, 450.0f, 48.0f, 48.0f, items, "mirror"});
    chapter.itemSprites.push_back({"mirror",
                                   {Content::SImage(48, 48, 0xFF4040C0u), Content::SImage(48, 48, 0xFF40C040u),
                                    Content::SImage(48, 48, 0xFFC04040u)}});
    const uint32_t aPictureColours[3] = {0xFF8080FFu, 0xFF80FF80u, 0xFFFF8080u};
    for (int32_t i = 1; i <= 3; ++i) {
        const std::string picture = "mirror_pic" + std::to_string(i);
        chapter.locationObjects["location1"].push_back(
            {picture, 200.0f + 40.0f * static_cast<float>(i), 510.0f, 32.0f, 32.0f, items, picture});
        chapter.itemSprites.push_back({picture, {Content::SImage(32, 32, aPictureColours[i - 1])}});
    }
    // The slider: its track drawn by the place, the thumb (plain, then on the answer) by the slider over it.
    chapter.locationObjects["location1"].push_back(
        {"slider_track", 850.0f, 300.0f, 24.0f, 160.0f, items, "slider_track"});
    chapter.itemSprites.push_back({"slider_track", {Content::SImage(24, 160, 0xFF303030u)}});
    chapter.locationObjects["location1"].push_back({"slider", 850.0f, 300.0f, 24.0f, 160.0f, items, "slider_thumb"});
    chapter.itemSprites.push_back(
        {"slider_thumb", {Content::SImage(24, 24, 0xFFA0A0A0u), Content::SImage(24, 24, 0xFF40E0E0u)}});
    // The skip button: full, glowing, (unused) and empty pictures.
    chapter.locationObjects["location1"].push_back(
        {"skip_button", 850.0f, 600.0f, 120.0f, 40.0f, items, "skip_button"});
    chapter.itemSprites.push_back({"skip_button",
                                   {Content::SImage(120, 40, 0xFF3060A0u), Content::SImage(120, 40, 0xFF60A0E0u),
                                    Content::SImage(120, 40, 0xFF3060A0u), Content::SImage(120, 40, 0xFF202020u)}});
    chapter.locationSubScenes["location1"] = {{"lever_action", 1.0}};
    // Every location and hidden-object scene runs its scene "main" from the moment it is first shown.
    for (const auto* pNames : {&chapter.locations, &chapter.hiddenObjectScenes})
        for (const std::string& location : *pNames)
            chapter.locationSubScenes[location].insert(chapter.locationSubScenes[location].begin(), {"main", 1.0});
    // The strategy guide's chapter: a page with two screenshots beside its text and a page of text alone.
    chapter.guideChapters =
        "<chapter><h2 short=\"Chapter 1\">Chapter 1: The Lighthouse</h2>"
        "<page><img position=\"0\" src=\"shot01.jpg\"/><img position=\"1\" src=\"shot02.jpg\"/>"
        "<ul><li>Pick up the key lying by the door.</li><li>Open the door with the key.</li>"
        "<li>Find the feather and the cup in the hidden-object scene.</li></ul></page>"
        "<page><ul><li>Paint the picture behind the safe with the brush.</li></ul></page></chapter>";
    // The tutorial of a new player: a welcome that waits for a click, then a pointer to the strategy guide.
    chapter.tutorialParts = "<part id=\"1\"><step text_id=\"TUTORIAL_WELCOME\" click_to_continue=\"1\"/>"
                            "<step text_id=\"TUTORIAL_GUIDE\" delay_before_show=\"0.5\" click_to_continue=\"1\"/>"
                            "</part>";
    chapter.strings = {{"TUTORIAL_WELCOME", "Welcome! Click anywhere to go on."},
                       {"TUTORIAL_GUIDE", "Stuck? The book at the bottom holds the strategy guide."}};
    chapter.chapterLogic = ChapterLogic;
    chapter.hiddenObjectLogicOf = [](CLogicDocument& document, int32_t nIndex) {
        if (nIndex == 1)
            HiddenObjectLogic(document);
    };
    Content::WriteChapterData(dataFolder, chapter);
}

}  // namespace SampleGame
