// The properties dialogs of nodes, as the editing commands open them.
#include "app/dialogs.h"

int dialog_node_id = -1;

// No dialog is shown yet: answered as if cancelled, so nothing changes.
int dialog_node_properties(int node)
{
    dialog_node_id = node;
    return 0;
}

