/*
 * Turns the engine's strings into standard ones as it records boxes and clipboard text, and
 * answers from values the test has set.
 */
#include "tests/support/FakeSystemServices.h"

namespace TestSupport {

int CFakeSystemServices::ShowMessageBox(const Engine::CString& caption, const Engine::CString& text,
                                        const std::vector<Engine::CString>& labels) {
    SBox box{caption.CStr(), text.CStr(), {}};
    for (const Engine::CString& label : labels)
        box.labels.push_back(label.CStr());
    m_boxes.push_back(box);
    return m_boxAnswer;
}

Engine::CString CFakeSystemServices::GetSystemLanguage(int index) {
    // Counted before the range check, so queries past the end of the list count too.
    ++m_languageQueries;
    if (index < 0 || static_cast<size_t>(index) >= m_languages.size())
        return Engine::CString();
    // With the default list index 0 gives "EN" and index 1 an empty string.
    return m_languages[static_cast<size_t>(index)].c_str();
}

bool CFakeSystemServices::SetClipboardText(const Engine::CString& text) {
    m_clipboard = text.CStr();
    return true;
}

}  // namespace TestSupport
