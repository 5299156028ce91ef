// The keyboard is paced by pauses of 1 to 60 ms; the kernel's default timer
// slack (50 us) lets each sleep overrun by that much more. Call once at the
// start of main, before any thread is created (threads inherit the slack).
#pragma once

namespace vantor::hidraw {

// Sets the calling thread's timer slack to 1 us. False when the kernel refused
// (the pauses then merely run a little longer).
bool TightenTimerSlack();

}  // namespace vantor::hidraw
