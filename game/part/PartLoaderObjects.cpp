// Building the chapter's objects from its logic: the interactive objects and their init flags, the location blocks
// and their controllers, the coin icons, the links made between them once all exist, and the init run.

#include "engine/app/GameApplication.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeRegistry.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/logic/LogicPropertyHolder.h"
#include "game/logic/QuestControllers.h"
#include "game/part/HudControlIds.h"
#include "game/part/LogicWalks.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestCrystalObject.h"
#include "game/quest/QuestObject.h"
#include "game/registry/ConstructorArguments.h"
#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicHOController.h"
#include "sdk/logic/LogicRewrites.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

using Engine::CString;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicConnector;
using LogicSDK::CLogicConnectorList;

namespace {

// Bits of "InitFlags", also used by ApplyObjectInitFlags to describe an object's present state: 3
// is shown and active, 2 shown but inactive, 0 hidden and inactive.
constexpr int32_t kInitActive = 1;
constexpr int32_t kInitVisible = 2;
constexpr int32_t kCursorPickup = 7;
// Connector flag bits accepted on the inputs of a location block; CheckLocationBlockConnectors
// tests them together as the mask 0x83.
constexpr int32_t kLocationActivate = 0x01;
constexpr int32_t kLocationDeactivate = 0x02;
constexpr int32_t kObjectsMoveToLocation = 0x80;
constexpr int32_t kObjectsGroupObjectType = 4;
// Tested as a bit of an action-object block's type: types 1 and 3 carry it, types 0 and 2 do not.
constexpr int32_t kMiniGameType = 1;

// The layer of the common place whose first object is the coin counter's icon.
constexpr const char* kCoinIconsLayer = "CrystalsIcons";

// Settings are taken from the block's master, so the readers below give the same answer for a
// block and for its master. The reference points into the master block and must not outlive it.
const PlaceSDK::CPlaceCustomProperties& PropertiesOf(const CLogicBlock* pBlock)
{
    return pBlock->GetMaster()->m_properties;
}

}  // namespace

// --- Property readers ---

int32_t CPartLoader::GetObjectInitFlags(const CLogicBlock* pBlock)
{
    // The property is mandatory: reading a missing one as 0 would quietly hide and deactivate the
    // object, so the load stops and names the block.
    if (!HasLogicProperty(PropertiesOf(pBlock), "InitFlags"))
        throw Engine::CException("'InitFlags' not specified for object block '%s'", pBlock->m_sName.CStr());
    return LogicSDK::GetIntegerProperty(PropertiesOf(pBlock), "InitFlags");
}

// "KeepFlags" is tested first, so a block that sets it may leave out "InitFlags" without an
// exception. The current flags come back unchanged: with nCurrent 2 the result is 2, whatever
// "InitFlags" says.
int32_t CPartLoader::ResolveObjectInitFlags(const CLogicBlock* pBlock, int32_t nCurrent)
{
    if (ReadBoolProperty(PropertiesOf(pBlock), "KeepFlags", false))
        return nCurrent;
    return GetObjectInitFlags(pBlock);
}

// Mandatory as well, so a location block without "LocationInitFlags" ends the load.
// ReadLocationSettings uses bit 0 of the value.
int32_t CPartLoader::GetLocationInitFlags(const CLogicBlock* pBlock)
{
    if (!HasLogicProperty(PropertiesOf(pBlock), "LocationInitFlags"))
        throw Engine::CException("'LocationInitFlags' not specified for object block '%s'", pBlock->m_sName.CStr());
    return LogicSDK::GetIntegerProperty(PropertiesOf(pBlock), "LocationInitFlags");
}

int32_t CPartLoader::GetSummatorType(const CLogicBlock* pBlock)
{
    return LogicSDK::GetIntegerProperty(PropertiesOf(pBlock), "SummatorType", 0);
}

float CPartLoader::GetBlockFadeTime(const CLogicBlock* pBlock)
{
    return ReadFloatProperty(PropertiesOf(pBlock), "FadeTime", 0.0f);
}

int32_t CPartLoader::GetActionFlags(const CLogicBlock* pBlock)
{
    return LogicSDK::GetIntegerProperty(PropertiesOf(pBlock), "ActionFlags", 0);
}

// Connector readers take the connector's own properties and do not go through a master as the
// block readers do. A missing property reads as 0, or false for the flag.
float CPartLoader::GetConnectorFadeTime(const CLogicConnector* pConnector)
{
    return ReadFloatProperty(pConnector->m_properties, "FadeTime", 0.0f);
}

bool CPartLoader::GetTriggerDontWaitForPickup(const CLogicConnector* pConnector)
{
    return ReadBoolProperty(pConnector->m_properties, "TriggerDontWaitForPickup", false);
}

float CPartLoader::GetConnectorDelay(const CLogicConnector* pConnector)
{
    return ReadFloatProperty(pConnector->m_properties, "Delay", 0.0f);
}

// --- Objects ---

