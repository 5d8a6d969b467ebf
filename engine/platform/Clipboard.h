#pragma once
// The system clipboard, as UTF-8 text.

#include <memory>
#include <string>

namespace Platform {

class IClipboard {
public:
    virtual ~IClipboard() = default;
    // Puts the text on the clipboard (an empty text clears it); false when the clipboard cannot be used.
    virtual bool SetText(const std::string& utf8) = 0;
    // The clipboard's text, or "" when it holds none or cannot be read.
    virtual std::string GetText() = 0;
};

// The clipboard of SDL's video layer; it works only while a window system is open.
std::unique_ptr<IClipboard> CreateSystemClipboard();

}  // namespace Platform
