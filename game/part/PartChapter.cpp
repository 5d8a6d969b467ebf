/*
 * Keeps a chapter's lookup tables and answers searches over them. Loading fills the lists of
 * documents, locations and quest objects; later searches go by document, place, file name, block
 * or place object and give null, -1 or an empty name when nothing matches. Locations and quest
 * objects are held as plain pointers, so clearing the lists destroys none of them. Sorting the
 * objects and finding a location by its number both rest on the order of the location list, which
 * therefore has to be filled first.
 */
#include "game/part/PartChapter.h"

#include "game/quest/QuestLocationController.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

void CPartChapter::SetChapterDocument(LogicSDK::CLogicDocument& document, const Engine::CString& fileName)
{
    m_pChapterDocument = &document;
    m_logicFiles.emplace_back(&document, fileName);
}

void CPartChapter::AddHOLogic(std::unique_ptr<LogicSDK::CLogicDocument> pDocument, const Engine::CString& fileName)
{
    // The raw pointer is taken before the move on the next line empties pDocument.
    m_logicFiles.emplace_back(pDocument.get(), fileName);
    m_vHOLogic.push_back(std::move(pDocument));
    m_vHOLogicFiles.push_back(fileName);
}

int32_t CPartChapter::IndexOfHOLogicFile(const Engine::CString& name) const
{
    for (size_t i = 0; i < m_vHOLogicFiles.size(); ++i) {
        if (m_vHOLogicFiles[i].Equals(name))
            return static_cast<int32_t>(i);
    }
    return -1;
}

Engine::CString CPartChapter::FindLogicFileName(const LogicSDK::CLogicDocument* pDocument) const
{
    Engine::CString logicFile;
    // The loop does not stop at a match, so a document listed twice yields the name added last.
    for (const auto& entry : m_logicFiles) {
        if (entry.first == pDocument)
            logicFile = entry.second;
    }
    return logicFile;
}

CQuestLocationController* CPartChapter::FindLocationByPlace(const PlaceSDK::CPlaceFile* pPlace) const
{
    // Without this test a null place would match the first location that has no place.
    if (pPlace == nullptr)
        return nullptr;
    for (CQuestLocationController* pLocation : m_locations) {
        if (pLocation->GetPlace().Get() == pPlace)
            return pLocation;
    }
    return nullptr;
}

CQuestLocationController* CPartChapter::FindLocationByPlaceFileName(const Engine::CString& name,
                                                                    bool bLocationsFromXml) const
{
    if (bLocationsFromXml) {
        for (CQuestLocationController* pLocation : m_locations) {
            if (pLocation->GetPlace() && pLocation->GetPlace()->GetPath().Equals(name))
                return pLocation;
        }
        return nullptr;
    }
    // The digits just before ".place" number the location; a path without them names none.
    const char* pPath = name.CStr();
    const char* pEnd = std::strstr(pPath, ".place");
    if (pEnd == nullptr)
        return nullptr;
    const char* pDigits = pEnd;
    while (pDigits > pPath && pDigits[-1] >= '0' && pDigits[-1] <= '9')
        --pDigits;
    // No digits, or more than nine of them, name no location; the limit keeps the number far from
    // overflow.
    if (pDigits == pEnd || pEnd - pDigits > 9)
        return nullptr;
    const int64_t nNumber = std::strtoll(pDigits, nullptr, 10);
    // With 10 ordinary locations, "ho3.place" gives 10 + 3 - 1 = 12, the third hidden-object
    // scene, while "location3.place" gives 3 directly: location files count from 0, the others
    // from 1.
    const int64_t nIndex = std::strstr(pPath, "location") != nullptr ? nNumber : m_nLocationCount + nNumber - 1;
    if (nIndex < 0 || nIndex >= static_cast<int64_t>(m_locations.size()))
        return nullptr;
    return m_locations[static_cast<size_t>(nIndex)];
}

CQuestLocationController* CPartChapter::FindLocationByBlock(const LogicSDK::CLogicBlock* pBlock) const
{
    for (CQuestLocationController* pLocation : m_locations)
        if (pLocation->GetBlock() == pBlock)
            return pLocation;
    return nullptr;
}

int32_t CPartChapter::GetLocationIndex(const CQuestLocationController* pLocation) const
{
    const auto it = std::find(m_locations.begin(), m_locations.end(), pLocation);
    return it == m_locations.end() ? -1 : static_cast<int32_t>(it - m_locations.begin());
}

void CPartChapter::RegisterPlaceObject(const PlaceSDK::CPlaceObject* pPlaceObject, CQuestObject* pObject,
                                       LogicSDK::CLogicBlock* pBlock)
{
    const auto it = m_questObjectsByPlaceObject.find(pPlaceObject);
    if (it != m_questObjectsByPlaceObject.end())
        m_duplicatePlaceObjects.emplace_back(pBlock, it->second->GetObjectBlock());
    else
        m_questObjectsByPlaceObject[pPlaceObject] = pObject;
}

CQuestObject* CPartChapter::FindQuestObjectByPlaceObject(const PlaceSDK::CPlaceObject* pPlaceObject) const
{
    const auto it = m_questObjectsByPlaceObject.find(pPlaceObject);
    return it != m_questObjectsByPlaceObject.end() ? it->second : nullptr;
}

void CPartChapter::SortQuestObjects()
{
    // By the locations' order in the chapter, so that the order does not hang on where they lie in memory.
    const auto locationIndex = [this](const CQuestLocationController* pLocation) {
        const auto it = std::find(m_locations.begin(), m_locations.end(), pLocation);
        return it != m_locations.end() ? it - m_locations.begin() : -1;
    };
    // An object of location 0 with key 9 comes before one of location 1 with key 2, as keys decide
    // only within one location. A location missing from the list counts as -1, so its objects come
    // first.
    std::stable_sort(m_questObjects.begin(), m_questObjects.end(),
                     [&](const CQuestObject* pLeft, const CQuestObject* pRight) {
                         const auto nLeft = locationIndex(pLeft->GetLocation());
                         const auto nRight = locationIndex(pRight->GetLocation());
                         return nLeft != nRight ? nLeft < nRight : pLeft->GetOrderKey() < pRight->GetOrderKey();
                     });
}

void CPartChapter::ClearLocationsAndObjects()
{
    m_pCurrentLocation = nullptr;
    m_questObjects.clear();
    m_locations.clear();
    m_questObjectsByPlaceObject.clear();
}

void CPartChapter::RecordPlayedScene(const Engine::CString& key, bool bFlag, const Engine::CString& interval)
{
    // Only an entry with the opposite flag is removed: true followed by false leaves neither,
    // while true followed by true leaves two entries. The return must follow the erase, since the
    // iterator is no longer valid after it.
    for (auto it = m_playedScenes.begin(); it != m_playedScenes.end(); ++it) {
        if (it->key.Equals(key) && it->interval.Equals(interval) && it->bFlag != bFlag) {
            m_playedScenes.erase(it);
            return;
        }
    }
    m_playedScenes.push_back(SPlayedScene{key, bFlag, interval});
}

void CPartChapter::AppendPlayedScenes(const std::vector<SPlayedScene>& scenes)
{
    m_playedScenes.insert(m_playedScenes.end(), scenes.begin(), scenes.end());
}
