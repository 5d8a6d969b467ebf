#pragma once
// Reading the chapter's files and building its objects: the loading place, the logic documents, the location list,
// the shared sprite files, places, effect files and fonts, the dialogs, the sample banks and the music; then the
// chapter's controllers and interactive objects from its logic, their links and the init run. It works on the game
// part it belongs to.

#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "game/part/QuestObjectFactory.h"

#include <cstdint>
#include <vector>

namespace Engine::Controls {
class CBaseControl;
}
namespace Engine::Graphics {
class CFont;
class CSprFile;
}  // namespace Engine::Graphics
namespace Engine::Sound {
class CSampleBankFile;
}
namespace LogicSDK {
class CLogicBlock;
class CLogicConnector;
class CLogicDocument;
}  // namespace LogicSDK
namespace PlaceSDK {
class CPlaceFile;
class CPlaceObject;
}  // namespace PlaceSDK

class CPartGame;
class CQuestLocationController;
class CQuestObject;

class CPartLoader final : public IQuestObjectFactory {
public:
    explicit CPartLoader(CPartGame& game) : m_game(game) {}
    CPartLoader(const CPartLoader&) = delete;
    CPartLoader& operator=(const CPartLoader&) = delete;

    // --- The load ---
    // Reads every file of the chapter and builds its objects; throws on a missing mandatory file or a malformed
    // chapter list, leaving what was loaded to the game part's destructor. The time it takes stays out of the game
    // clock. (The game part's LoadChapter comes here.)
    void LoadChapter();
    // Appends the "filename" of every "location" of the root's first child named section in "xml/chapter%i.xml".
    void LoadChapterLocations(std::vector<Engine::CString>& names, int32_t& nCount, const char* pSection);
    // "xml/chapter%i.xml" of the chapter: the list of its locations and hidden-object scenes.
    Engine::CString ChapterListFile() const;
    // The location controller of "place/chapter%i/<names[nIndex]>.place", appended to the locations.
    CQuestLocationController* CreateLocationFromFile(int32_t nChapter, int32_t nIndex, bool bHiddenObjectScene,
                                                     const std::vector<Engine::CString>& names);
    // On small touch devices: every sprite of a location's "bg" layer, those its groups hold among them, not named
    // for skipping gets a click rectangle 1.5 times its screen rectangle about its centre.
    void EnlargeTouchHitAreas();
    // That for one object of the layer: a sprite, or a group and what it holds.
    void EnlargeTouchHitArea(PlaceSDK::CPlaceObject& object);
    // The click rectangle an object got for touch input; null when it keeps its own.
    const Engine::Geometry::CRect* FindTouchHitArea(const PlaceSDK::CPlaceObject* pObject) const;
    // The application's bank of the name, its samples made once.
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> FetchSampleBank(const Engine::CString& name);

    // --- The chapter's logic ---
    // The interactive object of an object block, made in the arena, configured from the block and registered under
    // its block and its place object; null for a "PortalLocation" block. Objects of a hidden-object logic start
    // inactive. (The logic's controller creation comes here through the game part's GetObjectFactory().)
    CQuestObject* CreateQuestObject(LogicSDK::CLogicBlock* pBlock, bool bChapterLogic = true) override;
    // The object of the class the block's "Class" names, in the arena; null without "Class".
    CQuestObject* CreateQuestObjectByClass(LogicSDK::CLogicBlock* pBlock);
    // What the object's block says of it (the flags, the cursor, the name, the person layer, the pickup picture and
    // the outlines of its place object) and the game settings' fade times, read into the object; throws for an
    // object without a block.
    void ReadObjectSettings(CQuestObject& object);
    // A coin's counter (control 1003 of the menu-button dialog) shows the first object of the common place's layer
    // "CrystalsIcons" at that object's size, in the dialog font. Throws when the layer is missing or empty.
    void ShowCoinIcon(const LogicSDK::CLogicBlock* pBlock);
    // The counter takes the icon's size: its size times its scale.
    static void UpdateCoinIconSize(Engine::Controls::CBaseControl& counter, const PlaceSDK::CPlaceObject& icon);
    // The object's active flag and its place object's visibility from "KeepFlags" and "InitFlags".
    void ApplyObjectInitFlags(CQuestObject* pObject, LogicSDK::CLogicBlock* pBlock);
    // The location block goes to the location of its "PlaceFile" (BindLocationBlock). (The logic's
    // controller creation comes here through the game part's GetObjectFactory().)
    CQuestLocationController* CreateLocationController(LogicSDK::CLogicBlock* pBlock) override;
    // The game part's controller table.
    CQuestControllerTable& GetRegisteredControllers() override;
    CQuestLocationController* BindLocationBlock(LogicSDK::CLogicBlock* pBlock);
    // What the location's block says of it (map marker, cutscene, cross-fades, zoom point, exit on an empty click,
    // enabled at the start), read into the location; throws for a location without a block.
    void ReadLocationSettings(CQuestLocationController& location);
    // Every input connector of the block carries ACTIVATE, DEACTIVATE or MOVE_TO_LOCATION.
    void CheckLocationBlockConnectors(LogicSDK::CLogicBlock* pBlock);
    // The counter links, the pickup marks and the init run of the chapter logic.
    void LinkCounterParts(LogicSDK::CLogicDocument& document);
    void MarkPickupObjects();
    void RunInitBlocks(LogicSDK::CLogicDocument& document);
    // Each location learns the locations that open as windows over it.
    void LinkWindowLocations();
    // The chapter's controllers and objects from its logic documents, their links and the init run.
    void BuildChapterControllers();

    // Readers of block and connector properties.
    static int32_t GetObjectInitFlags(const LogicSDK::CLogicBlock* pBlock);
    static int32_t ResolveObjectInitFlags(const LogicSDK::CLogicBlock* pBlock, int32_t nCurrent);
    static int32_t GetLocationInitFlags(const LogicSDK::CLogicBlock* pBlock);
    static int32_t GetSummatorType(const LogicSDK::CLogicBlock* pBlock);
    static float GetBlockFadeTime(const LogicSDK::CLogicBlock* pBlock);
    static int32_t GetActionFlags(const LogicSDK::CLogicBlock* pBlock);
    static float GetConnectorFadeTime(const LogicSDK::CLogicConnector* pConnector);
    static bool GetTriggerDontWaitForPickup(const LogicSDK::CLogicConnector* pConnector);
    static float GetConnectorDelay(const LogicSDK::CLogicConnector* pConnector);

private:
    Engine::CRefPtr<Engine::Graphics::CSprFile> FetchSprFile(const char* pPath);
    Engine::CRefPtr<PlaceSDK::CPlaceFile> FetchPlaceFile(const char* pPath);
    // The place when the file opens, else null.
    Engine::CRefPtr<PlaceSDK::CPlaceFile> FetchOptionalPlaceFile(const Engine::CString& path);
    Engine::CRefPtr<Engine::Graphics::CFont> MakeFont(const char* pId);

    // Steps of the load.
    void LoadLoadingScreen();
    void LoadLogic();
    void LoadFiles();
    void CreateDialogs();
    void LoadSoundsAndMusic();
    void FinishLoad();

    CPartGame& m_game;
    // The chapter list's malformation line when it was read only in part (XML cut short or damaged), "" when whole: a
    // place missing from the list then fails naming the list as the cause.
    Engine::CString m_chapterListMalformation;
};
