// The chapters of the sample: what the game part's load reads (each chapter's list of locations and their places,
// its logic, the game part's sprite, place and particle files, the guide and the trophies), and the banks, texts
// and settings of the chapters that join the start-up files. One routine writes every chapter of the road: the first
// chapter and the one the chapter order plays after it are made alike.
//
// The road of a chapter: the start enters location1. A key lies on its floor; picked up, it lights the lamp by the
// door; used on the door, it opens the door, goes back into its cell and wakes the safe beside it (one number roll
// with the code 9 and a lever). A coin on the floor flies to the coin counter when clicked. The opened safe leads
// into the hidden-object scene ho1, whose three items, once found, end the scene; back in location1 the piano
// mini-game opens, and the won (or skipped) piano ends the chapter. A help button beside the safe shows how to open
// it, a mirror turns through its three pictures, a slider appears once the door is open, and a skip button charges (its
// click, once charged, uses it up).
// A sign by the wall leads into the workshop and its quest rooms (QuestRoomsArea.cpp).
// On the hall's floor lie a rope and a hook that combine into a grapnel in the panel, and the two halves of a map.
// The keeper stands in location1 and speaks when clicked (KeeperArea.cpp).

#include "tools/samplegame/KeeperArea.h"
#include "tools/samplegame/MiniGamesHall.h"
#include "tools/samplegame/Pictures.h"
#include "tools/samplegame/QuestRoomsArea.h"
#include "tools/samplegame/SampleFonts.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/TouchScreensArea.h"

#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlacePropertyValue.h"
#include "tools/content/ChapterContent.h"
#include "tools/content/MiniGameContent.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace SampleGame {

