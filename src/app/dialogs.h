// The dialogs as the commands open them: the properties of a node (object or page object),
// a new object or page object at the right click's place, the options and the About box.
// Each runs modally and returns when it ends; the caller resets the step clock.
#pragma once
#include "dialogs/dialog_object.h"
#include "dialogs/dialog_options.h"
#include "dialogs/dialog_page.h"
#include "dialogs/dialog_ui.h"

// The node the properties dialogs work on (-1 for a new one), and the dialog for it: the
// object, the page or the label dialog. 1 when the user pressed OK and the node was
// written; 0 otherwise.
extern int dialog_node_id;
int dialog_node_properties(int node);

// The object dialog for the node chosen with dialog_object_set_node (and, for a new object,
// the place from dialog_object_set_place). DIALOG_OK after the node was written (a new
// object is the last node) and the redo steps were dropped, DIALOG_CANCEL with the node
// untouched.
int dialog_object();
// The page dialog the same way (dialog_page_set_node, dialog_page_set_place); after OK,
// dialog_page_existing_page_linked says whether a new page file was made.
int dialog_page();
// The floor point under window point (window_x, window_y) in logical pixels: view
// coordinates at the floor's depth, as the dialogs place new nodes.
void dialog_floor_point(int window_x, int window_y, float *x, float *y);
// Shortcuts for "New Object" and "New Page": the place is a window point in logical pixels.
int dialog_new_object(int window_x, int window_y);
int dialog_new_page(int window_x, int window_y);

// Hands the "New version available" dialog's logic the update module's texts, download and
// installer start (update_dialog_update). Called once at start-up.
void dialog_update_connect();

// "About": the About box.
void dialog_about();
// "Options": the options dialog, then what its OK asks for: the fonts again for text
// shadows and the window made again for anti-aliasing. DIALOG_OK or DIALOG_CANCEL. The colour transition and the new folder's home
// page come after it, from the Options command (app_after_options_dialog).
int dialog_options();
