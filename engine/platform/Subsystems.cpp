#include "engine/platform/Subsystems.h"

#include <SDL.h>

namespace Platform {

// SDL counts the references of each subsystem itself, so these only pair its init and quit calls.
bool AcquireEvents() { return SDL_InitSubSystem(SDL_INIT_EVENTS) == 0; }

void ReleaseEvents() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

bool EventsActive() { return SDL_WasInit(SDL_INIT_EVENTS) != 0; }

bool AcquireAudio() { return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; }

void ReleaseAudio() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

bool AudioActive() { return SDL_WasInit(SDL_INIT_AUDIO) != 0; }

}  // namespace Platform