CQuestObject* CPartLoader::CreateQuestObjectByClass(CLogicBlock* pBlock)
{
    const PlaceSDK::CPlaceCustomProperties& properties = PropertiesOf(pBlock);
    // No "Class" is a normal case, answered with null, and CreateQuestObject then makes a plain
    // CQuestObject. A name the type registry does not know is an error and throws below.
    if (!HasLogicProperty(properties, "Class"))
        return nullptr;
    const CString className = ReadStringProperty(properties, "Class");
    Engine::Reflection::CType* pType = Engine::Reflection::GetTypeRegistry().GetInstance().FindType(className);
    if (pType == nullptr)
        throw Engine::CException("Can't find reflector for class '%s' in object block '%s'", className.CStr(),
                                 pBlock->m_sName.CStr());
    // The constructor found by reflection is called with one argument, the boxed game part, so a
    // class named in the logic needs a registered constructor that takes it.
    Engine::Reflection::CValueList args;
    Engine::Reflection::CValue partGame;
    BoxPartGameArgument(partGame, &m_game);
    args.PushBack(partGame);
    // The object is made in the game part's pool and then handed to the controller table by Adopt,
    // because this path does not go through the table's own Create.
    CQuestObject* pObject = Engine::Reflection::CreateInstanceOf<CQuestObject>(pType, args, &m_game.GetObjectPool());
    m_game.GetControllerTable().Adopt(pObject);
    return pObject;
}

void CPartLoader::ApplyObjectInitFlags(CQuestObject* pObject, CLogicBlock* pBlock)
{
    // The present state is packed into the same two bits as "InitFlags", so that "KeepFlags" can
    // pass it straight through. A shown, inactive object gives 2 + 0 = 2, which then shows it
    // again and leaves it inactive. The object must already have its place object, as
    // CreateQuestObject arranges.
    const int32_t nCurrent = (pObject->IsHidden() ? 0 : kInitVisible) + (pObject->IsActive() ? kInitActive : 0);
    const int32_t nFlags = ResolveObjectInitFlags(pBlock, nCurrent);
    if ((nFlags & kInitVisible) != 0)
        pObject->ShowPlaceObject();
    else
        pObject->Hide();
    pObject->SetActive((nFlags & kInitActive) != 0);
}

// Works in a fixed order: check the block, find the place object, make the object, bind and
// register it, then apply the start state and the settings, which read what was bound. A null
// result leaves nothing registered, so code that later looks up a controller by block must expect
// to find none.
CQuestObject* CPartLoader::CreateQuestObject(CLogicBlock* pBlock, bool bChapterLogic)
{
    const PlaceSDK::CPlaceCustomProperties& properties = PropertiesOf(pBlock);
    const char* pName = pBlock->m_sName.CStr();
    const bool bCoin = ReadBoolProperty(properties, "Coin", false);
    // Counted before the checks and the portal exit, so this number covers coin blocks that give
    // no object too; the crystal count further down does not.
    if (bCoin)
        m_game.GetFrame().CountCoinBlock();
    if (!HasLogicProperty(properties, "PlaceObject"))
        throw Engine::CException("'PlaceObject' not specified for object block '%s'", pName);
    if (!m_game.GetResources().GetPlaceFiles())
        throw Engine::CException("CPartGame::CreateQuestObject(...) : FAILED : No place files for object block '%s'",
                                 pName);
    CLogicPropertyHolder holder(properties);
    // The lookup comes before the portal test, so a "PortalLocation" block must still carry a
    // "PlaceObject" property.
    PlaceSDK::CPlaceObjectInstance* pPlaceObject = PlaceSDK::GetObjectProperty(
        holder, *m_game.GetResources().GetPlaceFiles(), "PlaceObject", nullptr, false, false);
    if (HasLogicProperty(properties, "PortalLocation")) {
        Engine::CLogger::GetInstance().Printf("Свойство PortalLocation найдено в блоке %s", pName);
        return nullptr;
    }

    CQuestObject* pObject = nullptr;
    // "Coin" wins over "Class": a coin block gets a CQuestCrystalObject and its "Class" property
    // is not read here.
    if (bCoin) {
        pObject = m_game.GetControllerTable().Create<CQuestCrystalObject>(&m_game);
        // Counted with the object: a coin block that makes none is no crystal object.
        m_game.GetFrame().CountCrystalObject();
    } else {
        pObject = CreateQuestObjectByClass(pBlock);
        if (pObject == nullptr)
            pObject = m_game.GetControllerTable().Create<CQuestObject>(&m_game);
    }
    // Block and place object are bound before anything else is done with the object:
    // ReadObjectSettings throws without a block and takes the place path from the bound place
    // object.
    pObject->BindObjectBlock(pBlock);
    pObject->BindPlaceObject(pPlaceObject);
    m_game.GetControllerTable().Register(pBlock, pObject);
    m_game.GetChapter().AddQuestObject(pObject);
    if (bCoin)
        ShowCoinIcon(pBlock);

    // The property holds a string id, not the text; the locale manager supplies the message shown.
    if (HasLogicProperty(properties, "ClickMessage"))
        pObject->SetClickMessage(
            m_game.GetEnvironment().GetLocaleManager().FindString(ReadStringProperty(properties, "ClickMessage")));
    // For hidden-object logic the init flags are not read at all, so such a block may lack
    // "InitFlags". Its object is made inactive and its visibility stays as the place file left it.
    if (bChapterLogic)
        ApplyObjectInitFlags(pObject, pBlock);
    else
        pObject->SetActive(false);

    const PlaceSDK::CPlaceFile* pPlace = pPlaceObject->GetPlaceFile();
    const CString placePath = pPlace != nullptr ? pPlace->GetPath() : CString();
    // The progress flag is switched off just for the location lookup of a "NoteBook" object and
    // put back afterwards. Keep the lookup between the two calls, or the notebook is searched for
    // under the wrong setting and the flag leaks into later blocks.
    const bool bLocationsFromXml = m_game.GetProgress().AreLocationsFromXml();
    if (ReadBoolProperty(properties, "NoteBook", false))
        m_game.GetProgress().SetLocationsFromXml(false);
    pObject->SetLocation(m_game.FindLocationByPlaceFileName(placePath));
    m_game.GetProgress().SetLocationsFromXml(bLocationsFromXml);

    ReadObjectSettings(*pObject);
    // The key is the underlying place object, not the instance that wraps it, so two blocks naming
    // the same place object meet on one key. BuildChapterControllers refuses such duplicates.
    const PlaceSDK::CPlaceObject* pKey = &pPlaceObject->GetObject();
    m_game.GetChapter().RegisterPlaceObject(pKey, pObject, pBlock);
    return pObject;
}

