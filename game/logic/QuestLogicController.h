#pragma once
// The game's controllers of logic blocks: the base every block controller, location controller and quest object
// derives from, the record handed to a controller when the graph reaches its block, and the table in which the
// game part keeps a chapter's controllers and finds them by block.

#include "engine/core/Archive.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/reflection/TypeNode.h"
#include "game/part/ObjectPool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

class CArchive;
class CPartGame;
class IQuestLogicHost;
class IQuestObjectHost;

namespace Engine {
class CLocaleManager;
}

namespace LogicSDK {
class CLogicBlock;
class CLogicConnector;
class CLogicConnectorList;
class CLogicDocument;
}  // namespace LogicSDK

namespace PlaceSDK {
class CPlaceCustomProperties;
class CPlaceFile;
class CPlaceLayerInstance;
class CPlaceObjectInstance;
}  // namespace PlaceSDK

// What reaches a controller when a connector fires.
class CLogicActivation {
public:
    // Reaches the controller with no connector (a message replayed from the record).
    CLogicActivation() = default;
    // The connector fired with its "FadeTime" in the game step of these two time values.
    CLogicActivation(LogicSDK::CLogicConnector* pConnector, float fFadeTime, double fNow, double fStep)
        : m_pConnector(pConnector), m_fFadeTime(fFadeTime), m_fNow(fNow), m_fStep(fStep)
    {
    }

    // The same activation with one of the marks of where it came from set or cleared.
    [[nodiscard]] CLogicActivation WithInitial(bool bOn) const { return With(&CLogicActivation::m_bInitial, bOn); }
    [[nodiscard]] CLogicActivation WithForcedRun(bool bOn) const { return With(&CLogicActivation::m_bForcedRun, bOn); }
    [[nodiscard]] CLogicActivation WithInteractive(bool bOn) const
    {
        return With(&CLogicActivation::m_bInteractive, bOn);
    }
    [[nodiscard]] CLogicActivation WithPartPut(bool bOn) const { return With(&CLogicActivation::m_bPartPut, bOn); }
    [[nodiscard]] CLogicActivation WithQueuedInteractive(bool bOn) const
    {
        return With(&CLogicActivation::m_bQueuedInteractive, bOn);
    }

    // The connector that fired; its target list belongs to the activated block.
    LogicSDK::CLogicConnector* GetConnector() const { return m_pConnector; }
    // The connector's "FadeTime".
    float GetFadeTime() const { return m_fFadeTime; }
    // The time values of the game step that fired the connector, handed on unchanged.
    double GetNow() const { return m_fNow; }
    double GetStep() const { return m_fStep; }
    // Made while an init block runs (chapter start, hidden-object scene start).
    bool IsInitial() const { return m_bInitial; }
    // Fired by a forced run of the delayed connectors rather than by their delay running out.
    bool IsForcedRun() const { return m_bForcedRun; }
    // Made by the player's play, not by the chapter start.
    bool IsInteractive() const { return m_bInteractive; }
    // Fired by the connectors that waited for a picked-up part, once it was put in its place.
    bool IsPartPut() const { return m_bPartPut; }
    // A delayed connector of the player's play, fired from the queue.
    bool IsQueuedInteractive() const { return m_bQueuedInteractive; }

private:
    CLogicActivation With(bool CLogicActivation::*pMark, bool bOn) const
    {
        CLogicActivation activation = *this;
        activation.*pMark = bOn;
        return activation;
    }

    LogicSDK::CLogicConnector* m_pConnector = nullptr;
    float m_fFadeTime = 0.0f;
    double m_fNow = 0.0;
    double m_fStep = 0.0;
    bool m_bInitial = false;
    bool m_bForcedRun = false;
    bool m_bInteractive = false;
    bool m_bPartPut = false;
    bool m_bQueuedInteractive = false;
};

