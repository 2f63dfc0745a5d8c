// The environment a test program runs in, set by the program itself: its verdict is then
// the same under ctest and run by hand, whatever display, session bus, locale, time zone
// or video library settings the caller has.
#ifndef FLOOD_TESTS_SEALED_ENVIRONMENT_H
#define FLOOD_TESTS_SEALED_ENVIRONMENT_H

// Removes what leads to the caller's desktop session (its displays, buses, runtime folder
// and input methods) and every setting of the video library, and fixes the locale and the
// time zone, as sealed-environment.txt lists; false if a variable could not be changed.
// The window harness points DISPLAY at its own server afterwards.
bool SealEnvironment();

#endif
