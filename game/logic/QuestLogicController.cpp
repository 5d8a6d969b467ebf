// The controllers' base: the save, the reached mark, the way to the game part's hosts; the chapter's controller
// table; the property readers of the logic blocks; and the firing of a connector and of a block's outputs.

#include "game/logic/QuestLogicController.h"

#include "engine/core/Archive.h"
#include "engine/core/LocaleManager.h"
#include "game/part/QuestLogicHost.h"
#include "game/part/QuestObjectHost.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceCustomProperties.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlacePropertyValue.h"

#include <functional>

using LogicSDK::CLogicBlock;
using PlaceSDK::CPlaceCustomProperties;

// Links logic blocks to the controllers that react to them and carries a firing on to the next
// blocks. Controllers are registered in a table under their block, and the first lookup after a
// registration sorts the pairs so that a binary search can find them. The property readers turn a
// block's typed values into plain ones with a fallback, and the firing functions hand an
// activation's marks and times to the logic host. A controller needs a game part before its hosts
// are asked for.
bool CQuestLogicController::Serialize(CArchive& /*ar*/) { return true; }

IQuestLogicHost& CQuestLogicController::GetLogicHost() const { return QuestLogicHostOf(*m_pPartGame); }

IQuestObjectHost& CQuestLogicController::GetObjectHost() const { return QuestObjectHostOf(*m_pPartGame); }

// The bit is or-ed in, so the block's other flags survive and a second call changes nothing: 0x01
// becomes 0x09 and stays 0x09.
void CQuestLogicController::MarkReached(CLogicBlock* pBlock) { pBlock->m_nFlags |= kReachedFlag; }

// An arena owned by the table is a member, so it is still alive while this body runs the
// controllers' destructors.
CQuestControllerTable::~CQuestControllerTable() { DestroyAll(); }

void CQuestControllerTable::DestroyAll()
{
    // Emptied first, so a destructor that reaches the table finds nothing to destroy twice.
    std::vector<CQuestLogicController*> made;
    made.swap(m_made);
    m_controllers.clear();
    m_pairs.clear();
    m_bUnsorted = false;
    // Newest first, so a controller may still use one made before it in its destructor.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        (*it)->~CQuestLogicController();
        // The explicit destructor call bypasses the pool, which therefore has to be told of each
        // object gone.
        m_pPool->OnDestroyed();
    }
}

// Sorting is put off to the next lookup, so a run of registrations costs one sort. A block
// registered twice keeps both pairs, and the sort does not fix which comes first.
void CQuestControllerTable::Register(const CLogicBlock* pBlock, CQuestLogicController* pController)
{
    m_pairs.emplace_back(pBlock, pController);
    m_bUnsorted = true;
}

void CQuestControllerTable::Sort()
{
    // Blocks of several documents share the table, so they are ordered by address alone.
    std::sort(m_pairs.begin(), m_pairs.end(),
              [](const CPair& a, const CPair& b) { return std::less<const CLogicBlock*>()(a.first, b.first); });
    m_bUnsorted = false;
}

CQuestLogicController* CQuestControllerTable::Find(const CLogicBlock* pBlock)
{
    if (m_bUnsorted)
        Sort();
    const auto it =
        std::lower_bound(m_pairs.begin(), m_pairs.end(), pBlock, [](const CPair& pair, const CLogicBlock* pKey) {
            // Must be the same ordering as in Sort, or the binary search misses registered blocks.
            return std::less<const CLogicBlock*>()(pair.first, pKey);
        });
    // The search stops at the first address not below the key, which may be another block's, hence
    // the equality test.
    return it != m_pairs.end() && it->first == pBlock ? it->second : nullptr;
}

PlaceSDK::CPlaceLayerInstance* FindPlaceLayer(const Engine::CString& name, const PlaceSDK::CPlaceFile& file)
{
    return file.FindLayer(name.IsEmpty() ? nullptr : name.CStr());
}

bool HasLocaleString(const Engine::CString& id, const Engine::CLocaleManager& locale)
{
    return !id.IsEmpty() && locale.FindStringPtr(id) != nullptr;
}

bool HasLogicProperty(const CPlaceCustomProperties& properties, const char* pName)
{
    return properties.HasValue(Engine::CString(pName));
}

bool ReadBoolProperty(const CPlaceCustomProperties& properties, const char* pName, bool bDefault)
{
    // A value of another type counts as missing and also gives the default.
    const auto* pValue = PlaceSDK::ValueAs<PlaceSDK::CPlaceBoolValue>(properties.FindValue(Engine::CString(pName)));
    return pValue != nullptr ? pValue->GetValue() : bDefault;
}

float ReadFloatProperty(const CPlaceCustomProperties& properties, const char* pName, float fDefault)
{
    const auto* pValue = PlaceSDK::ValueAs<PlaceSDK::CPlaceFloatValue>(properties.FindValue(Engine::CString(pName)));
    return pValue != nullptr ? pValue->GetValue() : fDefault;
}

Engine::CString ReadStringProperty(const CPlaceCustomProperties& properties, const char* pName)
{
    const PlaceSDK::CPlacePropertyValue* pValue = properties.FindValue(Engine::CString(pName));
    // The kinds are tried in turn; the three that hold several names give only their first, and
    // any other kind ends as the empty string.
    if (const auto* pString = PlaceSDK::ValueAs<PlaceSDK::CPlaceStringValue>(pValue))
        return pString->GetValue();
    if (const auto* pLocale = PlaceSDK::ValueAs<PlaceSDK::CPlaceLocaleStringValue>(pValue))
        return pLocale->GetValue().m_names[0];
    if (const auto* pFile = PlaceSDK::ValueAs<PlaceSDK::CPlaceFileRefValue>(pValue))
        return pFile->GetValue().m_names[0];
    if (const auto* pLogicFile = PlaceSDK::ValueAs<PlaceSDK::CPlaceLogicFileRefValue>(pValue))
        return pLogicFile->GetValue().m_names[0];
    return Engine::CString();
}

// The fade time and the forced-run, part-put and queued marks are not passed on.
void FireConnector(CPartGame& partGame, LogicSDK::CLogicConnector* pConnector, const CLogicActivation& activation)
{
    QuestLogicHostOf(partGame).ExecuteActionBlock(pConnector, activation.IsInitial(), -1, activation.IsInteractive(),
                                                  false, false, activation.GetNow(), activation.GetStep());
}

void FireOutputs(CPartGame& partGame, LogicSDK::CLogicConnectorList* pList, const CLogicActivation& activation)
{
    // The count is asked again each time: a fired connector may change the graph's flow lists.
    for (int32_t i = 0; i < CLogicBlock::GetOutputConnectorCount(pList); ++i)
        FireConnector(partGame, CLogicBlock::GetOutputConnector(pList, i), activation);
}
