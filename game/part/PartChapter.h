#pragma once
// The chapter's objects as the game part keeps them: the logic documents (the chapter's and the hidden-object
// scenes') with their file names, the locations in load order with the one shown now, the interactive objects (in
// play order, in creation order, by place object, the classic hidden ones, the place objects two blocks share) and
// the scenes the locations played.

#include "engine/core/String.h"
#include "sdk/logic/LogicDocument.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CQuestObject;
class CQuestLocationController;
namespace PlaceSDK {
class CPlaceFile;
class CPlaceObject;
}  // namespace PlaceSDK
namespace LogicSDK {
class CLogicBlock;
}

// One scene a location played for an action block, as the chapter's state keeps it.
struct SPlayedScene {
    // The place file's name, a colon, the scene's name.
    Engine::CString key;
    bool bFlag = false;
    // Empty when the whole scene was played.
    Engine::CString interval;
};

class CPartChapter {
public:
    // --- Logic documents ---
    // "logic/chapter%i.logic", as the load reads it.
    LogicSDK::CLogicDocument& GetChapterLogic() { return m_ChapterLogic; }
    const LogicSDK::CLogicDocument& GetChapterLogic() const { return m_ChapterLogic; }
    // The chapter's logic document the game runs (the chapter logic once loaded); null before.
    LogicSDK::CLogicDocument* GetChapterDocument() const { return m_pChapterDocument; }
    // The document runs as the chapter's logic and is known under the logic file name.
    void SetChapterDocument(LogicSDK::CLogicDocument& document, const Engine::CString& fileName);
    // A hidden-object scene's logic document, known under its logic file name.
    void AddHOLogic(std::unique_ptr<LogicSDK::CLogicDocument> pDocument, const Engine::CString& fileName);
    const std::vector<std::unique_ptr<LogicSDK::CLogicDocument>>& GetHOLogic() const { return m_vHOLogic; }
    const std::vector<Engine::CString>& GetHOLogicFiles() const { return m_vHOLogicFiles; }
    void ClearHOLogic() { m_vHOLogic.clear(); }
    // Position of the name among the hidden-object logic files, -1 when absent.
    int32_t IndexOfHOLogicFile(const Engine::CString& name) const;
    // The logic file name the document is known under; empty when it is none of the chapter's.
    Engine::CString FindLogicFileName(const LogicSDK::CLogicDocument* pDocument) const;

    // --- Locations ---
    // In load order: the ordinary locations first, the hidden-object scenes after them.
    const std::vector<CQuestLocationController*>& GetLocations() const { return m_locations; }
    void AddLocation(CQuestLocationController* pLocation) { m_locations.push_back(pLocation); }
    // How many of the locations are ordinary ones.
    int32_t GetOrdinaryLocationCount() const { return m_nLocationCount; }
    void SetOrdinaryLocationCount(int32_t nCount) { m_nLocationCount = nCount; }
    // The location shown now; null while none is chosen (the load chooses none).
    CQuestLocationController* GetCurrentLocation() const { return m_pCurrentLocation; }
    void SetCurrentLocation(CQuestLocationController* pLocation) { m_pCurrentLocation = pLocation; }
    // The location whose place is the place, null when none.
    CQuestLocationController* FindLocationByPlace(const PlaceSDK::CPlaceFile* pPlace) const;
    // The location of the place file's name: with locations from XML the one whose place has that path, otherwise
    // the one the digits before ".place" number (counted from the first hidden-object scene unless the path names a
    // "location"); null when none.
    CQuestLocationController* FindLocationByPlaceFileName(const Engine::CString& name, bool bLocationsFromXml) const;
    // The first location of the block, null when none.
    CQuestLocationController* FindLocationByBlock(const LogicSDK::CLogicBlock* pBlock) const;
    // Position in the location list, -1 when absent.
    int32_t GetLocationIndex(const CQuestLocationController* pLocation) const;

    // --- Interactive objects ---
    // In play order once sorted, in creation order before.
    const std::vector<CQuestObject*>& GetQuestObjects() const { return m_questObjects; }
    void AddQuestObject(CQuestObject* pObject) { m_questObjects.push_back(pObject); }
    // The object answers for its place object; when another already does, the block is kept as a duplicate of that
    // object's block.
    void RegisterPlaceObject(const PlaceSDK::CPlaceObject* pPlaceObject, CQuestObject* pObject,
                             LogicSDK::CLogicBlock* pBlock);
    // The object of a place object, null when none.
    CQuestObject* FindQuestObjectByPlaceObject(const PlaceSDK::CPlaceObject* pPlaceObject) const;
    // Place objects used by two object blocks: (later block, earlier block).
    const std::vector<std::pair<LogicSDK::CLogicBlock*, LogicSDK::CLogicBlock*>>& GetDuplicatePlaceObjects() const
    {
        return m_duplicatePlaceObjects;
    }
    // The objects as created are the order the chapter's state is saved in.
    void KeepCreationOrder() { m_vQuestObjectsInBlockOrder = m_questObjects; }
    const std::vector<CQuestObject*>& GetQuestObjectsInBlockOrder() const { return m_vQuestObjectsInBlockOrder; }
    void AddClassicHiddenObject(CQuestObject* pObject) { m_vClassicHiddenObjects.push_back(pObject); }
    const std::vector<CQuestObject*>& GetClassicHiddenObjects() const { return m_vClassicHiddenObjects; }
    // Stable: by the index of the object's location in the chapter's locations, then by its order key.
    void SortQuestObjects();
    // The locations, the current location and the objects are gone (their controllers were destroyed).
    void ClearLocationsAndObjects();

    // --- Played scenes ---
    // Two plays of one scene and interval with different flags cancel out; anything else is appended.
    void RecordPlayedScene(const Engine::CString& key, bool bFlag, const Engine::CString& interval);
    // Restored scenes follow the ones already recorded.
    void AppendPlayedScenes(const std::vector<SPlayedScene>& scenes);
    const std::vector<SPlayedScene>& GetPlayedScenes() const { return m_playedScenes; }

private:
    LogicSDK::CLogicDocument m_ChapterLogic;
    // One document per hidden-object logic file, with the file names.
    std::vector<std::unique_ptr<LogicSDK::CLogicDocument>> m_vHOLogic;
    std::vector<Engine::CString> m_vHOLogicFiles;
    LogicSDK::CLogicDocument* m_pChapterDocument = nullptr;
    // The chapter's document and the hidden-object scenes' documents with their logic file names.
    std::vector<std::pair<const LogicSDK::CLogicDocument*, Engine::CString>> m_logicFiles;
    // The ordinary locations at the front of m_locations.
    int32_t m_nLocationCount = 0;
    CQuestLocationController* m_pCurrentLocation = nullptr;
    std::vector<CQuestLocationController*> m_locations;
    std::vector<CQuestObject*> m_questObjects;
    std::map<const PlaceSDK::CPlaceObject*, CQuestObject*> m_questObjectsByPlaceObject;
    // The classic hidden objects and the objects in creation order.
    std::vector<CQuestObject*> m_vClassicHiddenObjects;
    std::vector<CQuestObject*> m_vQuestObjectsInBlockOrder;
    std::vector<std::pair<LogicSDK::CLogicBlock*, LogicSDK::CLogicBlock*>> m_duplicatePlaceObjects;
    std::vector<SPlayedScene> m_playedScenes;
};
