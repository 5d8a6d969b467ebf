#pragma once
// A clipboard held in memory.

#include "engine/platform/Clipboard.h"

namespace TestSupport {

class CFakeClipboard : public Platform::IClipboard {
public:
    bool SetText(const std::string& utf8) override {
        if (m_unavailable)
            return false;
        m_text = utf8;
        return true;
    }
    std::string GetText() override { return m_unavailable ? std::string() : m_text; }

    // Makes the clipboard refuse to open, as when another program holds it.
    void SetUnavailable(bool unavailable) { m_unavailable = unavailable; }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    bool m_unavailable = false;
};

}  // namespace TestSupport
