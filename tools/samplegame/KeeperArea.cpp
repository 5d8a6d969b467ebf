// The keeper of a road chapter, a person in location1 who speaks when clicked: the click's action shows him as a
// person (the game part darkens the scene behind a shown person) and fires his message, a character dialog whose
// "PersonPlaceObject" names him (his picture fades in bright over the dark) and whose avatar is his face, drawn in a
// layer of location1's place that the location itself leaves out. The message's way on hides him as a person again.

#include "tools/samplegame/KeeperArea.h"

#include "tools/samplegame/Pictures.h"
#include "tools/samplegame/SampleGame.h"

#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlacePropertyValue.h"
#include "tools/content/ChapterContent.h"

namespace SampleGame {

namespace {

using Content::AddBlock;
using Content::ChapterFolder;
using Content::SImage;
using Content::Wire;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicDocument;

constexpr uint32_t kKeeperHide = 0x04;
constexpr uint32_t kKeeperShow = 0x08;
// The layer of location1's place that holds the keeper's face; its '@' keeps the location from drawing it.
constexpr const char* kAvatarLayer = "avatar@keeper";
constexpr const char* kKeeperWords = "KEEPER_HELLO";

std::string KeeperItems(int32_t nChapter) { return "spr/" + ChapterFolder(nChapter) + "/items.spr"; }

PlaceSDK::CPlaceObjectPath KeeperPath(int32_t nChapter, const char* pLayer, const char* pName)
{
    PlaceSDK::CPlaceObjectPath path;
    path.m_sFile = ("place/" + ChapterFolder(nChapter) + "/location1.place").c_str();
    path.m_sLayer = pLayer;
    path.m_names.emplace_back(pName);
    return path;
}

// The keeper: a grey-bearded figure in a blue coat holding a lantern.
SImage KeeperPicture()
{
    SImage image(100, 200, 0);
    FillPolygon(image, {{22.0f, 196.0f}, {34.0f, 78.0f}, {66.0f, 78.0f}, {78.0f, 196.0f}}, Rgba(44, 70, 120));
    FillRect(image, 30, 96, 40, 8, Rgba(110, 80, 50));
    FillCircle(image, 50.0f, 52.0f, 26.0f, Rgba(232, 196, 160));
    FillPolygon(image, {{28.0f, 58.0f}, {72.0f, 58.0f}, {50.0f, 96.0f}}, Rgba(200, 200, 206));
    FillCircle(image, 41.0f, 46.0f, 3.0f, Rgba(30, 30, 40));
    FillCircle(image, 59.0f, 46.0f, 3.0f, Rgba(30, 30, 40));
    FillRect(image, 80, 110, 4, 24, Rgba(60, 60, 60));
    FillCircle(image, 82.0f, 142.0f, 10.0f, Rgba(255, 214, 120));
    return image;
}

// His face in the dialog's frame.
SImage KeeperFace()
{
    SImage image(96, 96, Rgba(40, 52, 80));
    FillCircle(image, 48.0f, 42.0f, 30.0f, Rgba(232, 196, 160));
    FillPolygon(image, {{22.0f, 50.0f}, {74.0f, 50.0f}, {48.0f, 94.0f}}, Rgba(200, 200, 206));
    FillCircle(image, 37.0f, 36.0f, 4.0f, Rgba(30, 30, 40));
    FillCircle(image, 59.0f, 36.0f, 4.0f, Rgba(30, 30, 40));
    return image;
}

}  // namespace

void AddKeeper(Content::SChapterData& chapter, int32_t nChapter)
{
    // Clear of the road's clicks: between the lamp and the safe, above the key.
    chapter.locationObjects["location1"].push_back(
        {"keeper", 330.0f, 110.0f, 100.0f, 200.0f, KeeperItems(nChapter), "keeper"});
    chapter.locationLayers["location1"].push_back(
        {kAvatarLayer, {{"keeper_face", 0.0f, 0.0f, 96.0f, 96.0f, KeeperItems(nChapter), "keeper_face"}}});
    chapter.itemSprites.push_back({"keeper", {KeeperPicture()}});
    chapter.itemSprites.push_back({"keeper_face", {KeeperFace()}});
}

void KeeperLogic(CLogicDocument& document, int32_t nChapter)
{
    CLogicBlock* pKeeper = AddBlock(document, document.CreateObjectBlock(), "keeper");
    LogicSDK::SetTypedProperty(pKeeper->m_properties, "PlaceObject", PlaceSDK::PROPERTY_PLACE_OBJECT,
                               KeeperPath(nChapter, "bg", "keeper"));
    Content::SetIntProperty(*pKeeper, "InitFlags", 3);
    LogicSDK::SetTypedProperty(pKeeper->m_properties, "Person", PlaceSDK::PROPERTY_BOOL, true);

    // A click on the keeper runs "talk_keeper": he shows as a person, and his message opens. The action joins his
    // list 0, not his list 1 where the hint search looks: a talk that can always be had again is no step of the
    // story, and a hint would point at him for ever.
    CLogicBlock* pTalk = AddBlock(document, document.CreateActionBlock(), "talk_keeper");
    Wire(document, pTalk, 1, pKeeper, 0, kKeeperShow);
    CLogicBlock* pMessage = AddBlock(document, document.CreateMessageBlock(), "keeper_hello");
    LogicSDK::SetTypedProperty(pMessage->m_properties, "MessageTextID", PlaceSDK::PROPERTY_STRING,
                               Engine::CString(kKeeperWords));
    LogicSDK::SetTypedProperty(pMessage->m_properties, "MessageBox", PlaceSDK::PROPERTY_BOOL, true);
    LogicSDK::SetTypedProperty(pMessage->m_properties, "PersonPlaceObject", PlaceSDK::PROPERTY_PLACE_OBJECT,
                               KeeperPath(nChapter, "bg", "keeper"));
    LogicSDK::SetTypedProperty(pMessage->m_properties, "PlaceObject", PlaceSDK::PROPERTY_PLACE_OBJECT,
                               KeeperPath(nChapter, kAvatarLayer, "keeper_face"));
    Wire(document, pTalk, 2, pMessage, 0);
    // Once the message is closed he is no shown person any more.
    Wire(document, pMessage, 1, pKeeper, 0, kKeeperHide);
}

std::string KeeperChapterSamples(int32_t nChapter)
{
    return std::string("  <sample id=\"") + kKeeperWords + "\" file=\"" + ChapterFolder(nChapter) +
           "/keeper_hello.wav\"/>\n";
}

void WriteKeeperSounds(const std::string& dataFolder, int32_t nChapter)
{
    Content::WriteContentFile(dataFolder, "ogg/" + ChapterFolder(nChapter) + "/keeper_hello.wav", Click(196.0f));
}

const std::vector<std::pair<std::string, std::string>>& KeeperStrings()
{
    static const std::vector<std::pair<std::string, std::string>> strings = {
        {kKeeperWords, "Evening, traveller. The lamp wakes when the key is home."}};
    return strings;
}

}  // namespace SampleGame