// Runs for each coin block that makes an object and sets the same counter each time, so repeating
// it changes nothing as long as the icon layer stays the same.
void CPartLoader::ShowCoinIcon(const CLogicBlock* pBlock)
{
    if (!m_game.GetHud().GetMenuButtonDialog() || !m_game.GetResources().GetCommonPlace())
        throw Engine::CException("CPartGame::CreateQuestObject(...) : FAILED : No coin counter for coin block '%s'",
                                 pBlock->m_sName.CStr());
    PlaceSDK::CPlaceLayer* pIcons = m_game.GetResources().GetCommonPlace()->GetLayer(kCoinIconsLayer)->GetLayer();
    if (pIcons->GetObjectCount() == 0)
        throw Engine::CException(
            "CPartGame::CreateQuestObject(...) : FAILED : Layer '%s' of the common place has no coin icon for coin "
            "block '%s'",
            kCoinIconsLayer, pBlock->m_sName.CStr());
    PlaceSDK::CPlaceObject* pIcon = pIcons->GetObject(0);
    Engine::CRefPtr<Engine::Controls::CBaseControl> pCounter =
        m_game.GetHud().GetMenuButtonDialog()->GetChildByID(HudIds::kCoinCounter);
    // A counter of another control class gets no picture, but its size and font are still set
    // below.
    if (auto* pButton = Engine::DynamicCast<CPuzzleButton>(pCounter.Get()))
        pButton->SetPicture(pIcon);
    UpdateCoinIconSize(*pCounter, *pIcon);
    pCounter->SetFontRecursive(m_game.GetResources().GetDialogFont().Get(), true);
}

void CPartLoader::UpdateCoinIconSize(Engine::Controls::CBaseControl& counter, const PlaceSDK::CPlaceObject& icon)
{
    const PlaceSDK::CPlaceTransform& t = icon.GetTransform();
    const Engine::Geometry::CIntRect& rc = counter.m_rcWindow;
    // The top left corner stays and the size is cut to whole pixels: an icon 33 by 20 at scale 0.5
    // gives 16.5 by 10, so a counter at (100, 50) ends at (116, 60).
    counter.MoveWindow(rc.left, rc.top, rc.left + static_cast<int32_t>(t.size.x * t.scale.x),
                       rc.top + static_cast<int32_t>(t.size.y * t.scale.y));
}

