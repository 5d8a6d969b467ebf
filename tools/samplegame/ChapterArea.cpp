// The first chapter of the sample: what the game part's load reads (the chapter's list of locations and their
// places, its logic, the game part's sprite, place and particle files, the guide and the trophies). The banks, the
// settings, the title and the fonts it needs come with the start-up content.
//
// Its logic: the start enables location1; in location0 a key to pick up opens the door; the door's use leads into
// the hidden-object scene ho1, whose two items, once found, end it, and opens the safe of location1 (one number
// roll with the code 9 and a lever).

#include "tools/samplegame/SampleGame.h"

#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlacePropertyValue.h"
#include "tools/content/ChapterContent.h"

namespace SampleGame {

namespace {

using LogicSDK::CLogicBlock;
using LogicSDK::CLogicDocument;

constexpr uint32_t kActivate = 0x01;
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
}

void HiddenObjectLogic(CLogicDocument& document)
{
    CLogicBlock* pInit = Add(document, document.CreateInitBlock(), "start");
    SetInt(pInit, "HiddenObjectIndex", 1);
    CLogicBlock* pSummator = Add(document, document.CreateSummatorBlock(), "found_all");
    LogicSDK::SetEnumProperty(pSummator->m_properties, "SummatorType", 1, nullptr);
    for (const char* pName : {"feather", "cup"}) {
        CLogicBlock* pItem = Object(document, pName, "ho1");
        LogicSDK::SetTypedProperty(pItem->m_properties, "ClassicHiddenObject", PlaceSDK::PROPERTY_BOOL, true);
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
    // The safe of location1: roll "1" turns over the number ring "roll_1"; "lever_action" is pulled by the
    // sub-scene of that name.
    Content::SPlaceObject number("1", 400.0f, 300.0f, 64.0f, 64.0f, "", "");
    number.ints.emplace_back("code", 9);
    chapter.locationObjects["location1"] = {number, {"roll_1", 400.0f, 300.0f, 64.0f, 64.0f, "", ""},
                                            {"lever_action", 500.0f, 300.0f, 48.0f, 96.0f, "", ""}};
    chapter.locationSubScenes["location1"] = {{"lever_action", 1.0}};
    chapter.chapterLogic = ChapterLogic;
    chapter.hiddenObjectLogicOf = [](CLogicDocument& document, int32_t nIndex) {
        if (nIndex == 1)
            HiddenObjectLogic(document);
    };
    Content::WriteChapterData(dataFolder, chapter);
}

}  // namespace SampleGame
