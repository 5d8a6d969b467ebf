#pragma once
// The loading runner: collects the pending work of the content managers (textures of sprite files, particle files,
// samples, place and map data) as work items, runs it unit by unit and, in progressive mode, draws a loading frame
// with a progress value between units while the window stays responsive.

#include "engine/core/Referenced.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {

class CApplication;

// One manager's pending work, cut into units. Defined wholly here, so that the managers of the subsystems above
// can derive their items from it without linking the application shell.
class CLoadingWork : public CReferenced {
public:
    // The work item base; the managers' work item classes name it as their primary base.
    static ClassTypeNode* GetStaticType() {
        static ClassTypeNode s_node{CReferenced::GetStaticType()};
        return &s_node;
    }
    ClassTypeNode* GetType() const override { return GetStaticType(); }

    // Called once when the item joins a work list.
    virtual void Prepare() {}
    // Called once when the run is over (or the item is replaced by a restart).
    virtual void Finish() {}
    // The units the item still holds; asked anew whenever the list walks its items.
    virtual int32_t GetUnitCount() = 0;
    // Runs one unit (0-based within the item).
    virtual void RunUnit(int32_t nIndex) = 0;
};

// True when the object's class is the node or derives from it along primary bases.
inline bool IsOfClass(const CReferenced* pObject, const ClassTypeNode* pNode) {
    if (pObject == nullptr || pNode == nullptr)
        return false;
    for (const ClassTypeNode* p = pObject->GetType(); p != nullptr; p = p->m_pPrimaryBase)
        if (p == pNode)
            return true;
    return false;
}

// An ordered list of work items whose units are numbered across the items in list order.
class CLoadingWorkList {
public:
    // Prepares the item and inserts it at the position (the end when negative or past the end); null is ignored.
    void Add(const CRefPtr<CLoadingWork>& pItem, int32_t nPosition = -1);
    // The sum of the items' unit counts.
    int32_t CountUnits() const;
    // Runs unit k of the list; a k outside every item's range runs nothing.
    void RunUnit(int32_t k) const;
    // Finishes every item and empties the list.
    void FinishAll();
    // The position of the first item of the class; -1 when none.
    int32_t FindFirst(const ClassTypeNode* pNode) const;
    // Finishes and removes the item at the position.
    void FinishAndRemove(int32_t nPosition);
    const std::vector<CRefPtr<CLoadingWork>>& Items() const { return m_items; }

private:
    std::vector<CRefPtr<CLoadingWork>> m_items;
};

// A content manager as the runner collects from it.
class ILoadingWorkSource {
public:
    enum EMode : int32_t { MODE_NOW = 1, MODE_SPREAD = 2 };
    virtual ~ILoadingWorkSource() = default;
    // The manager's pending work for the mode; null when it has none.
    virtual CRefPtr<CLoadingWork> CollectWork(int32_t nMode) = 0;
    // The class node of the items this manager hands out (a restart recognises them by it).
    virtual const ClassTypeNode* GetWorkType() const = 0;
};

// What a loading run draws and updates between units.
class ILoadingCallback {
public:
    virtual ~ILoadingCallback() = default;
    // Draws the loading frame at a progress of 0..1.
    virtual void DrawProgress(float fProgress, int32_t nFlag) = 0;
    // Advances the loading screen (seconds).
    virtual void UpdateStep(double fTime, double fStep) = 0;
    // Reads the input devices.
    virtual void PollInput() = 0;
};

// The callback of a plain application: nothing.
class CNullLoadingCallback : public ILoadingCallback {
public:
    void DrawProgress(float, int32_t) override {}
    void UpdateStep(double, double) override {}
    void PollInput() override {}
};

// Forwards to the application's loading screen and input.
class CApplicationLoadingCallback : public ILoadingCallback {
public:
    explicit CApplicationLoadingCallback(CApplication* pApp) : m_pApp(pApp) {}
    void DrawProgress(float fProgress, int32_t nFlag) override;
    void UpdateStep(double fTime, double fStep) override;
    void PollInput() override;

private:
    CApplication* m_pApp;
};

class CLoadingRunner {
public:
    using SleepFunction = std::function<void(uint32_t nMilliseconds)>;

    // The managers, in the order the runner collects from them; any may be null.
    struct SSources {
        ILoadingWorkSource* m_pSprites = nullptr;
        ILoadingWorkSource* m_pParticles = nullptr;
        ILoadingWorkSource* m_pSamples = nullptr;
        ILoadingWorkSource* m_pPlaces = nullptr;
        ILoadingWorkSource* m_pMaps = nullptr;
    };
    // Asks the graphics driver's device objects that are not restored yet to restore themselves.
    using RestoreFunction = std::function<void()>;

    explicit CLoadingRunner(CApplication* pApp);

    void SetSources(const SSources& sources) { m_sources = sources; }
    const SSources& GetSources() const { return m_sources; }
    void SetSleepFunction(SleepFunction sleep) { m_sleep = std::move(sleep); }
    void SetRestoreFunction(RestoreFunction restore) { m_restore = std::move(restore); }

    // Collects every manager's immediate work and runs all of it.
    void RunWorkNow();
    // Runs the pending work; progressive runs draw a frame between groups of units (about frames + 1 of them).
    void RunLoading(ILoadingCallback& callback, bool bProgressive, bool bTickControls, int32_t nFrames,
                    bool bGraphicsOnly, double fSpread);
    // RunLoading with the graphics-only flag off, left out of the game clock; answers the microseconds it took.
    int64_t RunLoadingJob(ILoadingCallback& callback, bool bProgressive, bool bTickControls, int32_t nFrames,
                          double fSpread);
    // Pauses the music and runs the graphics work progressively, one unit a frame.
    void ShowLoadingScreen(ILoadingCallback& callback);
    // One loading frame at done / total; nothing when total is 0.
    void DrawProgressFrame(int32_t nTotal, int32_t nDone);

    // Set by work that queues more work while a run draws: the run starts over.
    void RequestRestart() { m_bRestart = true; }
    bool IsBusy() const { return m_bBusy; }
    // Set while RunLoadingJob runs.
    bool IsLoading() const { return m_bLoading; }

private:
    void Collect(CLoadingWorkList& list, int32_t nMode, bool bGraphicsOnly) const;
    // Replaces the first item of the source's class in place by a fresh item from it.
    void ReplaceItem(CLoadingWorkList& list, ILoadingWorkSource* pSource) const;
    // Ends a begun frame, clearing the viewport when the mode asks; shows it when bPresent.
    void EndFrame(bool bPresent);
    void Sleep(uint32_t nMilliseconds);
    // The time of a loading frame in seconds: the game clock, or the demo's time while a demo plays.
    double FrameClock() const;

    CApplication* m_pApp;
    bool m_bRestart = false;
    bool m_bBusy = false;
    bool m_bLoading = false;
    SSources m_sources;
    SleepFunction m_sleep;
    RestoreFunction m_restore;
    CLoadingWorkList m_list;
};

}  // namespace Engine
