#pragma once
// The pointer's buttons and the touches of the application's last input poll, as the screens read them.

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"

#include <cstdint>

// The button (0 left, 1 right, 2 middle) went down in the application's last input poll.
bool WentDown(Engine::CApplication* pApp, int32_t nButton);
// The button is down in the application's last input poll, whether it went down then or was held.
bool IsButtonDown(Engine::CApplication* pApp, int32_t nButton);
// A touch ended in the application's last input poll: the finger was lifted.
bool TouchTapped(Engine::CApplication* pApp);
