#pragma once
// Modal message boxes. Every box of the program goes through one replaceable function, so tests can answer boxes
// without a display and see what would have been shown.

#include <functional>
#include <string>
#include <vector>

namespace Platform {

enum class EMessageBoxIcon { Error, Warning, Information };

struct SMessageBox {
    // The owner window (the system's window handle), or null for a box of its own.
    void* window = nullptr;
    std::string caption;
    std::string text;
    // Button labels in order; none means a single "OK".
    std::vector<std::string> buttons;
    EMessageBoxIcon icon = EMessageBoxIcon::Error;
};

// What a box function answers: the index of the pressed button, or -1 when the box was closed without one.
using MessageBoxFunction = std::function<int(const SMessageBox&)>;

// Shows a box through the current box function.
int ShowMessageBox(const SMessageBox& box);
// Replaces the box function (an empty one restores the system's); returns the one it replaced.
MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function);
// The system's box (SDL). -1 as well when no box can be shown at all, and at once, showing nothing, when the
// environment sets QV_UNATTENDED (to anything but "" or "0"): a run nobody watches (a test, a launcher that reads
// only the exit status) must not wait for a button that no one presses.
int ShowSystemMessageBox(const SMessageBox& box);

}  // namespace Platform