// Fills a copy of the object's settings and hands it over in one call at the end, so an exception
// on the way leaves the object's settings as they were. Fields that are not assigned keep their
// earlier value.
void CPartLoader::ReadObjectSettings(CQuestObject& object)
{
    CLogicBlock* pBlock = object.GetObjectBlock();
    if (pBlock == nullptr)
        throw Engine::CException("CPartGame::ReadObjectSettings(...) : FAILED : The object has no block");
    const PlaceSDK::CPlaceCustomProperties& properties = PropertiesOf(pBlock);
    CLogicPropertyHolder holder(properties);
    PlaceSDK::CPlaceFileHolder* pPlaceFiles = m_game.GetResources().GetPlaceFiles().Get();
    CQuestObject::SBlockSettings settings = object.GetBlockSettings();
    // The setting is a time and the object wants a speed, so it is inverted: 0.5 becomes 2.0.
    // Without an application the earlier speed stays.
    if (m_game.GetGameApplication() != nullptr)
        settings.m_fStrokeFadeSpeed =
            1.0f / m_game.GetGameApplication()->GetGameSettings().GetFloat("stroke_fade_time");

    if (HasLogicProperty(properties, "PersonPlaceLayer")) {
        // Missing place files are an error here because the block asks for a layer. The pickup
        // picture and outlines below are optional and are simply left out in that case.
        if (pPlaceFiles == nullptr)
            throw Engine::CException(
                "CPartGame::ReadObjectSettings(...) : FAILED : No place files for object block '%s'",
                pBlock->m_sName.CStr());
        settings.m_pPersonLayer = PlaceSDK::GetLayerProperty(holder, *pPlaceFiles, "PersonPlaceLayer");
        settings.m_bPersonFlip = ReadBoolProperty(properties, "PersonFlip", false);
    }
    // The place object's "pickup" picture and "stroke" outlines, when the block names one.
    PlaceSDK::CPlaceObjectInstance* pStroke = nullptr;
    // Cleared first, so that reading the settings again does not keep a picture the block no
    // longer leads to.
    settings.m_pPickupPicture = nullptr;
    if (pPlaceFiles != nullptr && HasLogicProperty(properties, "PlaceObject")) {
        settings.m_pPickupPicture =
            PlaceSDK::GetObjectProperty(holder, *pPlaceFiles, "PlaceObject", "pickup", true, true);
        pStroke = PlaceSDK::GetObjectProperty(holder, *pPlaceFiles, "PlaceObject", "stroke", true, true);
    }
    settings.m_outlines.clear();
    if (pStroke != nullptr) {
        PlaceSDK::CPlaceObject& stroke = pStroke->GetObject();
        // A group gives its children as separate outlines, so a "stroke" group of three objects
        // makes three; a single object becomes the one outline. Both the type id and the cast must
        // agree before the children are used.
        auto* pGroup = dynamic_cast<PlaceSDK::CPlaceGroupObject*>(&stroke);
        if (stroke.GetTypeId() == kObjectsGroupObjectType && pGroup != nullptr)
            settings.m_outlines = pGroup->GetChildren();
        else
            settings.m_outlines.push_back(&stroke);
        for (PlaceSDK::CPlaceObject* pOutline : settings.m_outlines) {
            Engine::CColor color = pOutline->GetColor();
            // Outlines start fully transparent; the colour itself is kept. This changes the place
            // objects directly, not the settings copy.
            color.a = 0.0f;
            pOutline->SetColor(color);
        }
    }

    // The presence of the property is enough, its value is not read here. It also picks cursor 7,
    // which an explicit "CursorType" further down overrides, so that test has to stay after this
    // one.
    if (HasLogicProperty(properties, "InventoryPosition")) {
        settings.m_bInventoryItem = true;
        settings.m_nCursorType = kCursorPickup;
    }
    // Unlike the cursor type, these switches are written in every case: a property the block lacks
    // sets its switch to false.
    settings.m_bSelectedObjectAboveCursor = ReadBoolProperty(properties, "SelectedObjectAboveCursor", false);
    settings.m_bObjectDragApply = ReadBoolProperty(properties, "ObjectDragApply", false);
    settings.m_bObjectCanDrag = ReadBoolProperty(properties, "ObjectCanDrag", false);
    settings.m_bDisableMessages = ReadBoolProperty(properties, "DisableMessages", false);
    settings.m_bSkipIfInventoryObjectApplied = ReadBoolProperty(properties, "SkipIfInventoryObjectApplied", false);
    settings.m_bAlwaysShowCounter = ReadBoolProperty(properties, "AlwaysShowCounter", false);
    settings.m_bDontShowHover = ReadBoolProperty(properties, "DontShowHover", false);
    settings.m_bPickupHintAlways = ReadBoolProperty(properties, "PickupHintAlways", false);
    if (HasLogicProperty(properties, "CursorType"))
        settings.m_nCursorType = LogicSDK::GetIntegerProperty(properties, "CursorType");

    const PlaceSDK::CPlaceFile* pPlace =
        object.GetPlaceObject() != nullptr ? object.GetPlaceObject()->GetPlaceFile() : nullptr;
    // Matches the text at any position in the path, so "location0.place" and "location05.place"
    // both count. An object without a place file does not.
    settings.m_bInLocation0 = pPlace != nullptr && pPlace->GetPath().Find("location0") >= 0;
    settings.m_bCanCheckNextObject = ReadBoolProperty(properties, "CanCheckNextObject", false);

    // The block's own name is the fallback; "NameID" replaces it with the localized string of that
    // id.
    CString name = pBlock->m_sName;
    if (HasLogicProperty(properties, "NameID"))
        name = m_game.GetEnvironment().GetLocaleManager().FindString(ReadStringProperty(properties, "NameID"));
    settings.m_bNoteBook = ReadBoolProperty(properties, "NoteBook", false);
    settings.m_bDontShowNotebook = ReadBoolProperty(properties, "DontShowNotebook", false);
    settings.m_bShowNotebookGlim = ReadBoolProperty(properties, "ShowNotebookGlim", false);
    settings.m_bPerson = ReadBoolProperty(properties, "Person", false);
    settings.m_bHeroPerson = ReadBoolProperty(properties, "HeroPerson", false);
    settings.m_bCrossFadeOnPickup = ReadBoolProperty(properties, "CrossFadeOnPickup", false);
    settings.m_name = name;
    if (m_game.GetGameApplication() != nullptr)
        settings.m_fPersonFadeTime = m_game.GetGameApplication()->GetGameSettings().GetFloat("person_fade_time");
    settings.m_bClassicHiddenObject = ReadBoolProperty(properties, "ClassicHiddenObject", false);
    object.ApplyBlockSettings(settings);
}

