// The page properties dialog's data: the page object edited (or a new one), its fields,
// the model chooser and the page file it leads to; the checks of OK with their messages,
// the file name made from the object's name, and writing the node.
#pragma once
#include "dialogs/dialog_models.h"
#include "page/node.h"

struct dialog_page_state {
    int node_id;                                // -1 for a new page object
    char name[NODE_NAME_SIZE];
    char description[NODE_DESCRIPTION_SIZE];
    char file_name[261];                        // the file name edit
    int link_existing;                          // "Link to an existing page file" ticked
    dialog_models models;
};

extern int dialog_page_node_id;
extern float dialog_page_place_x, dialog_page_place_y;
extern int dialog_page_last_model_used;
// 1 while the dialog makes a new page file; 0 while it links to a given one. Kept after the
// dialog closed, for dialog_page_existing_page_linked.
extern int use_existing_page_file;

// The default model of page objects.
extern const char dialog_page_default_model[];   // "page_pelmora.obj"

void dialog_page_init();
void dialog_page_set_node(int node_id);
// Where a new page object goes, as dialog_object_set_place.
void dialog_page_set_place(float x, float y);
// Non-zero when the confirmed dialog made a new page file.
int dialog_page_existing_page_linked();

// Fills the state for the node set (loads the catalogue).
void dialog_page_open(dialog_page_state *s);
// The check box: ticked links to a file, unticked makes a new one.
void dialog_page_set_link(dialog_page_state *s, int ticked);

// Results of OK's checks, in the order they are made.
enum {
    DIALOG_PAGE_WRITTEN = 0, DIALOG_PAGE_NAME_TAKEN, DIALOG_PAGE_NAME_EMPTY, DIALOG_PAGE_NO_FILE,
    DIALOG_PAGE_LINKS_ITSELF, DIALOG_PAGE_NOT_CREATED, DIALOG_PAGE_TABLE_FULL,
};
// The message of a check that failed.
const char *dialog_page_message(int result);
// OK: runs the checks (a failure shows its message and changes nothing), creates the new
// page file, writes the node. DIALOG_PAGE_WRITTEN (node index in *written) or the check.
int dialog_page_confirm(dialog_page_state *s, int *written);

// A bare page file name for name that is not yet used in the page folder, into out (261
// bytes); empty when every numbered name is taken. Returns out.
char *dialog_page_generate_valid_filename(const char *name, char *out);
// Browse: the name the file chooser starts with (nothing for a name beginning "$"), and
// the edit's text for a chosen file (bare when it lies in the page folder).
void dialog_page_browse_start(const char *edit_text, char *out);
void dialog_page_browse_result(const char *chosen, char *out);
