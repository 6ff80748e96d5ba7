// What the null platform recorded: message boxes shown and whether quit was posted.
// Tests read these and may queue the answers the next boxes give.
#pragma once
#include "platform/window.h"

constexpr int SYS_NULL_MAX_BOXES = 32;

struct sys_null_box {
    char text[1024];
    char caption[64];
    int flags;
};

extern sys_null_box sys_null_boxes[SYS_NULL_MAX_BOXES];
extern int sys_null_box_total;
extern int sys_null_quit_posted;
extern int sys_null_print_boxes;   // 1: also write each box to standard error
// 1: behave as after SIGTERM: the quit is posted and boxes answer "cancel" without showing
// (so they are not recorded).
extern int sys_null_signalled;

// Folders the null platform reports; empty (the default) means "not known". The exe
// folder ends with "/".
extern char sys_null_exe_folder[261];
extern char sys_null_documents_folder[261];
extern char sys_null_local_data_folder[261];
extern char sys_null_state_folder[261];

// 1: gl_window_create reports success without a context, so start-up runs through.
extern int sys_null_window_creatable;
// What the window reports of itself: active (has the keyboard; 0 by default) and maximised
// (as gl_window_set_maximised left it).
extern int sys_null_window_foreground;
extern int sys_null_window_maximised;
// The window's place (as gl_window_create or gl_window_set_place left it) and the screens
// gl_window_screens reports (one of 1920 x 1080 unless a test says otherwise).
extern gl_window_rect sys_null_window_place;
extern gl_window_rect sys_null_screens[4];
extern int sys_null_screen_total;

void sys_null_reset();
void sys_null_queue_answer(int button);
