#pragma once
// The quest rooms of a road chapter: a workshop behind a sign in location1, with a turning dial, a lever and a
// painting to colour in, and five rooms off it, each holding one puzzle: the clock room (two hands to set), the vault
// (a code lock of three wheels with a valve), the crypt (the skull lock), the tower (a telescope whose lens is wiped
// clean first) and the study (a chalk board to wipe). Every room's puzzle opens the first time the room is entered.
// The workshop's tool cabinet opens as a window over it, with a crank on its shelf; the crank used on the workshop's
// lift rides it down, a cutscene with its rumble that leads into location1.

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

// The rooms in the order they are listed after the chapter's own locations: the workshop, the five puzzle rooms, the
// cabinet (a window) and the lift (a cutscene).
const std::vector<std::string>& QuestRooms();
// The rooms join the chapter's locations, the workshop's sign joins location1's objects.
void AddQuestRooms(Content::SChapterData& chapter, int32_t nChapter);
// The rooms' blocks: the ways in and out, the widgets and the puzzles with what each needs.
void QuestRoomsLogic(LogicSDK::CLogicDocument& document, int32_t nChapter);
// The rooms' places (over those the chapter's writer made), their sprite file "spr/chapter%i/rooms.spr", the crypt's
// particle file and the rooms' sounds.
void WriteQuestRooms(const std::string& dataFolder, int32_t nChapter);
// The rooms' samples in the chapter's part, and a part of "xml/sound.xml" for each room.
std::string QuestRoomsChapterSamples(int32_t nChapter);
std::string QuestRoomsSoundParts(int32_t nChapter);
// The texts the rooms show. (The telescope's settings are the chapter's own.)
const std::vector<std::pair<std::string, std::string>>& QuestRoomsStrings();

}  // namespace SampleGame
