/*
 * Routes message boxes to the object through the installed function, which captures its address.
 */
#include "tests/support/FakeMessageBox.h"

namespace TestSupport {

CFakeMessageBox::CFakeMessageBox() {
    m_previous = Platform::SetMessageBoxFunction([this](const Platform::SMessageBox& box) { return Answer(box); });
}

// Nested fakes must go in reverse order, or a function of a destroyed one comes back.
CFakeMessageBox::~CFakeMessageBox() { Platform::SetMessageBoxFunction(std::move(m_previous)); }

int CFakeMessageBox::Answer(const Platform::SMessageBox& box) {
    m_shown.push_back(box);
    if (m_answers.empty())
        return m_defaultAnswer;
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

}  // namespace TestSupport