// --- Location blocks ---

CQuestLocationController* CPartLoader::CreateLocationController(CLogicBlock* pBlock)
{
    return BindLocationBlock(pBlock);
}

CQuestControllerTable& CPartLoader::GetRegisteredControllers() { return m_game.GetControllerTable(); }

// Makes no location: it finds the one already built for the block's place and ties the two
// together. Registration comes last, after the connector check and the settings, so a block that
// fails one of them does not enter the controller table.
CQuestLocationController* CPartLoader::BindLocationBlock(CLogicBlock* pBlock)
{
    const PlaceSDK::CPlaceCustomProperties& properties = PropertiesOf(pBlock);
    if (!m_game.GetResources().GetPlaceFiles())
        throw Engine::CException("CPartGame::BindLocationBlock(...) : FAILED : No place files for location block '%s'",
                                 pBlock->m_sName.CStr());
    CLogicPropertyHolder holder(properties);
    // The chapter loads the places its "xml/chapter%i.xml" lists. A place the block names that the content holds
    // but the chapter did not load is missing from that list; one the content does not hold at all is the
    // block's own mistake.
    const auto chapterPlace = [&](const char* pName) {
        try {
            return PlaceSDK::GetPlaceFileProperty(holder, *m_game.GetResources().GetPlaceFiles(), pName);
        } catch (Engine::CException& error) {
            // Opening the path tells the two cases apart: when the file opens, the place exists
            // but was not loaded, and the error is made to name the chapter list. The exception is
            // caught by reference and thrown on with a bare throw, so the added file name travels
            // with it.
            const Engine::CString path = PlaceSDK::GetPlaceFilePathProperty(holder, pName);
            CFileManager::CFile file;
            if (!path.IsEmpty() && file.Open(path.CStr()))
                error.NameFile(ChapterListFile());
            throw;
        }
    };
    Engine::CRefPtr<PlaceSDK::CPlaceFile> pBackground;
    if (HasLogicProperty(properties, "BgPlaceFile"))
        pBackground = chapterPlace("BgPlaceFile");
    Engine::CRefPtr<PlaceSDK::CPlaceFile> pPlace = chapterPlace("PlaceFile");
    // Found by the loaded place itself, not by its name, so the block has to name a place that a
    // location was created from.
    CQuestLocationController* pLocation = m_game.GetChapter().FindLocationByPlace(pPlace.Get());
    // A block bound to nothing would leave its connectors firing into no location.
    if (pLocation == nullptr)
        throw Engine::CException("No location for place file '%s' of location block '%s'",
                                 pPlace ? pPlace->GetPath().CStr() : "", pBlock->m_sName.CStr());
    // Must come before ReadLocationSettings, which reads the block back from the location and
    // throws when there is none.
    pLocation->SetBlock(pBlock);
    CheckLocationBlockConnectors(pBlock);
    ReadLocationSettings(*pLocation);
    // LinkWindowLocations later compares this place with the other locations' places to find the
    // one the window opens over.
    if (pBackground)
        pLocation->SetBackgroundPlace(pBackground.Get());
    m_game.GetControllerTable().Register(pBlock, pLocation);
    return pLocation;
}

