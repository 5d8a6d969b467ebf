// The chapters of the story after the first two: the third, fourth and fifth of the chapter order ("chapter3",
// "chapter2" and "chapter5" in file names) and the bonus chapter the menu opens once the story is told ("chapter6").
// Each is one room: a thing lies on its floor, is picked up into the inventory and used on what stands in the room,
// which opens (or lights) and ends the chapter. The end of the fifth is the end of the story: the credits follow.

#include "tools/samplegame/Pictures.h"
#include "tools/samplegame/SampleFonts.h"
#include "tools/samplegame/SampleGame.h"

#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlacePropertyValue.h"
#include "tools/content/ChapterContent.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace SampleGame {

namespace {

namespace story {

using Content::AddBlock;
using Content::ChapterFolder;
using Content::FindBlock;
using Content::SImage;
using Content::SPlaceObject;
using Content::Wire;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicDocument;

constexpr uint32_t kActivate = 0x01;
constexpr uint32_t kHide = 0x04;
constexpr uint32_t kShow = 0x08;
constexpr uint32_t kPickup = 0x10;
// The used thing is spent: it leaves the inventory.
constexpr int32_t kSpendItem = 1;

// Where the things of every story room stand: the thing on the floor, what it is used on, and what shows there
// once it was used.
constexpr float kItemX = 300.0f;
constexpr float kItemY = 500.0f;
constexpr float kItemWidth = 64.0f;
constexpr float kItemHeight = 48.0f;
constexpr float kTargetX = 560.0f;
constexpr float kTargetY = 160.0f;
constexpr float kTargetWidth = 200.0f;
constexpr float kTargetHeight = 260.0f;

struct SStoryChapter {
    // The chapter's number in file names.
    int32_t nChapter;
    const char* pTitle;
    // The room's name, written on its picture and on the chapter's map.
    const char* pRoom;
    // The thing picked up (its block and its caption) and what it is used on.
    const char* pItem;
    const char* pItemCaption;
    const char* pTarget;
    // The room's colours: the sky or walls from top to bottom, and the floor.
    uint32_t top;
    uint32_t bottom;
    uint32_t floor;
    // The thing's colour, and the colours of what it is used on before and after.
    uint32_t item;
    uint32_t before;
    uint32_t after;
    // Under the open sky: the sea behind a beach instead of a room's window.
    bool bOutdoors;
};

// clang-format off
const SStoryChapter kStoryChapters[] = {
    {3, "The Keeper's Stair", "The Keeper's Stair", "oilcan", "Oil can", "hatch",
     Rgba(52, 60, 78), Rgba(30, 34, 46), Rgba(70, 62, 56), Rgba(200, 170, 60), Rgba(90, 70, 50), Rgba(20, 16, 12), false},
    {2, "The Salt Cellar", "The Salt Cellar", "crowbar", "Crowbar", "crate",
     Rgba(40, 34, 30), Rgba(22, 18, 16), Rgba(64, 56, 48), Rgba(180, 60, 50), Rgba(130, 96, 60), Rgba(60, 44, 30), false},
    {5, "The Lamp at the Top", "The Lantern Gallery", "wick", "Lamp wick", "great_lamp",
     Rgba(16, 20, 48), Rgba(20, 44, 70), Rgba(54, 50, 58), Rgba(236, 226, 200), Rgba(70, 74, 86),
     Rgba(255, 226, 130), false},
    {6, "The Ashwaker's Cove", "The Ashwaker's Cove", "ember", "Glowing ember", "shrine",
     Rgba(120, 96, 110), Rgba(40, 80, 110), Rgba(150, 136, 110), Rgba(255, 130, 40), Rgba(96, 96, 100),
     Rgba(255, 170, 90), true},
};
// clang-format on

// The locale id of the caption of a story room's thing: "ITEM_" and its name in capitals.
std::string ItemCaptionId(const char* pItem)
{
    std::string id = std::string("ITEM_") + pItem;
    for (char& c : id)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
}

std::string RoomPlace(int32_t nChapter) { return "place/" + ChapterFolder(nChapter) + "/location1.place"; }

// An object block of the room's place object of the name.
CLogicBlock* RoomObject(CLogicDocument& document, const std::string& name, int32_t nChapter, int32_t nInitFlags)
{
    CLogicBlock* pBlock = AddBlock(document, document.CreateObjectBlock(), name);
    PlaceSDK::CPlaceObjectPath path;
    path.m_sFile = RoomPlace(nChapter).c_str();
    path.m_sLayer = "bg";
    path.m_names.emplace_back(name.c_str());
    LogicSDK::SetTypedProperty(pBlock->m_properties, "PlaceObject", PlaceSDK::PROPERTY_PLACE_OBJECT, path);
    Content::SetIntProperty(*pBlock, "InitFlags", nInitFlags);
    return pBlock;
}

// The start enters the room. A click on the thing picks it up; used on what stands in the room, the thing is spent,
// what it was used on gives way to its opened (lit) picture, and the chapter ends.
void StoryLogic(CLogicDocument& document, const SStoryChapter& chapter)
{
    CLogicBlock* pRoom = FindBlock(document, "location1");
    Wire(document, AddBlock(document, document.CreateInitBlock(), "start"), 0, pRoom, 0, kActivate);

    CLogicBlock* pItem = RoomObject(document, chapter.pItem, chapter.nChapter, 3);
    LogicSDK::SetTypedProperty(pItem->m_properties, "NameID", PlaceSDK::PROPERTY_STRING,
                               Engine::CString(ItemCaptionId(chapter.pItem).c_str()));
    Wire(document, AddBlock(document, document.CreateActionBlock(), std::string("pickup_") + chapter.pItem), 2, pItem,
         2, kPickup);

    CLogicBlock* pTarget = RoomObject(document, chapter.pTarget, chapter.nChapter, 3);
    CLogicBlock* pAfter = RoomObject(document, std::string(chapter.pTarget) + "_done", chapter.nChapter, 0);
    CLogicBlock* pUse = AddBlock(document, document.CreateActionBlock(), std::string("use_") + chapter.pItem);
    Content::SetIntProperty(*pUse, "ActionFlags", kSpendItem);
    Wire(document, pItem, 0, pUse, 0);
    Wire(document, pUse, 0, pTarget, 0);
    Wire(document, pUse, 2, pTarget, 2, kHide);
    Wire(document, pUse, 2, pAfter, 2, kShow);

    CLogicBlock* pEnd = AddBlock(document, document.CreateTerminatorBlock(), "chapter_end");
    LogicSDK::SetTypedProperty(pEnd->m_properties, "ChapterEnd", PlaceSDK::PROPERTY_BOOL, true);
    Wire(document, pUse, 1, pEnd, 0);
}

// The room: its walls, a window on the sea under the moon, its floor of planks, and its name at the top left; or,
// outdoors, the sky over the sea and a beach.
SImage RoomPicture(const CSampleFont& font, const SStoryChapter& chapter)
{
    SImage image(1024, 768);
    FillGradient(image, chapter.top, chapter.bottom);
    if (chapter.bOutdoors) {
        FillCircle(image, 780.0f, 120.0f, 40.0f, Rgba(255, 220, 170, 220));
        FillWave(image, 330.0f, 10.0f, 200.0f, 0.2f, Rgba(30, 80, 120));
        FillWave(image, 440.0f, 14.0f, 260.0f, 0.7f, chapter.floor);
    } else {
        FillRect(image, 76, 86, 268, 208, Rgba(20, 16, 14));
        FillRect(image, 80, 90, 260, 130, Rgba(14, 22, 48));
        FillCircle(image, 120.0f + 20.0f * static_cast<float>(chapter.nChapter), 130.0f, 16.0f, Rgba(240, 232, 200));
        FillRect(image, 80, 220, 260, 70, Rgba(20, 60, 92));
        FillRect(image, 206, 90, 8, 200, Rgba(20, 16, 14));
        FillRect(image, 0, 440, 1024, 328, chapter.floor);
        for (int32_t x = 0; x < 1024; x += 128)
            FillRect(image, x, 440, 3, 328, Rgba(0, 0, 0, 50));
    }
    font.Draw(image, 24, 16, chapter.pRoom, kPale);
    return image;
}

// The loading screen's picture: the room's colours with the chapter's title, and the trough the bar fills.
SImage LoadingPicture(const CSampleFont& font, const SStoryChapter& chapter)
{
    SImage image(1024, 768);
    FillGradient(image, chapter.top, chapter.bottom);
    FillWave(image, 600.0f, 12.0f, 240.0f, 0.3f, Rgba(12, 40, 70, 230));
    font.DrawCentred(image, 512, 300, chapter.pTitle, kPale);
    FillRect(image, 206, 674, 612, 36, Rgba(0, 0, 0, 150));
    FillRect(image, 210, 678, 604, 28, Rgba(40, 44, 60, 255));
    return image;
}

// An inventory item's frames: the picture on the floor, in its cell, its shadow under the cell, in a list.
Content::SSprite StoryItemSprite(const std::string& name, const SImage& picture)
{
    SImage shadow = picture;
    for (size_t i = 0; i + 3 < shadow.pixels.size(); i += 4) {
        shadow.pixels[i] = shadow.pixels[i + 1] = shadow.pixels[i + 2] = 0;
        shadow.pixels[i + 3] = static_cast<uint8_t>(shadow.pixels[i + 3] / 2);
    }
    return {name, {picture, picture, shadow, picture}};
}

// The thing on the floor: a can with its spout, a bent bar, a coil of cord, or a glowing coal.
SImage ItemPicture(const SStoryChapter& chapter)
{
    SImage image(static_cast<int32_t>(kItemWidth), static_cast<int32_t>(kItemHeight), 0);
    const std::string item = chapter.pItem;
    if (item == "oilcan") {
        FillRect(image, 14, 18, 28, 26, chapter.item);
        FillPolygon(image, {{40.0f, 22.0f}, {60.0f, 6.0f}, {62.0f, 10.0f}, {42.0f, 28.0f}}, chapter.item);
        FillRect(image, 22, 10, 12, 8, Rgba(120, 100, 40));
    } else if (item == "crowbar") {
        FillPolygon(image, {{6.0f, 40.0f}, {50.0f, 8.0f}, {54.0f, 12.0f}, {10.0f, 44.0f}}, chapter.item);
        FillPolygon(image, {{50.0f, 8.0f}, {60.0f, 6.0f}, {60.0f, 12.0f}, {54.0f, 12.0f}}, chapter.item);
    } else if (item == "wick") {
        for (float r : {18.0f, 12.0f, 6.0f})
            FillCircle(image, 30.0f, 24.0f, r, chapter.item, 3.0f);
        FillRect(image, 46, 22, 16, 4, chapter.item);
    } else {
        FillCircle(image, 32.0f, 24.0f, 20.0f, Rgba(255, 160, 60, 90));
        FillCircle(image, 32.0f, 24.0f, 12.0f, chapter.item);
        FillCircle(image, 30.0f, 22.0f, 5.0f, Rgba(255, 236, 160));
    }
    return image;
}

// What the thing is used on, before and after: a plate of its colour with its name, and the opened one glowing.
SImage TargetPicture(const CSampleFont& font, const SStoryChapter& chapter, bool bAfter)
{
    const int32_t w = static_cast<int32_t>(kTargetWidth);
    const int32_t h = static_cast<int32_t>(kTargetHeight);
    SImage image = Content::Plate(w, h, bAfter ? chapter.after : chapter.before);
    if (bAfter)
        FillCircle(image, static_cast<float>(w) / 2.0f, static_cast<float>(h) / 2.0f, 70.0f, Rgba(255, 255, 255, 70));
    std::string label = chapter.pTarget;
    for (char& c : label)
        if (c == '_')
            c = ' ';
    font.DrawCentred(image, w / 2, h - 40, label, kPale);
    return image;
}

// The sounds a chapter's bank plays by id (a bank names each file once): short tones, each room a little lower than
// the one before.
const char* const kStoryChapterSounds[] = {"cursor_over_book",   "miss_click", "ho_wrong_click", "quest_fail",
                                           "wrong_combine",      "coin_put",   "cabinet_mirror", "hidden_hint",
                                           "hidden_hint_charge", "book_open",  "trophy_buy"};

void WriteStoryChapterSounds(const std::string& dataFolder, int32_t nChapter)
{
    float fTone = 300.0f - 10.0f * static_cast<float>(nChapter);
    for (const char* pId : kStoryChapterSounds) {
        Content::WriteContentFile(dataFolder, "ogg/" + ChapterFolder(nChapter) + "/" + pId + ".wav", Click(fTone));
        fTone *= 1.12f;
    }
}

void WriteStoryChapter(const std::string& dataFolder, const SStoryChapter& story, const CSampleFont& label,
                       const CSampleFont& title)
{
    const std::string chapter = ChapterFolder(story.nChapter);
    const std::string items = "spr/" + chapter + "/items.spr";
    const std::string scenes = "spr/" + chapter + "/scenes.spr";
    Content::SChapterData data;
    data.folder = "";
    data.nChapter = story.nChapter;
    data.bStartupFiles = false;
    data.bRoadDialogs = true;
    // Location 0 holds the things a chapter starts with in the inventory (none here); play starts in location1.
    data.locations = {"location0", "location1"};
    data.hiddenObjectScenes = {};
    data.hiddenObjectLogic = {};
    SPlaceObject after{std::string(story.pTarget) + "_done", kTargetX, kTargetY, kTargetWidth, kTargetHeight, items,
                       std::string(story.pTarget) + "_done"};
    after.hidden = true;
    data.locationObjects["location1"] = {
        {"backdrop", 0.0f, 0.0f, 1024.0f, 768.0f, scenes, "room"},
        // What a location's drawing and its fade zoom read of "bg".
        {"cliprect", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""},
        {"rect", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""},
        {story.pTarget, kTargetX, kTargetY, kTargetWidth, kTargetHeight, items, story.pTarget},
        after,
        {story.pItem, kItemX, kItemY, kItemWidth, kItemHeight, items, story.pItem}};
    data.locationSubScenes["location1"] = {{"main", 1.0}};
    data.itemSprites = {StoryItemSprite(story.pItem, ItemPicture(story)),
                        {story.pTarget, {TargetPicture(label, story, false)}},
                        {std::string(story.pTarget) + "_done", {TargetPicture(label, story, true)}}};
    data.chapterLogic = [&story](CLogicDocument& document) { StoryLogic(document, story); };
    Content::WriteChapterData(dataFolder, data);

    Content::WriteContentFile(dataFolder, scenes,
                              Content::SpriteFileBytes({{"room", {RoomPicture(label, story)}}}, 1024));
    // The loading screen: its own picture with the common bar over the trough.
    Content::WriteContentFile(dataFolder, "spr/" + chapter + "/loading.spr",
                              Content::SpriteFileBytes({{"loading_picture", {LoadingPicture(title, story)}}}, 1024));
    Content::WriteContentFile(
        dataFolder, "place/" + chapter + "/loading.place",
        Content::PlaceFileBytes(
            {{"bg",
              {{"workspace", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""},
               {"backdrop", 0.0f, 0.0f, 1024.0f, 768.0f, "spr/" + chapter + "/loading.spr", "loading_picture"},
               {"fill", 212.0f, 680.0f, 600.0f, 24.0f, "spr/common.spr", "loading_bar"}}}}));
    WriteStoryChapterSounds(dataFolder, story.nChapter);
}

}  // namespace story

}  // namespace

