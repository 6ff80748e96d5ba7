// The model chooser of the object and page dialogs: a category, the catalogue entries of
// that category in the model list, and the selected one, with "<" and ">" wrapping round.
#pragma once
#include "models/object_files.h"

// The list entry standing for the object's application's own icon, shown first in every
// category while an object made from a desktop entry is edited.
constexpr int DIALOG_MODELS_APP_ICON = -2;
constexpr char DIALOG_MODELS_APP_ICON_NAME[] = "Icon of the application";

struct dialog_models {
    int category;                   // index into object_catagory; 0 lists every model
    int list[OBJECT_FILES_MAX + 1]; // catalogue entries (or DIALOG_MODELS_APP_ICON) in list order
    int list_total;
    int selected;                   // index into list, -1 none
    char app_icon[256];             // the application's icon tile ("icon:NAME"), "" none
};

// Offers the icon tile of icon_name (an Icon= value; null or "" offers none) first in the
// lists from the next listing on.
void dialog_models_set_app_icon(dialog_models *m, const char *icon_name);
// The name the list shows for its k-th entry.
const char *dialog_models_entry_name(const dialog_models *m, int k);

// Lists the models of category (every model for 0) in the order of their shown names (the
// application's icon, when offered, first) and
// selects the first.
void dialog_models_list_category(dialog_models *m, int category);
// Every model listed, "Default" selected, the first category chosen.
void dialog_models_default(dialog_models *m);
// Shows the catalogue entry of model_id's file: its category's models listed, the entry and
// its category selected. 0 shown; 1 the model is not in the catalogue (nothing changed).
int dialog_models_show_model(dialog_models *m, int model_id);
// Shows the catalogue entry of file_name the same way (the application's icon tile: every
// model listed, it selected). 0 shown, 1 not in the catalogue.
int dialog_models_show_file(dialog_models *m, const char *file_name);
// "<" (step -1) and ">" (step 1).
void dialog_models_step(dialog_models *m, int step);
// The catalogue entry selected (DIALOG_MODELS_APP_ICON for the application's icon), or -1.
int dialog_models_entry(const dialog_models *m);
// The model id of the selection (loaded on first use), 0 the default object when there is
// no selection.
int dialog_models_model_id(const dialog_models *m);