namespace {

using Content::AddBlock;
using Content::ChapterFolder;
using Content::ChapterPlace;
using Content::FindBlock;
using Content::SetStringProperty;
using Content::SImage;
using Content::SPlaceObject;
using Content::Wire;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicDocument;

constexpr uint32_t kActivate = 0x01;
constexpr uint32_t kHide = 0x04;
constexpr uint32_t kShow = 0x08;
constexpr uint32_t kPickup = 0x10;
constexpr uint32_t kMoveToLocation = 0x80;
constexpr uint32_t kStartMiniGame = 0x2000;

constexpr uint32_t kInk = Rgba(20, 20, 28);

// The words of the hidden-object scene, one per item.
const std::vector<SHiddenItem> kHiddenItems = {{"feather", "HO_FEATHER"}, {"cup", "HO_CUP"}, {"bell", "HO_BELL"}};

// The top of the coin count's line (24 high) on its plate (60 high): inside the part of the plate that shows while
// it is drawn up (kCoinPlateShown).
constexpr float kCoinCountTop = 34.0f;

// The safe's code, written on the keeper's note in location1: its roll turned three tenths shows it.
constexpr int32_t kSafeCode = 7;

// The title a player reads of a chapter of the road (its map title, its places' captions, its guide heading).
std::string ChapterTitle(int32_t nChapter) { return nChapter == 1 ? "The Drowned Quay" : "The Lantern Room"; }
PlaceSDK::CPlaceObjectPath ObjectPath(int32_t nChapter, const std::string& location, const std::string& name)
{
    PlaceSDK::CPlaceObjectPath path;
    path.m_sFile = ChapterPlace(nChapter, location).c_str();
    path.m_sLayer = "bg";
    path.m_names.emplace_back(name.c_str());
    return path;
}

// An object block of a place object in the location's "bg" layer, visible and active from the start.
CLogicBlock* Object(CLogicDocument& document, const std::string& name, int32_t nChapter, const std::string& location)
{
    CLogicBlock* pBlock = AddBlock(document, document.CreateObjectBlock(), name.c_str());
    LogicSDK::SetTypedProperty(pBlock->m_properties, "PlaceObject", PlaceSDK::PROPERTY_PLACE_OBJECT,
                               ObjectPath(nChapter, location, name));
    Content::SetIntProperty(*pBlock, "InitFlags", 3);
    return pBlock;
}

// nFlags: 1 the block's game can be won, 2 it may be skipped.
CLogicBlock* ActionObject(CLogicDocument& document, const char* pName, int32_t nType, int32_t nFlags = 0)
{
    CLogicBlock* pBlock = AddBlock(document, document.CreateActionObjectBlock(), pName);
    LogicSDK::SetEnumProperty(pBlock->m_properties, "ActionObjectType", nType, nullptr);
    LogicSDK::SetFlagsProperty(pBlock->m_properties, "ActionObjectFlags", nFlags, nullptr);
    return pBlock;
}

// The coins on the hall's floor, clear of its items and its plate.
std::vector<SPlaceObject> HallCoins(const std::string& items)
{
    std::vector<SPlaceObject> coins;
    const float aX[] = {200.0f, 520.0f, 860.0f, 920.0f};
    for (size_t i = 0; i < 4; ++i)
        coins.push_back({"coin_hall" + std::to_string(i + 1), aX[i], 520.0f, 40.0f, 40.0f, items, "coin"});
    return coins;
}

// The lamp by the door lights once the key has landed in the inventory (the key's pickup action's second output
// waits for the flight). The coin on the floor is taken by a click: it flies to the coin counter and, landed,
// counts in the player's coins.
void LampAndCoinLogic(CLogicDocument& document, int32_t nChapter, CLogicBlock* pPickupKey)
{
    CLogicBlock* pLamp = Object(document, "lamp", nChapter, "location1");
    Content::SetIntProperty(*pLamp, "InitFlags", 0);
    // On a touch screen the view zooms onto the lamp as it lights.
    LogicSDK::SetTypedProperty(Wire(document, pPickupKey, 2, pLamp, 2, kShow | kActivate)->m_properties, "ZoomToObject",
                               PlaceSDK::PROPERTY_PLACE_OBJECT, ObjectPath(nChapter, "location1", "lamp"));
    CLogicBlock* pCoin = Object(document, "coin", nChapter, "location1");
    LogicSDK::SetTypedProperty(pCoin->m_properties, "Coin", PlaceSDK::PROPERTY_BOOL, true);
    // Taken, the coin plays the room's short scene "coin_taken" and, on a touch screen, the view zooms out to follow
    // its flight to the counter.
    CLogicBlock* pTakeCoin = AddBlock(document, document.CreateActionBlock(), "take_coin");
    PlaceSDK::CPlaceSceneIntervalName scene;
    scene.m_names[0] = ChapterPlace(nChapter, "location1").c_str();
    scene.m_names[1] = "coin_taken";
    LogicSDK::SetTypedProperty(pTakeCoin->m_properties, "Scene", PlaceSDK::PROPERTY_PLACE_SCENE_INTERVAL, scene);
    LogicSDK::SetTypedProperty(pTakeCoin->m_properties, "SceneDontWaitForOtherScenes", PlaceSDK::PROPERTY_BOOL, true);
    LogicSDK::SetTypedProperty(pTakeCoin->m_properties, "ZoomOutOnScene", PlaceSDK::PROPERTY_BOOL, true);
    Wire(document, pTakeCoin, 2, pCoin, 2, kPickup);
    // More coins lie on the hall's floor: with the first they pay for the trophy room's vase.
    for (const SPlaceObject& hallCoin : HallCoins("")) {
        CLogicBlock* pHallCoin = Object(document, hallCoin.name, nChapter, "location2");
        LogicSDK::SetTypedProperty(pHallCoin->m_properties, "Coin", PlaceSDK::PROPERTY_BOOL, true);
        Wire(document, AddBlock(document, document.CreateActionBlock(), ("take_" + hallCoin.name).c_str()), 2,
             pHallCoin, 2, kPickup);
    }
}

void ChapterLogic(CLogicDocument& document, int32_t nChapter)
{
    CLogicBlock* pLocation = FindBlock(document, "location1");
    Wire(document, AddBlock(document, document.CreateInitBlock(), "start"), 0, pLocation, 0, kActivate);

    // The key is picked up and used on the door. A click on the key runs the action that hands it out (the action's
    // flow into the key's flow list, with the pickup). The use: the key's list 0 feeds the action's list 0, whose
    // one output names the door it is used on; the action's flow opens the door (hides it) and its list 1 wakes the
    // safe. The hint search reads the use the same way.
    CLogicBlock* pKey = Object(document, "key", nChapter, "location1");
    SetStringProperty(*pKey, "NameID", "ITEM_KEY");
    CLogicBlock* pDoor = Object(document, "door", nChapter, "location1");
    CLogicBlock* pPickupKey = AddBlock(document, document.CreateActionBlock(), "pickup_key");
    Wire(document, pPickupKey, 2, pKey, 2, kPickup);
    // The key's use spends it (its "ActionFlags" hold 1): it leaves the panel once the door is open.
    CLogicBlock* pOpen = AddBlock(document, document.CreateActionBlock(), "open_door");
    Content::SetIntProperty(*pOpen, "ActionFlags", 1);
    Wire(document, pKey, 0, pOpen, 0);
    Wire(document, pOpen, 0, pDoor, 0);
    // On a touch screen the opened door zooms the view out over the room.
    LogicSDK::SetTypedProperty(Wire(document, pOpen, 2, pDoor, 2, kHide)->m_properties, "ZoomOutOnScene",
                               PlaceSDK::PROPERTY_BOOL, true);

    // The open door wakes the safe; the opened safe leads into the hidden-object scene.
    // Enabled (flag 1): the safe offers the hint button its hints.
    CLogicBlock* pSafe = ActionObject(document, "safe", 4, 1);
    SetStringProperty(*pSafe, "Class", "CQuestLogicObjectChapter2Safe");
    Content::SetPlaceFileProperty(*pSafe, "PlaceFile", ChapterPlace(nChapter, "location1"));
    Wire(document, pOpen, 1, pSafe, 0);
    CLogicBlock* pScene = ActionObject(document, "search", 2);
    PlaceSDK::CPlaceLogicFileName file;
    file.m_names[0] = ("logic/" + ChapterFolder(nChapter) + "_ho1.logic").c_str();
    LogicSDK::SetTypedProperty(pScene->m_properties, "LogicFile", PlaceSDK::PROPERTY_LOGIC_FILE, file);
    Content::SetIntProperty(*pScene, "HiddenObjectIndex", 1);
    Wire(document, pSafe, 1, pScene, 0);
    Wire(document, pSafe, 1, FindBlock(document, "ho1"), 0, kMoveToLocation);

    // The finished scene returns to location1 and opens the piano, whose end is the chapter's.
    CLogicBlock* pPiano = ActionObject(document, "piano", 1, 3);
    SetStringProperty(*pPiano, "MiniGameClass", "CMiniGamePiano");
    Content::SetPlaceFileProperty(*pPiano, "PlaceFile", ChapterPlace(nChapter, "minigame_piano"));
    SetStringProperty(*pPiano, "MenuPlaceFile", ChapterPlace(nChapter, "minigame_menu").c_str());
    SetStringProperty(*pPiano, "HintTextLocaleID", "HINT_MINIGAME_PIANO");
    Wire(document, pScene, 1, pLocation, 0, kMoveToLocation);
    Wire(document, pScene, 1, pPiano, 0, kStartMiniGame);
    CLogicBlock* pEnd = AddBlock(document, document.CreateTerminatorBlock(), "chapter_end");
    LogicSDK::SetTypedProperty(pEnd->m_properties, "ChapterEnd", PlaceSDK::PROPERTY_BOOL, true);
    Wire(document, pPiano, 1, pEnd, 0);

    // The help button beside the safe.
    CLogicBlock* pHelp = Object(document, "help_button", nChapter, "location1");
    SetStringProperty(*pHelp, "Class", "CQuestHelpButtonObject");
    SetStringProperty(*pHelp, "HelpTextID", "HELP_SAFE");

    // The mirror: each click turns it to its next picture; the pictures beside it are objects of their own.
    CLogicBlock* pMirror = Object(document, "mirror", nChapter, "location1");
    SetStringProperty(*pMirror, "Class", "CQuestMirrorObject");
    Content::SetIntProperty(*pMirror, "MirrorAnswer", 2);
    for (int32_t i = 1; i <= 3; ++i) {
        const std::string picture = "mirror_pic" + std::to_string(i);
        Object(document, picture, nChapter, "location1");
        LogicSDK::SetTypedProperty(pMirror->m_properties, ("CustomParamObj" + std::to_string(i)).c_str(),
                                   PlaceSDK::PROPERTY_PLACE_OBJECT, ObjectPath(nChapter, "location1", picture));
    }

    // The slider: hidden until the door opens, then its thumb is dragged between five stops.
    CLogicBlock* pSlider = Object(document, "slider", nChapter, "location1");
    SetStringProperty(*pSlider, "Class", "CQuestSliderObject");
    Content::SetIntProperty(*pSlider, "InitFlags", 1);
    Content::SetIntProperty(*pSlider, "SliderNumHours", 5);
    Content::SetIntProperty(*pSlider, "SliderAnswer1", 2);
    Wire(document, pOpen, 1, pSlider, 0, kShow);

    // The skip button: it charges like the hint button; charged, its click is used up (the button goes).
    CLogicBlock* pSkip = Object(document, "skip_button", nChapter, "location1");
    SetStringProperty(*pSkip, "Class", "CQuestSkipButtonObject");
    CLogicBlock* pUseSkip = AddBlock(document, document.CreateActionBlock(), "use_skip_button");
    Wire(document, pUseSkip, 1, pSkip, 1);
    Wire(document, pUseSkip, 2, pSkip, 2, kHide);

    LampAndCoinLogic(document, nChapter, pPickupKey);
    HallLogic(document, nChapter);
    // The store room's exit button: it glows under the pointer, flashes when pressed, and its click takes the player
    // back to location1.
    CLogicBlock* pExit = Object(document, "store_exit", nChapter, "location0");
    SetStringProperty(*pExit, "Class", "CQuestExitButtonObject");
    CLogicBlock* pLeave = AddBlock(document, document.CreateActionBlock(), "leave_store");
    Wire(document, pLeave, 1, pExit, 1);
    Wire(document, pLeave, 2, pLocation, 0, kMoveToLocation);
}

// Items of the panel in the hall (location2): a rope and a hook, each picked up as the key is, combine into a
// grapnel when one is selected after the other (both reach the action "combine_grapnel", which picks the hidden
// grapnel up); the map is a composite of two halves, each picked up and counted into it on landing, and usable once
// both are in.
constexpr uint32_t kAddPart = 0x20;

CLogicBlock* TakenItem(CLogicDocument& document, const std::string& name, const char* pNameId, int32_t nChapter)
{
    CLogicBlock* pItem = Object(document, name, nChapter, "location2");
    SetStringProperty(*pItem, "NameID", pNameId);
    return pItem;
}

void InventoryItemsLogic(CLogicDocument& document, int32_t nChapter)
{
    CLogicBlock* pCombine = AddBlock(document, document.CreateActionBlock(), "combine_grapnel");
    for (const auto& [pName, pNameId] : {std::pair{"rope", "ITEM_ROPE"}, std::pair{"hook", "ITEM_HOOK"}}) {
        CLogicBlock* pItem = TakenItem(document, pName, pNameId, nChapter);
        Wire(document, AddBlock(document, document.CreateActionBlock(), (std::string("pickup_") + pName).c_str()), 2,
             pItem, 2, kPickup);
        Wire(document, pItem, 0, pCombine, 0);
    }
    // The grapnel is neither shown nor active until the combine makes it: a hint finds nothing of it before.
    CLogicBlock* pGrapnel = TakenItem(document, "grapnel", "ITEM_GRAPNEL", nChapter);
    Content::SetIntProperty(*pGrapnel, "InitFlags", 0);
    Wire(document, pCombine, 2, pGrapnel, 2, kActivate | kPickup);

    // The composite: the counter names it (its list 0) and hears the actions that pick its parts up.
    CLogicBlock* pMap = TakenItem(document, "map", "ITEM_MAP", nChapter);
    Content::SetIntProperty(*pMap, "InitFlags", 1);
    CLogicBlock* pCounter = AddBlock(document, document.CreateCounterBlock(), "map_parts");
    Wire(document, pCounter, 0, pMap, 0);
    for (const char* pHalf : {"map_left", "map_right"}) {
        CLogicBlock* pPart = TakenItem(document, pHalf, "ITEM_MAP_HALF", nChapter);
        CLogicBlock* pTake = AddBlock(document, document.CreateActionBlock(), (std::string("pickup_") + pHalf).c_str());
        Wire(document, pTake, 2, pPart, 2, kPickup);
        Wire(document, pTake, 2, pMap, 2, kAddPart);
        Wire(document, pTake, 1, pCounter, 0);
    }
}

// Every item is an object with its word in the list; found, it counts towards the scene's end.
void HiddenObjectLogic(CLogicDocument& document, int32_t nChapter, const std::vector<SHiddenItem>& items)
{
    CLogicBlock* pInit = AddBlock(document, document.CreateInitBlock(), "start");
    Content::SetIntProperty(*pInit, "HiddenObjectIndex", 1);
    CLogicBlock* pSummator = AddBlock(document, document.CreateSummatorBlock(), "found_all");
    LogicSDK::SetEnumProperty(pSummator->m_properties, "SummatorType", 1, nullptr);
    for (const SHiddenItem& item : items) {
        CLogicBlock* pItem = Object(document, item.pName, nChapter, "ho1");
        LogicSDK::SetTypedProperty(pItem->m_properties, "ClassicHiddenObject", PlaceSDK::PROPERTY_BOOL, true);
        SetStringProperty(*pItem, "NameID", item.pWord);
        Wire(document, pInit, 0, pItem, 0, kActivate);
        CLogicBlock* pFind =
            AddBlock(document, document.CreateActionBlock(), (std::string("find_") + item.pName).c_str());
        Wire(document, pFind, 1, pItem, 1, kPickup);
        Wire(document, pFind, 2, pSummator, 0);
    }
    CLogicBlock* pEnd = AddBlock(document, document.CreateTerminatorBlock(), "done");
    Content::SetIntProperty(*pEnd, "HiddenObjectIndex", 1);
    Wire(document, pSummator, 1, pEnd, 0);
}

// An inventory item's frames as the key's: the picture, the picture in its cell, its shadow, the picture.
Content::SSprite InventoryItemSprite(const std::string& name, const SImage& picture)
{
    SImage shadow = picture;
    for (size_t i = 0; i + 3 < shadow.pixels.size(); i += 4) {
        shadow.pixels[i] = shadow.pixels[i + 1] = shadow.pixels[i + 2] = 0;
        shadow.pixels[i + 3] = static_cast<uint8_t>(shadow.pixels[i + 3] / 2);
    }
    return {name, {picture, picture, shadow, picture}};
}

// The rope (a coil), the hook, the grapnel they make, and the map with its two halves.
std::vector<Content::SSprite> InventoryItemSprites()
{
    SImage rope(64, 40, 0);
    for (float r : {16.0f, 11.0f, 6.0f})
        FillCircle(rope, 24.0f, 20.0f, r, Rgba(190, 150, 90), 3.0f);
    FillRect(rope, 38, 18, 24, 4, Rgba(190, 150, 90));
    SImage hook(48, 48, 0);
    FillRect(hook, 21, 4, 6, 28, Rgba(170, 176, 186));
    FillCircle(hook, 24.0f, 32.0f, 14.0f, Rgba(170, 176, 186), 5.0f);
    SImage grapnel(64, 48, 0);
    FillCircle(grapnel, 18.0f, 26.0f, 14.0f, Rgba(190, 150, 90), 3.0f);
    FillRect(grapnel, 30, 22, 20, 4, Rgba(190, 150, 90));
    FillRect(grapnel, 50, 8, 6, 32, Rgba(170, 176, 186));
    FillRect(grapnel, 44, 8, 18, 5, Rgba(170, 176, 186));
    SImage map(80, 48, Rgba(222, 204, 160));
    FillRect(map, 38, 0, 4, 48, Rgba(150, 120, 80));
    FillCircle(map, 58.0f, 24.0f, 7.0f, Rgba(200, 40, 40), 2.0f);
    SImage left(40, 48, Rgba(222, 204, 160));
    FillRect(left, 8, 10, 24, 3, Rgba(150, 120, 80));
    SImage right(40, 48, Rgba(222, 204, 160));
    FillCircle(right, 20.0f, 24.0f, 7.0f, Rgba(200, 40, 40), 2.0f);
    return {InventoryItemSprite("rope", rope),         InventoryItemSprite("hook", hook),
            InventoryItemSprite("grapnel", grapnel),   InventoryItemSprite("map", map),
            InventoryItemSprite("map_left", left),     InventoryItemSprite("map_right", right)};
}

// A framed plate with a word on it.
SImage Labelled(const CSampleFont& font, int32_t w, int32_t h, uint32_t fill, const std::string& label)
{
    SImage image = Content::Plate(w, h, fill);
    if (!label.empty())
        font.DrawCentred(image, w / 2, (h - font.GetLineHeight()) / 2, label, kPale);
    return image;
}

// The pictures the locations' objects show.
// The lamp, lit; the coin turning through its faces as it flies.
std::vector<Content::SSprite> LampAndCoinSprites()
{
    SImage lamp(40, 64, 0);
    FillCircle(lamp, 20.0f, 22.0f, 18.0f, Rgba(255, 220, 120, 160));
    FillCircle(lamp, 20.0f, 22.0f, 9.0f, Rgba(255, 244, 200));
    FillRect(lamp, 14, 40, 12, 22, Rgba(90, 70, 50));
    std::vector<SImage> faces;
    for (float fWidth : {18.0f, 12.0f, 5.0f, 12.0f}) {
        SImage face(40, 40, 0);
        FillPolygon(face, {{20.0f - fWidth, 20.0f}, {20.0f, 2.0f}, {20.0f + fWidth, 20.0f}, {20.0f, 38.0f}}, kGold);
        FillCircle(face, 20.0f, 20.0f, 4.0f, Rgba(180, 140, 50));
        faces.push_back(face);
    }
    return {{"lamp", {lamp}}, {"coin", faces}};
}

std::vector<Content::SSprite> ItemSprites(const CSampleFont& font)
{
    std::vector<Content::SSprite> sprites;
    // The door: planks under an arch, and the key: a ring and a bit.
    SImage door(120, 240, 0);
    FillRect(door, 0, 40, 120, 200, Rgba(60, 36, 20));
    FillCircle(door, 60.0f, 60.0f, 60.0f, Rgba(60, 36, 20));
    for (int32_t x = 14; x < 110; x += 24)
        FillRect(door, x, 30, 4, 200, Rgba(40, 24, 12));
    FillCircle(door, 96.0f, 150.0f, 7.0f, kGold);
    font.DrawCentred(door, 60, 200, "Door", kPale);
    sprites.push_back({"door", {door}});
    // The door's outline, lit while the pointer rests on the door (blinking once under a finger).
    SImage doorStroke(128, 248, 0);
    FillRect(doorStroke, 0, 0, 128, 4, Rgba(255, 230, 140));
    FillRect(doorStroke, 0, 244, 128, 4, Rgba(255, 230, 140));
    FillRect(doorStroke, 0, 0, 4, 248, Rgba(255, 230, 140));
    FillRect(doorStroke, 124, 0, 4, 248, Rgba(255, 230, 140));
    sprites.push_back({"door_stroke", {doorStroke}});
    SImage key(64, 40, 0);
    FillCircle(key, 14.0f, 20.0f, 12.0f, kGold, 5.0f);
    FillRect(key, 24, 17, 36, 6, kGold);
    FillRect(key, 48, 23, 5, 10, kGold);
    FillRect(key, 56, 23, 5, 8, kGold);
    // An item of the inventory shows its picture on the location, in its cell, as its shadow under the cell and in
    // the list of things to find.
    // In its cell (and carried from it) the key stands upright.
    SImage upright(40, 64, 0);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 40; ++x)
            for (int32_t c = 0; c < 4; ++c)
                upright.pixels[(static_cast<size_t>(y) * 40 + x) * 4 + c] =
                    key.pixels[(static_cast<size_t>(x) * 64 + (63 - y)) * 4 + c];
    SImage keyShadow = upright;
    for (size_t i = 0; i + 3 < keyShadow.pixels.size(); i += 4) {
        keyShadow.pixels[i] = keyShadow.pixels[i + 1] = keyShadow.pixels[i + 2] = 0;
        keyShadow.pixels[i + 3] = static_cast<uint8_t>(keyShadow.pixels[i + 3] / 2);
    }
    sprites.push_back({"key", {key, upright, keyShadow, key}});
    // The safe: its body with a fixed pointer over the top of the roll, the roll's plate and its ring of digits
    // (digit k a tenth of a turn k times clockwise from the top: each step of the roll brings the next lower digit
    // under the pointer), and the lever.
    SImage body(220, 240, kInk);
    FillRect(body, 6, 6, 208, 228, Rgba(70, 78, 90));
    FillPolygon(body, {{80.0f, 62.0f}, {70.0f, 44.0f}, {90.0f, 44.0f}}, Rgba(200, 40, 40));
    font.DrawCentred(body, 110, 200, "Safe", kPale);
    sprites.push_back({"safe_body", {body}});
    SImage roll(80, 80, 0);
    FillCircle(roll, 40.0f, 40.0f, 38.0f, Rgba(150, 150, 160));
    FillCircle(roll, 40.0f, 40.0f, 12.0f, Rgba(90, 90, 100));
    sprites.push_back({"safe_roll", {roll}});
    SImage number(80, 80, 0);
    for (int32_t nDigit = 0; nDigit < 10; ++nDigit) {
        const float a = 6.2831853f * static_cast<float>(nDigit) / 10.0f;
        font.DrawCentred(number, static_cast<int32_t>(40.0f + 27.0f * std::sin(a)),
                         static_cast<int32_t>(40.0f - 27.0f * std::cos(a)) - font.GetLineHeight() / 2,
                         std::to_string(nDigit), kInk);
    }
    sprites.push_back({"safe_number", {number}});
    SImage lever(40, 120, 0);
    FillRect(lever, 16, 20, 8, 100, Rgba(120, 120, 130));
    FillCircle(lever, 20.0f, 18.0f, 16.0f, Rgba(200, 40, 40));
    sprites.push_back({"safe_lever", {lever}});
    // The hidden items.
    SImage feather(80, 40, 0);
    FillPolygon(feather, {{2.0f, 36.0f}, {40.0f, 4.0f}, {78.0f, 2.0f}, {44.0f, 24.0f}}, Rgba(240, 240, 250));
    sprites.push_back({"feather", {feather}});
    SImage cup(64, 64, 0);
    FillRect(cup, 10, 14, 36, 40, Rgba(200, 120, 60));
    FillCircle(cup, 50.0f, 32.0f, 10.0f, Rgba(200, 120, 60), 4.0f);
    sprites.push_back({"cup", {cup}});
    SImage bell(56, 64, 0);
    FillPolygon(bell, {{28.0f, 4.0f}, {44.0f, 20.0f}, {52.0f, 52.0f}, {4.0f, 52.0f}, {12.0f, 20.0f}}, kGold);
    FillCircle(bell, 28.0f, 56.0f, 6.0f, kGold);
    sprites.push_back({"bell", {bell}});
    // The help button: its look, then its glow; the mirror of three frames and its three pictures.
    sprites.push_back({"help_button", {Labelled(font, 32, 32, Rgba(128, 96, 64), "?"), Labelled(font, 32, 32, Rgba(64, 192, 255), "?")}});
    sprites.push_back({"mirror", {SImage(48, 48, 0xFF4040C0u), SImage(48, 48, 0xFF40C040u), SImage(48, 48, 0xFFC04040u)}});
    const uint32_t aPictureColours[3] = {0xFF8080FFu, 0xFF80FF80u, 0xFFFF8080u};
    for (int32_t i = 1; i <= 3; ++i)
        sprites.push_back({"mirror_pic" + std::to_string(i), {SImage(32, 32, aPictureColours[i - 1])}});
    // The slider's track, drawn by the place, and its thumb (plain, then on the answer) drawn by the slider.
    SImage track(24, 160, 0);
    FillRect(track, 8, 0, 8, 160, Rgba(150, 150, 160));
    FillRect(track, 10, 2, 4, 156, Rgba(30, 30, 36));
    for (int32_t nStop = 0; nStop < 5; ++nStop)
        FillRect(track, 2, 11 + 34 * nStop, 20, 3, Rgba(150, 150, 160));
    sprites.push_back({"slider_track", {track}});
    sprites.push_back({"slider_thumb", {SImage(24, 24, 0xFFA0A0A0u), SImage(24, 24, 0xFF40E0E0u)}});
    // The store room's exit button: its look, its glow and its pushed look.
    sprites.push_back({"store_exit",
                       {Labelled(font, 48, 48, Rgba(96, 64, 48), "X"), Labelled(font, 48, 48, Rgba(200, 150, 90), "X"),
                        Labelled(font, 48, 48, Rgba(60, 40, 30), "X")}});
    // The skip button: full, glowing, (unused) and empty pictures; the button writes its word over them.
    sprites.push_back(
        {"skip_button",
         {Labelled(font, 120, 40, Rgba(48, 96, 160), ""), Labelled(font, 120, 40, Rgba(96, 160, 224), ""),
          Labelled(font, 120, 40, Rgba(48, 96, 160), ""), Labelled(font, 120, 40, Rgba(32, 32, 32), "")}});
    for (Content::SSprite& sprite : LampAndCoinSprites())
        sprites.push_back(std::move(sprite));
    for (Content::SSprite& sprite : HallSprites(font))
        sprites.push_back(std::move(sprite));
    for (Content::SSprite& sprite : InventoryItemSprites())
        sprites.push_back(std::move(sprite));
    return sprites;
}

