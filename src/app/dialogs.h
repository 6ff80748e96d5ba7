// The properties dialogs the editing commands and the double click open.
#pragma once

// The node the properties dialogs work on, and the dialog for it (object, page or label).
// 1 when the user pressed OK.
extern int dialog_node_id;
int dialog_node_properties(int node);

// The object and page dialogs for a new node placed at window point (x, y) (the right-click
// position). 1 when the user pressed OK: the new node is then the last of the table.
int dialog_new_object(int x, int y);
int dialog_new_page(int x, int y);
// Non-zero when the last page dialog confirmed made a new page file for its page object.
int dialog_page_existing_page_linked();

// The options dialog and the About box. After the options dialog: 1 in
// options_colour_change_flag when the default page colour changed, 1 in
// dialog_options_folder_change_reload when the page folder changed.
extern int options_colour_change_flag;
extern int dialog_options_folder_change_reload;
int dialog_options();
void dialog_about_box();
