/*
 * Reads and writes the system clipboard through SDL, answering false or empty text while the video
 * subsystem is not running.
 */
#include "engine/platform/Clipboard.h"

#include <SDL.h>

namespace Platform {

namespace {

class CSdlClipboard final : public IClipboard {
public:
    bool SetText(const std::string& utf8) override {
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
        return SDL_SetClipboardText(utf8.c_str()) == 0;
    }

    std::string GetText() override {
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText()) return std::string();
        char* text = SDL_GetClipboardText();
        if (!text) return std::string();
        // SDL hands over a buffer it allocated, so the text is copied before SDL_free releases it.
        std::string result(text);
        SDL_free(text);
        return result;
    }
};

}  // namespace

std::unique_ptr<IClipboard> CreateSystemClipboard() { return std::make_unique<CSdlClipboard>(); }

}  // namespace Platform