// Their places on the hall's floor below its stands; the grapnel and the map stay hidden until they come into the
// panel.
std::vector<SPlaceObject> InventoryItemObjects(int32_t nChapter)
{
    const std::string items = "spr/" + ChapterFolder(nChapter) + "/items.spr";
    std::vector<SPlaceObject> objects = {{"rope", 300.0f, 540.0f, 64.0f, 40.0f, items, "rope"},
                                         {"hook", 420.0f, 500.0f, 48.0f, 48.0f, items, "hook"},
                                         {"grapnel", 360.0f, 520.0f, 64.0f, 48.0f, items, "grapnel"},
                                         {"map_left", 620.0f, 540.0f, 40.0f, 48.0f, items, "map_left"},
                                         {"map_right", 760.0f, 500.0f, 40.0f, 48.0f, items, "map_right"},
                                         {"map", 680.0f, 520.0f, 80.0f, 48.0f, items, "map"}};
    objects[2].hidden = true;
    objects[5].hidden = true;
    return objects;
}

// The watch room under the lantern, where the second chapter of the road starts: walls of warm sandstone blocks, a
// porthole on the night sea, a floor of blue-grey flags, the lantern's brass stair rail, all clear of the room's
// objects.
void WatchRoom(SImage& image)
{
    FillGradient(image, Rgba(116, 96, 72), Rgba(62, 52, 42));
    for (int32_t x = 0; x < 1024; x += 96)
        FillRect(image, x, 0, 4, 440, Rgba(0, 0, 0, 40));
    for (int32_t y = 60; y < 440; y += 76)
        FillRect(image, 0, y, 1024, 3, Rgba(0, 0, 0, 36));
    FillCircle(image, 800.0f, 136.0f, 40.0f, Rgba(150, 120, 60));
    FillCircle(image, 800.0f, 136.0f, 32.0f, Rgba(16, 28, 60));
    FillCircle(image, 812.0f, 124.0f, 6.0f, Rgba(240, 232, 200));
    FillRect(image, 770, 146, 60, 14, Rgba(20, 60, 92));
    FillRect(image, 0, 440, 1024, 328, Rgba(70, 80, 96));
    for (int32_t y = 440; y < 768; y += 64)
        FillRect(image, 0, y, 1024, 3, Rgba(0, 0, 0, 60));
    for (int32_t x = 40; x < 1024; x += 160)
        FillRect(image, x, 440, 3, 328, Rgba(0, 0, 0, 50));
    FillRect(image, 256, 60, 6, 380, Rgba(180, 140, 60));
    FillRect(image, 256, 60, 60, 6, Rgba(180, 140, 60));
}

