// Editing services of page edit mode: the undo and redo stacks of page snapshots, the node
// clipboard, entering edit mode, saving an edited page with a report when that fails, the
// label dialog and the custom page colour chooser.
#pragma once
#include <cstddef>
#include <cstdint>
#include "page/node.h"
#include "app/actions.h"
#include "app/dialogs.h"

// ---- undo and redo (undo.cpp) ------------------------------------------------------------
// Each stack holds up to UNDO_MAX snapshots of the node and link tables, oldest first. The
// arrays are allocated once by undo_init; a snapshot then only copies records.
constexpr int UNDO_MAX = 50;

struct undo_snapshot {
    int node_count;
    int line_count;
    node_record *nodes;   // MAX_NODES records, or null when the allocation failed
    line_record *lines;   // MAX_LINKS records, or null
};

extern undo_snapshot *undo_stack, *redo_stack;
extern int undo_total, redo_total;
// Complete entries of each stack (UNDO_MAX unless undo_init ran short of memory).
extern int undo_capacity, redo_capacity;
// What undo_init allocates with; zeroed memory or null. Tests make it fail.
extern void *(*undo_allocate)(size_t bytes);

// Allocates both stacks; each failure is reported in a message box and the stacks keep the
// complete entries made before it. Called once at start-up.
void undo_init();
// Releases both stacks with every action record they hold. Called at shutdown.
void undo_stop();
void undo_push();
void redo_push();
// Drops the newest undo step, when there is one: the change it was taken for was cancelled.
void undo_reject();
// Drops the newest undo step when node n is unchanged against it (and keeps the redo
// steps); otherwise keeps it and empties the redo stack. Nothing with an empty stack.
void undo_duplicate_check(int n);
// Undo and redo: the current page goes onto the other stack and the newest step comes back,
// with the glide to an off-screen change and the fades. Nothing when the stack is empty.
void undo_pop();
void redo_pop();
void undo_reset();
void redo_reset();
// 0 when there is a step to undo (redo), 1 when there is none.
int undo_available();
int redo_available();
// The view is left alone while the centre of a change lies this far inside the view edges.
constexpr float UNDO_VIEW_MARGIN = 5.0f;
constexpr uint32_t UNDO_GLIDE_PAUSE_MS = 150;

// ---- clipboard (clipboard.cpp) -----------------------------------------------------------
extern node_record clipboard;
extern int clipboard_used;      // 0 empty, 1 copied, 2 cut
void clipboard_init();
void clipboard_stop();
// 0 when the clipboard holds an object with at least one action, 1 otherwise.
int clipboard_paste_actions_available();
// Node id's actions become the clipboard's (replaced, not merged).
void clipboard_paste_actions(int id);
// Results of clipboard_paste.
enum { CLIPBOARD_PASTED = 0, CLIPBOARD_NOTHING = 1, CLIPBOARD_NO_FREE_NAME = 2 };
// Creates a node from the clipboard at view position (x, y) on the floor, moving the other
// nodes out of its area; a copied page object gets a copy of its page file and a
// " (Copy N)" name. CLIPBOARD_NOTHING: empty clipboard or full page; CLIPBOARD_NO_FREE_NAME:
// every candidate name for the page file copy exists, so nothing was pasted or written.
int clipboard_paste(float x, float y);
constexpr int CLIPBOARD_COPY_NAMES = 1000;   // candidate page file names tried
// The name of the k-th copy of a page file: "work.pelm" -> "work_copy_<k>.pelm" (".xml"
// stays ".xml"; an earlier "_copy_" suffix is replaced). 0 made, 1 it does not fit cap.
int clipboard_copy_file_name(const char *file, int k, char *out, size_t cap);
// The name of the k-th copy of a node: "Work" -> "Work (Copy)", "Work (Copy 2)", earlier
// " (Copy...)" suffixes replaced, at most 29 characters (out holds NODE_NAME_SIZE bytes).
void clipboard_copy_node_name(const char *name, int k, char *out);

// ---- edit mode (edit_mode.cpp) -----------------------------------------------------------
// 1 while the page shown has unsaved edits: saved when editing ends, asked about when the
// page is left; 0 again once a page was read whole (the scene says so, scene_page_settled).
extern int scene_changed;
// Enters edit mode unless the page file cannot be written; repairs links to old ".xml"
// page files that now exist as ".pelm".
void page_edit_begin();
// Drops the mark of unsaved edits: what the scene calls when a page was read whole.
void page_edit_settled();
// Saves the page on screen when it has unsaved edits. 0 saved or nothing to save (then
// scene_changed is 0); 1 the write failed: a stop box named the file and the page and
// scene_changed are as they were, so the caller must not drop or replace the page.
int page_edit_save_changes();
// The stop box of a failed save, naming the file (a bare page name in the page folder).
void page_edit_report_save_failure(const char *name);
// A paste made the page file copy at path (a name that was free): noted until edit mode ends.
void page_edit_note_copy(const char *path);
// Edit mode ended: removes the copies noted since it began that no saved page in the page
// folder links to (an undone paste, a revert, edits left unsaved). Only noted files go, and
// only while they are still regular files. Returns how many were removed.
int page_edit_remove_orphaned_copies();
constexpr int PAGE_EDIT_COPIES_MAX = 64;   // copies noted in one edit session; later ones stay
// What the options dialog leaves to do: the new default colour on a page that uses it, and
// after a page folder change the edited page saved into old_folder, then the new home page.
void app_after_options_dialog(const char *old_folder);

// ---- the label dialog and the page colour chooser (editing.cpp) ----------------------------
// The label dialog for dialog_node_id (-1: a new label at the right-click position).
// 1 OK (a new label was appended, or the label's text and name changed, or an empty text
// left an existing label as it was); 2 cancelled, or a new label with an empty text.
int dialog_edit_label();
// The custom page colour chooser, starting at the page's colour; a chosen colour is blended
// in and marks the page changed. The 16 custom colours are kept for the run.
void get_custom_colour_menu();
extern uint32_t custom_colours[16];   // 0xRRGGBB, kept for the run, never saved
extern uint32_t custom_colour_current;
