#pragma once
// Reference-counted use of the system's event and audio services. Each Acquire that succeeds must be matched by one
// Release; the service stays up while any holder remains.

namespace Platform {

// Takes a reference on the event service (keyboard, mouse and touch input); false when it cannot be started.
bool AcquireEvents();
// Drops one reference taken by AcquireEvents.
void ReleaseEvents();
// Whether the event service is up (held by us or by anyone else in the process).
bool EventsActive();

// Takes a reference on the audio service; false when it cannot be started.
bool AcquireAudio();
// Drops one reference taken by AcquireAudio.
void ReleaseAudio();
// Whether the audio service is up.
bool AudioActive();

}  // namespace Platform