// The backdrops of the locations: a room with a floor for location1 (the keeper's room in the first chapter, the
// watch room in the second), a cluttered shelf for the scene, a dark store room for location0 (never entered).
SImage Backdrop(const CSampleFont& font, const std::string& location, int32_t nChapter)
{
    if (location == "location2")
        return HallBackdrop(font);
    SImage image(1024, 768);
    if (location == "ho1") {
        FillGradient(image, Rgba(70, 50, 40), Rgba(30, 20, 16));
        for (int32_t y = 150; y < 600; y += 150)
            FillRect(image, 60, y, 904, 14, Rgba(110, 80, 50));
    } else if (location == "location1") {
        if (nChapter == RoadChapters().front()) {
            FillGradient(image, Rgba(40, 48, 70), Rgba(26, 30, 44));
            FillRect(image, 0, 440, 1024, 328, Rgba(58, 46, 38));
        } else {
            WatchRoom(image);
        }
        // The keeper's note pinned to the wall above the safe: its code.
        FillRect(image, 540, 100, 150, 56, Rgba(214, 204, 170));
        FillCircle(image, 615.0f, 106.0f, 4.0f, Rgba(200, 40, 40));
        font.DrawCentred(image, 615, 110, "Safe code:", kInk);
        font.DrawCentred(image, 615, 130, std::to_string(kSafeCode), kInk);
    } else {
        FillGradient(image, Rgba(20, 20, 24), Rgba(8, 8, 10));
    }
    const bool bFirst = nChapter == RoadChapters().front();
    const char* pPlace = location == "ho1"         ? "The cluttered shelf"
                         : location == "location1" ? (bFirst ? "The keeper's room" : "The watch room")
                                                   : "The store room";
    // The chapter over the place, at the top left: clear of the achievement notices and the coin plate, which come
    // down at the top centre, and below the band that the small screens' wider view cuts off the place's top.
    font.Draw(image, 24, kLocationTitleTop, ChapterTitle(nChapter), kPale);
    font.Draw(image, 24, kLocationTitleTop + font.GetLineHeight(), pPlace, kPale);
    return image;
}

