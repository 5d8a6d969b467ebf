// The seams the quest and logic layers reach the game part through: its logic, object and location hosts and its
// object factory, each the game part's own unless a test set another.

#include "game/part/PartGame.h"

IQuestLogicHost& QuestLogicHostOf(CPartGame& part) { return part.GetLogicHost(); }

IQuestObjectHost& QuestObjectHostOf(CPartGame& part) { return part.GetObjectHost(); }

IQuestLocationHost& QuestLocationHostOf(CPartGame& part) { return part.GetLocationHost(); }

IQuestObjectFactory& QuestObjectFactoryOf(CPartGame& part) { return part.GetObjectFactory(); }
