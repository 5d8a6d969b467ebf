#pragma once
// The keeper of a road chapter: a person standing in location1 who speaks when clicked. The click shows the person
// (the scene darkens behind the speaker) and opens the message "KEEPER_HELLO" in a character dialog with the keeper's
// face as its avatar; the keeper's picture fades in bright over the darkened scene. A click closes the message, the
// keeper is hidden as a person again and the scene lightens.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Content {
struct SChapterData;
}
namespace LogicSDK {
class CLogicDocument;
}

namespace SampleGame {

// The keeper joins location1's objects, his face an avatar layer of location1's place (one the location does not
// draw), both pictures the chapter's items.
void AddKeeper(Content::SChapterData& chapter, int32_t nChapter);
// The keeper's blocks: the person, the click that makes him speak, and his message.
void KeeperLogic(LogicSDK::CLogicDocument& document, int32_t nChapter);
// The message's voice: its sample in the chapter's part of "xml/sound.xml", and its sound file.
std::string KeeperChapterSamples(int32_t nChapter);
void WriteKeeperSounds(const std::string& dataFolder, int32_t nChapter);
// The keeper's words.
const std::vector<std::pair<std::string, std::string>>& KeeperStrings();

}  // namespace SampleGame