// The objects of a location's "bg" layer after its "workspace", by location; their places on the screen are what
// a player (or a script) clicks.
std::vector<SPlaceObject> LocationObjects(int32_t nChapter, const std::string& location)
{
    const std::string items = "spr/" + ChapterFolder(nChapter) + "/items.spr";
    const std::string scenes = "spr/" + ChapterFolder(nChapter) + "/scenes.spr";
    std::vector<SPlaceObject> objects = {{"backdrop", 0.0f, 0.0f, 1024.0f, 768.0f, scenes, location},
                                         // What a location's drawing and its fade zoom read of "bg".
                                         {"cliprect", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""},
                                         {"rect", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""}};
    if (location == "ho1") {
        objects.push_back({"feather", 180.0f, 250.0f, 80.0f, 40.0f, items, "feather"});
        objects.push_back({"cup", 520.0f, 386.0f, 64.0f, 64.0f, items, "cup"});
        objects.push_back({"bell", 800.0f, 236.0f, 56.0f, 64.0f, items, "bell"});
        return objects;
    }
    if (location == "location2") {
        for (const SPlaceObject& object : HallObjects(nChapter))
            objects.push_back(object);
        for (const SPlaceObject& coin : HallCoins(items))
            objects.push_back(coin);
        for (const SPlaceObject& item : InventoryItemObjects(nChapter))
            objects.push_back(item);
        return objects;
    }
    if (location == "location0") {
        objects.push_back({"store_exit", 952.0f, 80.0f, 48.0f, 48.0f, items, "store_exit"});
        return objects;
    }
    if (location != "location1")
        return objects;
    // A hint on the door points at its middle (its one control point).
    SPlaceObject door{"door", 120.0f, 200.0f, 120.0f, 240.0f, items, "door"};
    door.controlPoints = {{"hint", 0.5f, 0.55f}};
    objects.push_back(door);
    objects.push_back({"key", 330.0f, 500.0f, 64.0f, 40.0f, items, "key"});
    objects.push_back({"lamp", 270.0f, 330.0f, 40.0f, 64.0f, items, "lamp"});
    objects.push_back({"coin", 600.0f, 480.0f, 40.0f, 40.0f, items, "coin"});
    // The safe: roll "1" turns over the number ring "roll_1"; "lever_action" is pulled by the sub-scene of that
    // name. The roll and the number turn about their centres.
    objects.push_back({"safe_body", 500.0f, 180.0f, 220.0f, 240.0f, items, "safe_body"});
    SPlaceObject roll{"roll_1", 580.0f, 280.0f, 80.0f, 80.0f, items, "safe_roll"};
    SPlaceObject number{"1", 580.0f, 280.0f, 80.0f, 80.0f, items, "safe_number"};
    for (SPlaceObject* pTurning : {&roll, &number}) {
        pTurning->pivotX = 0.5f;
        pTurning->pivotY = 0.5f;
    }
    number.ints.emplace_back("code", kSafeCode);
    objects.push_back(roll);
    objects.push_back(number);
    objects.push_back({"lever_action", 650.0f, 220.0f, 40.0f, 120.0f, items, "safe_lever"});
    objects.push_back({"help_button", 730.0f, 180.0f, 32.0f, 32.0f, items, "help_button"});
    objects.push_back({"mirror", 800.0f, 300.0f, 48.0f, 48.0f, items, "mirror"});
    for (int32_t i = 1; i <= 3; ++i) {
        const std::string picture = "mirror_pic" + std::to_string(i);
        objects.push_back({picture, 760.0f + 40.0f * static_cast<float>(i), 360.0f, 32.0f, 32.0f, items, picture});
    }
    // Clear of the edges that a narrower screen cuts off.
    objects.push_back({"slider_track", 920.0f, 200.0f, 24.0f, 160.0f, items, "slider_track"});
    objects.push_back({"slider", 920.0f, 200.0f, 24.0f, 160.0f, items, "slider_thumb"});
    objects.push_back({"skip_button", 820.0f, 40.0f, 120.0f, 40.0f, items, "skip_button"});
    objects.push_back(HallDoorObject(nChapter));
    return objects;
}

