// The program's spine: start-up, the main loop with its 25 ms scene steps and 100 ms hover
// poll, shutdown, the hand-over of a page from a second start, and the window re-creation
// when anti-aliasing is switched. Start-up's rules are in app/startup.h, the window commands
// in app/commands.h, the command-line tools for authors in app/tools.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include "app/interaction.h"

extern int run;   // 1 while the main loop runs; 0 ends it (main_loop.cpp)
extern int last_host_model_used, last_page_model_used;
extern uint32_t sys_time_ms, next_frame_timer, next_mouse_timer;
extern int mandatory_redraw_counter;
extern const char window_title[];

constexpr uint32_t APP_STEP_MS = 25;
constexpr uint32_t APP_HOVER_MS = 100;
constexpr int APP_QUIET_STEPS = 25;      // a redraw is forced when the counter exceeds this

int pelmora_main(int argc, char **argv);

void reset_frame_timer();
// Leaving edit mode: with the page saved when it changed, or with its changes dropped.
// page_edit_end returns 1 (edit mode stays on, after a stop box naming the file) when the
// page could not be saved, else 0.
int page_edit_end();
void page_edit_cancel();
// Back and Home as the user asks for them: an edited page is left first (asking about
// unsaved edits; Cancel stays).
void app_page_back();
void app_page_back_home();
int open_page_from_command_line(const char *text);
void toggle_fsaa();

int app_start(const char *command_line, int width, int height);
void app_shutdown();
// Runs until the program is to end; returns its exit status (1 when a signal ended it and
// unsaved edits could not be saved to their page).
int app_main_loop();

// One pass of the scene clock: runs the hover poll and the steps that are due. Returns 1
// when it did any work. Used by the main loop and by tests that drive the clock.
int app_run_due_work(uint32_t now);
void app_hover_poll();
// On an idle pass: takes the update check's answer and, when a newer version is to be
// offered now (now_s, seconds since 1970), runs the new-version dialog; its end either
// ends the program (run = 0) or moves the next offer a day on. 1 when the dialog ran.
int app_update_offer(uint32_t now_s);
// Draws the current scene again and shows it, changing nothing else: the answer to an
// expose while a message box, menu or dialog runs its own loop.
void app_redraw_current_scene();
// What transitions wait with in the program (installed as scene_wait at start-up): until the
// frame timer reaches deadline, the window keeps painting and input waits in the ring.
void app_transition_wait(uint32_t deadline);
