#pragma once
// What the X screen shows, read from its root window: the pixels as the display shows them, whatever window or
// driver put them there.

#include <cstdint>

namespace ShellTests {

// The colour (0xRRGGBB) of the screen pixel at (x, y), read over the connection of the SDL window given (its
// drawing is finished first); false when the window is not an X window or the point lies off the screen.
bool ReadScreenPixel(void* pSdlWindow, int x, int y, uint32_t& rgb);

}  // namespace ShellTests