// The bank of a chapter's feedback sounds, of each location and the scene, with the safe's in location1's. The hint
// button's charge and use, and the guide it opens, sound from the chapter's bank too.
const char* const kFeedbackSounds[] = {"cursor_over_book", "miss_click",         "ho_wrong_click", "quest_fail",
                                       "wrong_combine",    "coin_put",           "cabinet_mirror", "hidden_hint",
                                       "hidden_hint_charge", "book_open",        "trophy_buy"};
const std::pair<const char*, const char*> kSafeSounds[] = {
    {"chapter2/location_library/library_safe_rotate", "safe_rotate"},
    {"chapter2/location_library/library_safe_lever_turn", "safe_lever"},
    {"chapter2/location_library/library_safe_lever_turn_final", "safe_open"}};

void WriteChapterSounds(const std::string& data, int32_t nChapter)
{
    float fTone = 330.0f;
    for (const char* pId : kFeedbackSounds) {
        Content::WriteContentFile(data, "ogg/" + ChapterFolder(nChapter) + "/" + pId + ".wav", Click(fTone));
        fTone *= 1.12f;
    }
    for (const auto& [pId, pFile] : kSafeSounds) {
        Content::WriteContentFile(data, "ogg/" + ChapterFolder(nChapter) + "/" + pFile + ".wav", Click(fTone));
        fTone *= 0.8f;
    }
}

