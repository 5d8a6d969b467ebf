#pragma once
// The game part's quest objects by their logic block's name and their centres on the screen; and a fixture that plays a
// chapter written into a temporary folder through the game application: the game part that runs, those objects and
// presses at their centres. The fixture writes the content and opens it; how a frame runs is its own.

#include "engine/core/Vector.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>

class CPartGame;
class CQuestObject;

namespace TestSupport {

// The part's quest object made from the logic block of the name; null when there is none.
CQuestObject* FindQuestObject(const CPartGame& part, const char* pBlockName);
// The centre of the object's bounds on the screen, through the part's view.
Engine::Geometry::CVector2 ScreenCentreOf(const CPartGame& part, const CQuestObject& object);

class CChapterPlayTest : public ::testing::Test {
protected:
    ~CChapterPlayTest() override;

    // The game part the application runs; null while another state runs.
    CPartGame* Part() const;
    // The chapter's quest object made from the logic block of the name; null when there is none.
    CQuestObject* Object(const char* pBlockName) const;
    // The centre of the object's bounds on the screen, through the view; a failure when there is no such object.
    Engine::Geometry::CVector2 Centre(const char* pBlockName) const;
    // The left button pressed at the point for the next frame, and the frames after it.
    void PressAt(const Engine::Geometry::CVector2& point, int32_t nFramesAfter = 5);
    // The application's frames as the fixture runs them.
    virtual void Frames(int32_t nCount) = 0;
    // Frames as the main loop runs them, each the step long: the desktop routes the input and posted messages, the
    // application updates, the desktop ticks (its dialogs fade), the application steps and the buttons are let go.
    void MainLoopFrames(int32_t nCount, double fStep);

    CTempDir m_dir;
    CGameTestApp m_app;
    double m_fTime = 0.0;
};

}  // namespace TestSupport
