// The properties dialogs of nodes, as the editing commands open them.
#include "app/dialogs.h"
#include "app/editing.h"
#include "page/node.h"

int dialog_node_id = -1;
int options_colour_change_flag;
int dialog_options_folder_change_reload;

// Labels have their own small dialog; no object or page dialog is shown yet: answered as if
// cancelled, so nothing changes.
int dialog_node_properties(int i)
{
    dialog_node_id = i;
    if (i >= 0 && i < node_total && node[i].type == NODE_LABEL)
        return dialog_edit_label();
    return 0;
}

// Not shown yet: answered as if cancelled, so no node is created.
int dialog_new_object(int, int)
{
    return 0;
}

int dialog_new_page(int, int)
{
    return 0;
}

int dialog_page_existing_page_linked()
{
    return 0;
}

// Not shown yet: nothing in the options changes.
int dialog_options()
{
    options_colour_change_flag = 0;
    dialog_options_folder_change_reload = 0;
    return 0;
}

void dialog_about_box() {}