class CQuestLogicController {
    QV_CLASS_TYPE_NODE(CQuestLogicController)
public:
    // The bit of a block's flags that tells the graph reached it.
    static constexpr uint8_t kReachedFlag = 0x08;

    explicit CQuestLogicController(CPartGame* pPartGame) : m_pPartGame(pPartGame) {}
    virtual ~CQuestLogicController() = default;
    CQuestLogicController(const CQuestLogicController&) = delete;
    CQuestLogicController& operator=(const CQuestLogicController&) = delete;

    // The block's reaction when the graph reaches it.
    virtual void Activate(const CLogicActivation& activation) = 0;
    // Saves or loads the run-time state, by the archive's direction, with no chunk of its own: the order of the
    // controllers and of their fields is the format. Nothing here; true.
    virtual bool Serialize(CArchive& ar);

    // The owning game part, not counted (null for a controller made without one).
    CPartGame* GetGame() const { return m_pPartGame; }
    // What the controller asks of its game part (only for a controller made with a game part).
    IQuestLogicHost& GetLogicHost() const;
    IQuestObjectHost& GetObjectHost() const;
    // Sets the reached flag of the block.
    static void MarkReached(LogicSDK::CLogicBlock* pBlock);

protected:
    // A load from a save restored the controller's state; its next current update reports it.
    void MarkRestoredFromSave() { m_nFlag = 1; }
    // Whether a load restored the state since the last call; the mark is cleared.
    bool TakeRestoredFromSave()
    {
        if (m_nFlag == 0)
            return false;
        m_nFlag = 0;
        return true;
    }

private:
    // Not counted: the game part owns its controllers.
    CPartGame* m_pPartGame;
    uint8_t m_nFlag = 0;
};

// A chapter's controllers: they live in the game part's arena until the chapter goes, listed in creation order,
// and are found by their block through a table ordered by the block's address.
class CQuestControllerTable {
public:
    static constexpr std::size_t kArenaBlockSize = CObjectPool::kBlockSize;

    // Over an arena of its own.
    CQuestControllerTable() : m_pOwnPool(std::make_unique<CObjectPool>()), m_pPool(m_pOwnPool.get()) {}
    // Over the owner's arena, which must outlive the table.
    explicit CQuestControllerTable(CObjectPool& pool) : m_pPool(&pool) {}
    // Destroys what DestroyAll has not.
    ~CQuestControllerTable();
    CQuestControllerTable(const CQuestControllerTable&) = delete;
    CQuestControllerTable& operator=(const CQuestControllerTable&) = delete;

    // A controller of class T made in the arena; it lives until DestroyAll. A throwing constructor leaves the
    // arena's counts and the table as they were.
    template <class T, class... TArgs>
    T* Create(TArgs&&... args)
    {
        m_made.reserve(m_made.size() + 1);
        T* pController = m_pPool->Create<T>(std::forward<TArgs>(args)...);
        m_made.push_back(pController);
        return pController;
    }
    // A controller made in the arena by other means (by class name) is destroyed with the others.
    void Adopt(CQuestLogicController* pController) { m_made.push_back(pController); }
    // Runs the destructor of every controller made here, last first, each once, without freeing its storage; the
    // arena's live counts drop by one each and the lists are emptied.
    void DestroyAll();
    // Appends a block controller to the list (the saving order).
    void AddController(CQuestLogicController* pController) { m_controllers.push_back(pController); }
    // Appends the (block, controller) pair; the table is unsorted until Sort.
    void Register(const LogicSDK::CLogicBlock* pBlock, CQuestLogicController* pController);
    void Sort();
    bool IsSorted() const { return !m_bUnsorted; }
    // The controller registered for the block, null when it has none (sorts first when pairs were added).
    CQuestLogicController* Find(const LogicSDK::CLogicBlock* pBlock);

