/*
 * Routes message boxes through one process-wide, replaceable function and falls back to SDL's box
 * when none is set. ShowMessageBox reads the function and SetMessageBoxFunction swaps it under the
 * same mutex; the box itself runs outside that lock.
 */
#include "engine/platform/MessageBox.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Platform {

namespace {

std::mutex& FunctionMutex() {
    static std::mutex mutex;
    return mutex;
}

// Starts empty, which stands for the system box. Read or change it only with FunctionMutex held.
MessageBoxFunction& CurrentFunction() {
    static MessageBoxFunction function;
    return function;
}

Uint32 IconFlag(EMessageBoxIcon icon) {
    switch (icon) {
    case EMessageBoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    case EMessageBoxIcon::Information: return SDL_MESSAGEBOX_INFORMATION;
    case EMessageBoxIcon::Error: break;
    }
    return SDL_MESSAGEBOX_ERROR;
}

bool IsUnattended() {
    const char* value = std::getenv("QV_UNATTENDED");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace

int ShowMessageBox(const SMessageBox& box) {
    MessageBoxFunction function;
    {
        // The function is copied out so that the lock is gone before it runs; otherwise a box
        // function that calls back into this module would deadlock on the non-recursive mutex.
        std::lock_guard<std::mutex> lock(FunctionMutex());
        function = CurrentFunction();
    }
    return function ? function(box) : ShowSystemMessageBox(box);
}

MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function) {
    std::lock_guard<std::mutex> lock(FunctionMutex());
    MessageBoxFunction previous = std::move(CurrentFunction());
    CurrentFunction() = std::move(function);
    return previous;
}

int ShowSystemMessageBox(const SMessageBox& box) {
    if (IsUnattended())
        return -1;
    SDL_Window* window = static_cast<SDL_Window*>(box.window);
    if (box.buttons.empty()) {
        return SDL_ShowSimpleMessageBox(IconFlag(box.icon), box.caption.c_str(), box.text.c_str(), window) == 0 ? 0
                                                                                                                : -1;
    }
    std::vector<SDL_MessageBoxButtonData> buttons(box.buttons.size());
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        buttons[i].flags = 0;  // no Escape default: closing the box must stay distinguishable from any button
        buttons[i].buttonid = static_cast<int>(i);
        // SDL gets bare pointers into the box's strings, so the box must stay unchanged until the
        // call returns.
        buttons[i].text = box.buttons[i].c_str();
    }
    SDL_MessageBoxData data = {};
    data.flags = IconFlag(box.icon);
    data.window = window;
    data.title = box.caption.c_str();
    data.message = box.text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return -1;
    // Ids are button indices, so with two buttons 0 and 1 pass; SDL's -1 for a closed box stays
    // -1.
    return pressed >= 0 && pressed < static_cast<int>(buttons.size()) ? pressed : -1;
}

}  // namespace Platform