const std::vector<int32_t>& StoryChapters()
{
    static const std::vector<int32_t> chapters = [] {
        std::vector<int32_t> numbers;
        for (const story::SStoryChapter& chapter : story::kStoryChapters)
            numbers.push_back(chapter.nChapter);
        return numbers;
    }();
    return chapters;
}

void WriteStoryChapters(const std::string& dataFolder)
{
    const CSampleFont label("story_label", 18.0f);
    const CSampleFont title("story_title", 40.0f);
    for (const story::SStoryChapter& chapter : story::kStoryChapters)
        story::WriteStoryChapter(dataFolder, chapter, label, title);
}

std::string StoryChapterSoundParts()
{
    std::string xml;
    for (const story::SStoryChapter& chapter : story::kStoryChapters) {
        const std::string name = story::ChapterFolder(chapter.nChapter);
        xml += "<part name=\"" + name + "\">\n";
        for (const char* pId : story::kStoryChapterSounds)
            xml += std::string("  <sample id=\"") + pId + "\" file=\"" + name + "/" + pId + ".wav\"/>\n";
        xml += "</part>\n<part name=\"" + name + "_location0\"/>\n<part name=\"" + name + "_location1\"/>\n";
    }
    return xml;
}

const std::vector<std::pair<std::string, std::string>>& StoryChapterStrings()
{
    static const std::vector<std::pair<std::string, std::string>> strings = [] {
        std::vector<std::pair<std::string, std::string>> all;
        for (const story::SStoryChapter& chapter : story::kStoryChapters) {
            const std::string prefix = "CHAPTER" + std::to_string(chapter.nChapter);
            all.emplace_back(prefix + "_MAP_TITLE", chapter.pTitle);
            all.emplace_back(prefix + "_MAP_LOCATION1", chapter.pRoom);
            all.emplace_back(story::ItemCaptionId(chapter.pItem), chapter.pItemCaption);
        }
        return all;
    }();
    return strings;
}

SStoryRoom StoryRoom()
{
    SStoryRoom room;
    room.itemX = static_cast<int32_t>(story::kItemX + story::kItemWidth / 2.0f);
    room.itemY = static_cast<int32_t>(story::kItemY + story::kItemHeight / 2.0f);
    room.targetX = static_cast<int32_t>(story::kTargetX + story::kTargetWidth / 2.0f);
    room.targetY = static_cast<int32_t>(story::kTargetY + story::kTargetHeight / 2.0f);
    return room;
}

std::string StoryItem(int32_t nChapter)
{
    for (const story::SStoryChapter& chapter : story::kStoryChapters)
        if (chapter.nChapter == nChapter)
            return chapter.pItem;
    return "";
}

}  // namespace SampleGame