// Works on a copy applied at the end, like ReadObjectSettings, but an optional property that is
// absent leaves the location's current value instead of resetting it.
void CPartLoader::ReadLocationSettings(CQuestLocationController& location)
{
    CLogicBlock* pBlock = location.GetBlock();
    if (pBlock == nullptr)
        throw Engine::CException("CPartGame::ReadLocationSettings(...) : FAILED : The location has no block");
    const PlaceSDK::CPlaceCustomProperties& properties = PropertiesOf(pBlock);
    CLogicPropertyHolder holder(properties);
    // The properties that name place objects look them up in the chapter's place files.
    const auto placeFiles = [&]() -> PlaceSDK::CPlaceFileHolder& {
        if (!m_game.GetResources().GetPlaceFiles())
            throw Engine::CException(
                "CPartGame::ReadLocationSettings(...) : FAILED : No place files for location block '%s'",
                pBlock->m_sName.CStr());
        return *m_game.GetResources().GetPlaceFiles();
    };
    CQuestLocationController::SBlockSettings settings = location.GetBlockSettings();
    if (HasLogicProperty(properties, "MapPlaceObject"))
        settings.m_pMapMarker = PlaceSDK::GetObjectProperty(holder, placeFiles(), "MapPlaceObject");
    if (HasLogicProperty(properties, "Cutscene"))
        settings.m_bCutscene = ReadBoolProperty(properties, "Cutscene", false);
    if (HasLogicProperty(properties, "CanBeAboveInventory"))
        settings.m_bCanBeAboveInventory = ReadBoolProperty(properties, "CanBeAboveInventory", false);
    if (HasLogicProperty(properties, "ForceCrossFadeTime"))
        settings.m_fForceCrossFadeTime = ReadFloatProperty(properties, "ForceCrossFadeTime", 0.0f);
    if (HasLogicProperty(properties, "SimpleCrossFade"))
        settings.m_bSimpleCrossFade = ReadBoolProperty(properties, "SimpleCrossFade", false);
    if (HasLogicProperty(properties, "ExitOnEmptyClick"))
        settings.m_bExitOnEmptyClick = ReadBoolProperty(properties, "ExitOnEmptyClick", false);
    if (HasLogicProperty(properties, "ZoomInOnCrossFade")) {
        settings.m_bZoomInOnCrossFade = ReadBoolProperty(properties, "ZoomInOnCrossFade", false);
        if (settings.m_bZoomInOnCrossFade) {
            if (location.GetPlace() != nullptr)
                location.GetPlace()->GetDocument().MarkGraphicsDirty();
            // The zoom target is looked up only with the zoom switched on; without "ZoomToObject"
            // the earlier zoom point fields are left alone.
            if (HasLogicProperty(properties, "ZoomToObject")) {
                PlaceSDK::CPlaceObject& object =
                    PlaceSDK::GetObjectProperty(holder, placeFiles(), "ZoomToObject")->GetObject();
                const Engine::Geometry::CRect rect = PlaceSDK::ObjectScreenRect(object.GetTransform());
                settings.m_bHasZoomPoint = true;
                // The centre of the object's screen rectangle: left 100, right 300, top 50 and
                // bottom 150 give the point (200, 100).
                settings.m_afZoomPoint[0] = (rect.left + rect.right) / 2.0f;
                settings.m_afZoomPoint[1] = (rect.top + rect.bottom) / 2.0f;
            }
        }
    }
    // Bit 0 decides: 1 and 3 start enabled, 0 and 2 do not. The reader throws when the property is
    // missing, so every location block needs it.
    settings.m_bEnabledAtStart = (GetLocationInitFlags(pBlock) & 1) != 0;
    location.ApplyBlockSettings(settings);
}

void CPartLoader::CheckLocationBlockConnectors(CLogicBlock* pBlock)
{
    // One of the three bits is enough, and others may be set beside it: 0x81 passes, 0x04 throws.
    // A block with no inputs passes, as there is nothing to test.
    ForEachInput(pBlock, [&](CLogicConnector* pConnector) {
        if ((CLogicBlock::GetConnectorFlags(pConnector) &
             (kLocationActivate | kLocationDeactivate | kObjectsMoveToLocation)) == 0)
            throw Engine::CException(
                "%s - неверные (пустые?) коннекторы к блоку (должны быть ACTIVATE/DEACTIVATE/MOVE_TO_LOCATION",
                pBlock->m_sName.CStr());
    });
}

// --- Links once every object exists ---

