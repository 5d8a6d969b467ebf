/*
 * Drives a chapter of the game from a test: it finds quest objects by block name, works out where
 * they are on screen, presses there and runs frames. PressAt queues the click and the frames that
 * follow carry it to the game.
 */
#include "tests/support/ChapterPlay.h"

#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "engine/controls/DesktopManager.h"
#include "sdk/logic/LogicObjects.h"

namespace TestSupport {

// Objects without a block are skipped, the first match wins, and null means that none has the
// name.
CQuestObject* FindQuestObject(const CPartGame& part, const char* pBlockName)
{
    for (CQuestObject* pObject : part.GetChapter().GetQuestObjects())
        if (pObject->GetObjectBlock() != nullptr && pObject->GetObjectBlock()->m_sName.Equals(pBlockName))
            return pObject;
    return nullptr;
}

Engine::Geometry::CVector2 ScreenCentreOf(const CPartGame& part, const CQuestObject& object)
{
    return part.GetSpaces().GetView().TransformPoint({(object.GetBounds().left + object.GetBounds().right) / 2.0f,
                                                      (object.GetBounds().top + object.GetBounds().bottom) / 2.0f});
}

// Ends the current state while the fixture's members still exist.
CChapterPlayTest::~CChapterPlayTest() { m_app.SetCurrentState(nullptr); }

CPartGame* CChapterPlayTest::Part() const { return m_app.Current<CPartGame>(); }

CQuestObject* CChapterPlayTest::Object(const char* pBlockName) const { return FindQuestObject(*Part(), pBlockName); }

Engine::Geometry::CVector2 CChapterPlayTest::Centre(const char* pBlockName) const
{
    const CQuestObject* pObject = Object(pBlockName);
    // A missing object fails the test here, and the zero point returned lets the caller go on
    // without a null access.
    EXPECT_NE(pObject, nullptr) << pBlockName;
    return pObject != nullptr ? ScreenCentreOf(*Part(), *pObject) : Engine::Geometry::CVector2{};
}

void CChapterPlayTest::PressAt(const Engine::Geometry::CVector2& point, int32_t nFramesAfter)
{
    m_app.PressLeft(static_cast<int32_t>(point.x), static_cast<int32_t>(point.y));
    // One frame handles the press itself, so 0 still runs one.
    Frames(1 + nFramesAfter);
}

void CChapterPlayTest::MainLoopFrames(int32_t nCount, double fStep)
{
    auto& desktop = dynamic_cast<Engine::Controls::CDesktopManager&>(*m_app.GetDesktop());
    for (int32_t i = 0; i < nCount; ++i) {
        m_fTime += fStep;
        desktop.RouteInput(desktop.GetInputTransform());
        desktop.ProcessPostedMessages();
        m_app.Update(m_fTime, fStep);
        desktop.Tick(m_fTime, fStep);
        m_app.StepUpdate(m_fTime, fStep);
        // Buttons are released last, so a press is seen by every step of one frame.
        m_app.ReleaseButtons();
    }
}

}  // namespace TestSupport
