#pragma once
// The game's drawing services for the tests of the game's states: nothing is drawn; the cursor ids set are recorded
// and the desktop's cursor request is the test's.
//
//   TestSupport::CRecordingGameGraphics cursors;
//   app.SetGameGraphics(&cursors);
//   cursors.m_nDesktopCursor = 12;
//   ... EXPECT_EQ(cursors.m_cursors.back(), 12);

#include "tests/support/NullGameGraphics.h"

#include <vector>

namespace TestSupport {

class CRecordingGameGraphics : public CNullGameGraphics {
public:
    void SetCursor(int32_t nCursorId) override { m_cursors.push_back(nCursorId); }
    int32_t GetDesktopCursor() const override { return m_nDesktopCursor; }

    // Every cursor id set, in order.
    std::vector<int32_t> m_cursors;
    int32_t m_nDesktopCursor = 1;
};

}  // namespace TestSupport
