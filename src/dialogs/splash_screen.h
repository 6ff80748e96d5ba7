// The start-up splash screen: a borderless picture above other windows in the middle of the
// screen, shown while start-up goes on behind it and hidden 1.75 s after it appeared or
// before any start-up message box, whichever comes first.
#pragma once
#include <cstdint>

constexpr int SPLASH_WIDTH = 478, SPLASH_HEIGHT = 288;
constexpr uint32_t SPLASH_SHOWN_MS = 1750;

// Shows the splash screen and paints it. Returns at once; the toolkit's loop hides it later.
void splash_screen_display();
// Hides it now (nothing when it is not shown).
void splash_screen_hide();
// 1 while it is on screen.
int splash_screen_visible();