void WriteRoadChapter(const std::string& dataFolder, int32_t nChapter)
{
    const CSampleFont font("chapter_label", 14.0f);
    Content::SChapterData chapter;
    chapter.folder = "";
    chapter.nChapter = nChapter;
    chapter.bStartupFiles = false;
    chapter.bRoadDialogs = true;
    chapter.locations = {"location0", "location1", "location2"};
    chapter.hiddenObjectScenes = {"ho1"};
    for (const char* pLocation : {"location0", "location1", "location2", "ho1"})
        chapter.locationObjects[pLocation] = LocationObjects(nChapter, pLocation);
    AddQuestRooms(chapter, nChapter);
    chapter.itemSprites = ItemSprites(font);
    AddSmallScreenItems(chapter);
    // The device "4"'s hidden-object panel is high enough for the twelve words' three rows, centred on it, to stand
    // on the screen above the HUD's row at its foot.
    chapter.smallHoFrames["4"] = Content::Plate(840, 190, Rgba(52, 40, 30));
    AddSmallScreenRows(chapter);
    AddWallClock(chapter, nChapter);
    // The coin plate at the top centre: its lower part, where the count stands, shows while it is drawn up (the
    // setting "coin_board_down_shift"), and the count stays on it when it comes down under the pointer.
    chapter.coinBoard = {Content::Plate(200, 60, Rgba(52, 40, 30))};
    // Its glint: a soft slanted streak that runs over the plate from left to right.
    for (int32_t i = 0; i < 8; ++i) {
        SImage glint(200, 60, 0);
        const float x = 10.0f + 25.0f * static_cast<float>(i);
        FillPolygon(glint, {{x, 3.0f}, {x + 14.0f, 3.0f}, {x - 6.0f, 57.0f}, {x - 20.0f, 57.0f}}, Rgba(255, 240, 200, 70));
        chapter.coinGlint.push_back(glint);
    }
    chapter.coinCounter = {"coins", 462.0f, kCoinCountTop, 100.0f, 24.0f, "", ""};
    AddKeeper(chapter, nChapter);
    chapter.locationLayers["location1"].push_back(
        {"stroke", {{"door", 116.0f, 196.0f, 128.0f, 248.0f, "spr/" + ChapterFolder(nChapter) + "/items.spr",
                     "door_stroke"}}});
    chapter.locationSubScenes["location1"] = {{"lever_action", 1.0}, {"coin_taken", 0.5}};
    // Every location and hidden-object scene runs its scene "main" from the moment it is first shown.
    for (const auto* pNames : {&chapter.locations, &chapter.hiddenObjectScenes})
        for (const std::string& location : *pNames)
            chapter.locationSubScenes[location].insert(chapter.locationSubScenes[location].begin(), {"main", 1.0});
    // The strategy guide's chapter: a page with two screenshots beside its text and a page of text alone, longer
    // than the window of a small screen shows at once. The guide is the game's one file, and both chapters of the
    // road are played alike: it is headed by the first's title.
    const std::string title = ChapterTitle(RoadChapters().front());
    const std::string code = std::to_string(kSafeCode);
    chapter.guideChapters =
        "<chapter><h2 short=\"" + title + "\">" + title + "</h2>" +
        "<page><img position=\"0\" src=\"shot01.jpg\"/><img position=\"1\" src=\"shot02.jpg\"/>"
        "<ul><li>Pick up the key lying by the door.</li><li>Open the door with the key.</li>"
        "<li>Turn the safe's roll until its pointer shows " +
        code + ", the code on the note.</li></ul></page>" +
        "<page><ul><li>Find the feather, the cup and the bell, then play the piano's tune.</li>"
        "<li>In the hall, pick up the rope and the hook and put them together: they make a grapnel.</li>"
        "<li>Pick up both halves of the map: once both are in the panel they make the map.</li>"
        "<li>The coins on the floors pay for the trophy room's vase.</li></ul></page></chapter>";
    // The tutorial of a new player: a welcome that waits for a click, then a pointer to the HUD's combine button.
    // Under touch input (whose devices read the tutorial under their names first) the pointer goes to the pause
    // menu, which holds the strategy guide.
    const auto tutorial = [](const char* pPointerText) {
        return std::string("<part id=\"1\"><step text_id=\"TUTORIAL_WELCOME\" click_to_continue=\"1\"/>"
                           "<step text_id=\"") +
               pPointerText + "\" delay_before_show=\"0.5\" click_to_continue=\"1\"/></part>";
    };
    chapter.tutorialParts = tutorial("TUTORIAL_GUIDE");
    for (const char* pDevice : {"3g", "4", "ipad", "ipad3"})
        chapter.tutorialPartsVariants[pDevice] = tutorial("TUTORIAL_GUIDE_TOUCH");
    chapter.chapterLogic = [nChapter](CLogicDocument& document) {
        ChapterLogic(document, nChapter);
        InventoryItemsLogic(document, nChapter);
        QuestRoomsLogic(document, nChapter);
        KeeperLogic(document, nChapter);
        WallClockLogic(document, nChapter);
    };
    chapter.hiddenObjectLogicOf = [nChapter](CLogicDocument& document, int32_t nIndex) {
        if (nIndex == 1)
            HiddenObjectLogic(document, nChapter, kHiddenItems);
    };
    for (const std::string& device : SmallScreenDevices())
        chapter.gamePlaceVariants[device] = [device](std::vector<Content::SPlaceLayer>& layers) {
            LayOutSmallScreenGamePlace(device, layers);
        };
    Content::WriteChapterData(dataFolder, chapter);
    // The small touch screens' scene: its backdrop as the desktop's, its twelve items of its own.
    std::vector<SPlaceObject> sceneBackdrop = LocationObjects(nChapter, "ho1");
    sceneBackdrop.erase(std::remove_if(sceneBackdrop.begin(), sceneBackdrop.end(),
                                       [](const SPlaceObject& object) {
                                           return std::any_of(kHiddenItems.begin(), kHiddenItems.end(),
                                                              [&](const SHiddenItem& item) {
                                                                  return object.name == item.pName;
                                                              });
                                       }),
                        sceneBackdrop.end());
    WriteSmallScreenScenes(dataFolder, nChapter, "ho1", sceneBackdrop, [nChapter](CLogicDocument& document) {
        HiddenObjectLogic(document, nChapter, SmallScreenHiddenItems());
    });

    std::vector<Content::SSprite> backdrops;
    for (const char* pLocation : {"location0", "location1", "location2", "ho1"})
        backdrops.push_back({pLocation, {Backdrop(font, pLocation, nChapter)}});
    Content::WriteContentFile(dataFolder, "spr/" + ChapterFolder(nChapter) + "/scenes.spr",
                              Content::SpriteFileBytes(backdrops, 1024));
    // The chapter's piano in the shared frame.
    WritePianoGame(dataFolder, ChapterPlace(nChapter, "minigame_piano"));
    Content::WriteContentFile(dataFolder, ChapterPlace(nChapter, "minigame_menu"), MiniGameFramePlace());
    WriteChapterSounds(dataFolder, nChapter);
    WriteQuestRooms(dataFolder, nChapter);
    WriteKeeperSounds(dataFolder, nChapter);
}

}  // namespace