    const std::vector<CQuestLogicController*>& GetControllers() const { return m_controllers; }
    int32_t GetPairCount() const { return static_cast<int32_t>(m_pairs.size()); }
    int32_t GetMadeCount() const { return static_cast<int32_t>(m_made.size()); }
    CObjectPool& GetArena() { return *m_pPool; }

private:
    using CPair = std::pair<const LogicSDK::CLogicBlock*, CQuestLogicController*>;

    std::unique_ptr<CObjectPool> m_pOwnPool;
    CObjectPool* m_pPool;
    std::vector<CQuestLogicController*> m_made;
    std::vector<CQuestLogicController*> m_controllers;
    std::vector<CPair> m_pairs;
    bool m_bUnsorted = false;
};

// Makes the controllers of one logic document of the chapter, in two passes over its blocks: the game part's quest
// objects and locations and the block controllers first, the summators after them (unless bSummators is clear: the
// chapter load makes them later with CreateSummatorControllers). Objects of a hidden-object logic start inactive.
void CreateBlockControllers(CPartGame& partGame, LogicSDK::CLogicDocument& document, bool bChapterLogic = true,
                            bool bSummators = true);
void CreateSummatorControllers(CPartGame& partGame, LogicSDK::CLogicDocument& document);

// The place file's layer of that name (the empty name stands for the unnamed layer), not counted; null when absent.
PlaceSDK::CPlaceLayerInstance* FindPlaceLayer(const Engine::CString& name, const PlaceSDK::CPlaceFile& file);
// The id is not empty and the active locale holds a text for it.
bool HasLocaleString(const Engine::CString& id, const Engine::CLocaleManager& locale);

// A value that remembers what it was last seen as.
template <class T>
class CChangingValue {
public:
    CChangingValue() = default;
    CChangingValue(T current, T remembered) : m_current(std::move(current)), m_remembered(std::move(remembered)) {}

    // The value is now this; what was remembered stays until the value is taken.
    void Change(T value) { m_current = std::move(value); }
    // The current and the previously remembered value; the current one is remembered from now on.
    std::pair<T, T> Take()
    {
        const T previous = m_remembered;
        if (!(m_current == m_remembered))
            m_remembered = m_current;
        return {m_current, previous};
    }
    const T& GetCurrent() const { return m_current; }
    const T& GetRemembered() const { return m_remembered; }

private:
    T m_current{};
    T m_remembered{};
};
// The current and the previously remembered value; the current one is remembered from now on.
template <class T>
std::pair<T, T> TakeChangedValue(CChangingValue<T>& value)
{
    return value.Take();
}

// Removes the first pair whose key matches, keeping the others in order; false when none does.
template <class TValue, class TKey>
bool RemovePairByKey(std::vector<std::pair<TValue, TKey>>& pairs, const TKey& key)
{
    const auto it = std::find_if(pairs.begin(), pairs.end(), [&key](const auto& pair) { return pair.second == key; });
    if (it == pairs.end())
        return false;
    pairs.erase(it);
    return true;
}

// Reads of a block's or a connector's custom properties; a missing property gives the default.
bool HasLogicProperty(const PlaceSDK::CPlaceCustomProperties& properties, const char* pName);
bool ReadBoolProperty(const PlaceSDK::CPlaceCustomProperties& properties, const char* pName, bool bDefault);
float ReadFloatProperty(const PlaceSDK::CPlaceCustomProperties& properties, const char* pName, float fDefault);
// A string, locale-string, place-file or logic-file property as its text; empty when absent.
Engine::CString ReadStringProperty(const PlaceSDK::CPlaceCustomProperties& properties, const char* pName);

// Fires one connector through the game part as the flow controllers pass the flow on: the activation's Initial and
// Interactive flags and its two time values.
void FireConnector(CPartGame& partGame, LogicSDK::CLogicConnector* pConnector, const CLogicActivation& activation);
// FireConnector for every output connector of the list's group, in order.
void FireOutputs(CPartGame& partGame, LogicSDK::CLogicConnectorList* pList, const CLogicActivation& activation);
