// The properties dialogs the editing commands and the double click open.
#pragma once

// The node the properties dialogs work on, and the dialog for it (object, page or label).
// 1 when the user pressed OK.
extern int dialog_node_id;
int dialog_node_properties(int node);
