#pragma once
// Aids for the people who build the chapters: the three checks of the level data that log what they find (objects
// in the screen's invisible strips, flipped pickup pictures, sprite frame counts) and the dump of the chapter's
// logic documents. It works on the game part it belongs to.

namespace Engine {
class CString;
}
namespace LogicSDK {
class CLogicDocument;
}

class CPartGame;

class CPartDebugChecks {
public:
    explicit CPartDebugChecks(CPartGame& game) : m_game(game) {}
    CPartDebugChecks(const CPartDebugChecks&) = delete;
    CPartDebugChecks& operator=(const CPartDebugChecks&) = delete;

    void CheckInvisibleZones();
    void CheckObjectPlacement();
    void CheckSpriteFrames();
    // Every logic document of the chapter into "logic_check/" (nothing without the folder).
    void DumpLogic();
    static void SaveLogicDocument(LogicSDK::CLogicDocument& document, const Engine::CString& fileName);

private:
    CPartGame& m_game;
};