const std::vector<int32_t>& RoadChapters()
{
    static const std::vector<int32_t> chapters = {1, 4};
    return chapters;
}

std::string ChapterSoundParts()
{
    std::string xml;
    for (int32_t nChapter : RoadChapters()) {
        const std::string chapter = ChapterFolder(nChapter);
        xml += "<part name=\"" + chapter + "\">\n";
        for (const char* pId : kFeedbackSounds)
            xml += std::string("  <sample id=\"") + pId + "\" file=\"" + chapter + "/" + pId + ".wav\"/>\n";
        xml += QuestRoomsChapterSamples(nChapter);
        xml += KeeperChapterSamples(nChapter);
        xml += "</part>\n<part name=\"" + chapter + "_location0\"/>\n<part name=\"" + chapter + "_location1\">\n";
        for (const auto& [pId, pFile] : kSafeSounds)
            xml += std::string("  <sample id=\"") + pId + "\" file=\"" + chapter + "/" + pFile + ".wav\"/>\n";
        xml += "</part>\n<part name=\"" + chapter + "_location2\"/>\n<part name=\"" + chapter + "_ho1\"/>\n";
        xml += QuestRoomsSoundParts(nChapter);
    }
    return xml;
}

const std::vector<std::pair<std::string, std::string>>& ChapterRoadStrings()
{
    static const std::vector<std::pair<std::string, std::string>> strings = [] {
        std::vector<std::pair<std::string, std::string>> all = {
            {"TUTORIAL_WELCOME", "Welcome! Click anywhere to go on."},
            {"TUTORIAL_GUIDE",
             "Two things that belong together? The button at the bottom opens the panel that combines them."},
            {"TUTORIAL_GUIDE_TOUCH", "Stuck? The Menu button holds the strategy guide."}};
        for (size_t i = 0; i < RoadChapters().size(); ++i) {
            const std::string prefix = "CHAPTER" + std::to_string(RoadChapters()[i]);
            // Chapter 1's map names come with the game part's own texts.
            all.emplace_back(prefix + "_MAP_TITLE", ChapterTitle(RoadChapters()[i]));
            if (RoadChapters()[i] != 1)
                for (int32_t n = 1; n <= 3; ++n)
                    all.emplace_back(prefix + "_MAP_LOCATION" + std::to_string(n), "Room " + std::to_string(n));
        }
        // The scene's third word; the game part's texts hold the other two.
        all.emplace_back("HO_BELL", "Bell");
        // The names of the panel's items (the key and the hall's), their captions.
        for (const auto& [pId, pText] : {std::pair{"ITEM_KEY", "Key"}, std::pair{"ITEM_ROPE", "Rope"},
                                         std::pair{"ITEM_HOOK", "Hook"}, std::pair{"ITEM_GRAPNEL", "Grapnel"},
                                         std::pair{"ITEM_MAP", "Map"}, std::pair{"ITEM_MAP_HALF", "Half a map"}})
            all.emplace_back(pId, pText);
        // The question after a chapter's end, with the game's title in it.
        all.emplace_back("REVIEW_POST_TEXT", "Did you enjoy %s? Tell others what you think of it.");
        all.emplace_back("REVIEW_POST_NEXT_TIME", "Next time");
        all.emplace_back("REVIEW_POST_YES", "Yes");
        all.insert(all.end(), QuestRoomsStrings().begin(), QuestRoomsStrings().end());
        // What the Hint button of each mini-game tells.
        for (const auto& hint : HallHintStrings())
            all.push_back(hint);
        all.insert(all.end(), KeeperStrings().begin(), KeeperStrings().end());
        all.insert(all.end(), SmallScreenSceneStrings().begin(), SmallScreenSceneStrings().end());
        return all;
    }();
    return strings;
}

std::string ChapterRoadSettings()
{
    // The piano's tune of three notes, under each chapter's piano place.
    std::string xml;
    for (int32_t nChapter : RoadChapters()) {
        const std::string key = "place_" + ChapterFolder(nChapter) + "_minigame_piano_place_sequence_note";
        xml += "\n  " + key + "_num=\"3\"\n  " + key + "0=\"2\"\n  " + key + "1=\"0\"\n  " + key + "2=\"1\"";
    }
    return xml;
}

void WriteChapter(const std::string& dataFolder)
{
    for (int32_t nChapter : RoadChapters())
        WriteRoadChapter(dataFolder, nChapter);
}

}  // namespace SampleGame