void CPartLoader::LinkCounterParts(LogicSDK::CLogicDocument& document)
{
    // For a counter whose first output leads to an object block, the objects that feed its inputs
    // become parts of that object. BuildChapterControllers calls this before ExpandCounterBlocks,
    // so the walk meets the counters as the document holds them, and after the objects exist,
    // since both ends are found by block.
    LogicSDK::CLogicIterator it(document, false, false);
    while (it.Next()) {
        CLogicBlock* pCounter = it.GetCurrent()->GetMaster();
        if (!IsBlockOf<LogicSDK::CLogicCounterBlock>(pCounter))
            continue;
        CLogicConnector* pOutput = CLogicBlock::GetOutputConnector(pCounter->GetList(0), 0);
        if (pOutput == nullptr || !IsBlockOf<LogicSDK::CLogicObjectBlock>(TargetOf(pOutput)))
            continue;
        // The lookup can give nothing usable, for instance for a "PortalLocation" block, which
        // makes no object; such a counter is passed over.
        auto* pOwner = Engine::DynamicCast<CQuestObject>(m_game.FindControllerByBlock(TargetOf(pOutput)));
        if (pOwner == nullptr)
            continue;
        const auto link = [pOwner](CQuestObject* pPart) { pOwner->AddPart(pPart); };
        ForEachInput(pCounter, [&](CLogicConnector* pInput) {
            CLogicBlock* pSource = SourceOf(pInput);
            if (IsBlockOf<LogicSDK::CLogicActionBlock>(pSource)) {
                // ForEachOutput has no early stop, so this flag limits the link to the first
                // output that reaches an object block. It is set before the object is looked up:
                // if that first block has no quest object, later outputs are not tried.
                bool bLinked = false;
                ForEachOutput(pSource, [&](CLogicConnector* pConnector) {
                    if (bLinked || !IsBlockOf<LogicSDK::CLogicObjectBlock>(TargetOf(pConnector)))
                        return;
                    bLinked = true;
                    auto* pPart =
                        Engine::DynamicCast<CQuestObject>(m_game.FindControllerByBlock(TargetOf(pConnector)));
                    if (pPart == nullptr)
                        return;
                    link(pPart);
                    // A part collected by an action becomes an inventory item. A classic hidden
                    // object keeps its own cursor type, others get the pickup cursor.
                    pPart->MakeInventoryItem(pPart->IsClassicHiddenObject() ? pPart->GetCursorType() : kCursorPickup);
                });
            } else if (IsBlockOf<LogicSDK::CLogicActionObjectBlock>(pSource) ||
                       IsBlockOf<LogicSDK::CLogicMessageBlock>(pSource)) {
                // Here just the outputs that carry PICKUP to an object block count. Exactly one is
                // expected; with two or more the count is logged and the first is linked, with
                // none it is logged and nothing is linked.
                int32_t nCount = 0;
                CLogicConnector* pFirst = nullptr;
                ForEachOutput(pSource, [&](CLogicConnector* pConnector) {
                    if (!IsBlockOf<LogicSDK::CLogicObjectBlock>(TargetOf(pConnector)) ||
                        (CLogicBlock::GetConnectorFlags(pConnector) & CLogicBlock::kConnectorPickup) == 0)
                        return;
                    if (pFirst == nullptr)
                        pFirst = pConnector;
                    ++nCount;
                });
                if (nCount != 1)
                    Engine::CLogger::GetInstance().Printf(
                        "Кол-во конекторов с PICKUP из ХО, Минигейма или диалога %i. Блок %s", nCount,
                        pSource->m_sName.CStr());
                if (pFirst != nullptr) {
                    // The part is linked but not made an inventory item here; MarkPickupObjects
                    // does that for objects with a PICKUP input.
                    if (auto* pPart =
                            Engine::DynamicCast<CQuestObject>(m_game.FindControllerByBlock(TargetOf(pFirst))))
                        link(pPart);
                }
            }
        });
    }
}

void CPartLoader::MarkPickupObjects()
{
    for (CQuestObject* pObject : m_game.GetChapter().GetQuestObjects()) {
        // Objects that are inventory items already are skipped, so a cursor type set by their
        // block or by LinkCounterParts is not overwritten with 7. Classic hidden objects are left
        // as they are.
        if (pObject->IsClassicHiddenObject() || pObject->IsInventoryItem() || pObject->GetObjectBlock() == nullptr)
            continue;
        bool bPickup = false;
        // One input with PICKUP is enough; the walk visits the rest too, so the result is gathered
        // with an "or" rather than overwritten.
        ForEachInput(pObject->GetObjectBlock()->GetMaster(), [&](CLogicConnector* pConnector) {
            bPickup = bPickup || (CLogicBlock::GetConnectorFlags(pConnector) & CLogicBlock::kConnectorPickup) != 0;
        });
        if (bPickup) {
            pObject->MakeInventoryItem(kCursorPickup);
        }
    }
}

void CPartLoader::RunInitBlocks(LogicSDK::CLogicDocument& document)
{
    LogicSDK::CLogicIterator it(document, false, false);
    while (it.Next()) {
        CLogicBlock* pInit = it.GetCurrent()->GetMaster();
        if (!IsBlockOf<LogicSDK::CLogicInitBlock>(pInit))
            continue;
        // Set before the outputs run, so the actions they start already find the init block marked
        // as reached.
        pInit->m_nFlags |= CQuestLogicController::kReachedFlag;
        ForEachOutput(pInit, [&](CLogicConnector* pConnector) {
            // The connector's action runs first; then, if its target is an action-object block
            // with a controller, its scene may be started as well.
            m_game.GetLogicHost().ExecuteActionBlock(pConnector, true, -1, false, false, false, 0.0, 0.0);
            CLogicBlock* pTarget = TargetOf(pConnector);
            if (!IsBlockOf<LogicSDK::CLogicActionObjectBlock>(pTarget))
                return;
            auto* pController =
                Engine::DynamicCast<CQuestActionObjectController>(m_game.FindControllerByBlock(pTarget));
            // Types without the mini-game bit start as hidden-object scenes right away: type 2
            // does, type 3 does not.
            if (pController != nullptr &&
                (CQuestActionObjectController::GetActionObjectType(pTarget) & kMiniGameType) == 0)
                m_game.GetHiddenScenes().StartHiddenObjectScene(pTarget, 0.0, 0.0);
        });
    }
}

