#pragma once
// Answers every message box while it lives, keeping what would have been shown; restores the previous box
// function when it goes.

#include "engine/platform/MessageBox.h"

#include <deque>
#include <vector>

namespace TestSupport {

class CFakeMessageBox {
public:
    CFakeMessageBox();
    ~CFakeMessageBox();
    CFakeMessageBox(const CFakeMessageBox&) = delete;
    CFakeMessageBox& operator=(const CFakeMessageBox&) = delete;

    // The answers of the next boxes, in order; once they run out every box answers the default.
    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    void SetDefaultAnswer(int answer) { m_defaultAnswer = answer; }

    const std::vector<Platform::SMessageBox>& Shown() const { return m_shown; }

private:
    int Answer(const Platform::SMessageBox& box);

    std::vector<Platform::SMessageBox> m_shown;
    std::deque<int> m_answers;
    int m_defaultAnswer = 0;
    Platform::MessageBoxFunction m_previous;
};

}  // namespace TestSupport