void CPartLoader::LinkWindowLocations()
{
    // A window belongs to the location whose place it opens over (its "BgPlaceFile").
    for (CQuestLocationController* pA : m_game.GetChapter().GetLocations()) {
        for (CQuestLocationController* pB : m_game.GetChapter().GetLocations()) {
            // The null tests matter: without them a location with no background would match one
            // with no place, since two null pointers compare equal. Each ordered pair is tried, so
            // one location can collect several windows.
            if (pA == pB || !pB->GetBackgroundPlace() || !pA->GetPlace() || pB->GetBackgroundPlace() != pA->GetPlace())
                continue;
            pA->AddWindowLocation(pB);
        }
    }
}

// The order of the steps is the contract here. Chapter logic comes first and binds the locations,
// counter links need its objects, hidden-object logic follows, and sorting, scene snapshots and
// the init run wait until all objects exist.
void CPartLoader::BuildChapterControllers()
{
    // The names a block gives (objects, places, scenes) are its logic file's: a name that leads nowhere is that
    // file's damage, unless the lookup names a file of its own.
    const auto forDocument = [&](LogicSDK::CLogicDocument& document, const std::function<void()>& build) {
        Engine::ReadNamingFile(m_game.GetChapter().FindLogicFileName(&document), build);
    };
    forDocument(m_game.GetChapter().GetChapterLogic(),
                [&] { CreateBlockControllers(m_game, m_game.GetChapter().GetChapterLogic(), true, false); });
    // Checked right after the chapter logic, before the hidden-object documents are built, so a
    // location has to get its block from the chapter logic. One left without a block stops the
    // load and its place path is named.
    for (const CQuestLocationController* pLocation : m_game.GetChapter().GetLocations()) {
        if (pLocation->GetBlock() == nullptr)
            throw Engine::CException("Не задана локация в Logic! %s",
                                     pLocation->GetPlace() ? pLocation->GetPlace()->GetPath().CStr() : "");
    }
    m_game.GetControllerTable().Sort();
    // These two run before the hidden-object documents get their controllers, so they work on the
    // chapter logic's objects.
    LinkCounterParts(m_game.GetChapter().GetChapterLogic());
    MarkPickupObjects();
    LogicSDK::ExpandCounterBlocks(m_game.GetChapter().GetChapterLogic());
    // Follows the counter expansion so that it works on the graph as the expansion leaves it.
    CreateSummatorControllers(m_game, m_game.GetChapter().GetChapterLogic());
    for (const std::unique_ptr<LogicSDK::CLogicDocument>& pDocument : m_game.GetChapter().GetHOLogic())
        forDocument(*pDocument, [&] { CreateBlockControllers(m_game, *pDocument, false, true); });

    // Tested after both kinds of logic are built, so a clash between the chapter logic and a
    // hidden-object document is found too. The log gets the first pair of blocks, the exception
    // refers to the log.
    if (!m_game.GetChapter().GetDuplicatePlaceObjects().empty()) {
        const auto& [pLater, pEarlier] = m_game.GetChapter().GetDuplicatePlaceObjects().front();
        Engine::CLogger::GetInstance().Printf("Повторное использование place объекта в схеме: %s, %s",
                                              pLater->m_sName.CStr(), pEarlier->m_sName.CStr());
        throw Engine::CException("Повторное использование place объекта в схеме недопустимо. См.log");
    }

    for (CQuestObject* pObject : m_game.GetChapter().GetQuestObjects())
        pObject->ReadObjectBlock();
    // The person dialogs are expanded just when the chapter document's controller is of this
    // class; with another one the step is skipped without an error.
    if (auto* pController =
            dynamic_cast<LogicSDK::CLogicHOController*>(&m_game.GetChapter().GetChapterLogic().GetController()))
        LogicSDK::ExpandPersonDialogs(*pController, m_game.GetChapter().GetChapterLogic());
    for (CQuestObject* pObject : m_game.GetChapter().GetQuestObjects()) {
        if (pObject->IsClassicHiddenObject())
            m_game.GetChapter().AddClassicHiddenObject(pObject);
        // SortQuestObjects below orders by this key, so it must be computed for each object first.
        pObject->ComputeSortKey();
    }
    // Has to precede the sort, which would otherwise lose the order in which the objects were
    // made.
    m_game.GetChapter().KeepCreationOrder();
    m_game.GetChapter().SortQuestObjects();
    // Each hidden-object scene keeps the visibility its objects start with; the scene's start gives it back.
    for (CQuestLocationController* pLocation : m_game.GetChapter().GetLocations())
        if (pLocation->IsHiddenObjectScene())
            pLocation->CollectPlaceObjects();

    // Runs after the scenes have recorded their objects' visibility, so what the init actions show
    // or hide does not end up in that record.
    RunInitBlocks(m_game.GetChapter().GetChapterLogic());
    // Must come before the sprite preload below, which relies on the window links made here.
    LinkWindowLocations();
    // A location keeps the sprite files of its place and of the windows that open over it.
    for (CQuestLocationController* pLocation : m_game.GetChapter().GetLocations())
        pLocation->PreloadSprites();
}
