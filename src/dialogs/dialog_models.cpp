// The model chooser shared by the object and page dialogs: categories, the model list, the
// selection and its wrap-round stepping, over the object catalogue.
#include "dialogs/dialog_models.h"
#include "models/model.h"
#include <algorithm>
#include "models/model_icon.h"
#include <cstdio>
#include <cstring>
#include <strings.h>

// The list shows display names, so it is in their order: letter case aside, then the
// names as written, then the file names (two files may show the same name).
static bool dialog_models_before(int a, int b)
{
    // Both arguments index object_files, so the DIALOG_MODELS_APP_ICON marker must never reach
    // this comparison; the sort below starts after it.
    const object_file_entry &x = object_files[a], &y = object_files[b];
    int c = strcasecmp(x.name, y.name);
    if (c == 0)
        c = strcmp(x.name, y.name);
    if (c == 0)
        c = strcmp(x.file_name, y.file_name);
    return c < 0;
}

// The tile is kept only when prefix, name and terminator all fit. A longer name counts as no icon
// rather than being cut to a different one. The current list is not rebuilt here.
void dialog_models_set_app_icon(dialog_models *m, const char *icon_name)
{
    m->app_icon[0] = 0;
    if (icon_name && icon_name[0] && strlen(icon_name) + MODEL_ICON_PREFIX_LENGTH < sizeof m->app_icon)
        snprintf(m->app_icon, sizeof m->app_icon, "%s%s", MODEL_ICON_PREFIX, icon_name);
}

const char *dialog_models_entry_name(const dialog_models *m, int k)
{
    // A row outside the list gives an empty text, and the marker is tested before the lookup
    // because it is no valid index into object_files.
    if (k < 0 || k >= m->list_total)
        return "";
    return m->list[k] == DIALOG_MODELS_APP_ICON ? DIALOG_MODELS_APP_ICON_NAME : object_files[m->list[k]].name;
}

void dialog_models_list_category(dialog_models *m, int category)
{
    m->category = category;
    m->list_total = 0;
    if (m->app_icon[0])
        m->list[m->list_total++] = DIALOG_MODELS_APP_ICON;
    const int first = m->list_total;   // the application's icon stays first
    for (int i = 0; i < object_files_total; i++)
        if (category == 0 || object_files[i].category == category)
            m->list[m->list_total++] = i;
    std::sort(m->list + first, m->list + m->list_total, dialog_models_before);
    // An empty listing leaves -1, which dialog_models_entry passes on as no selection.
    m->selected = m->list_total > 0 ? 0 : -1;
}

// If no row holds the "Default" entry, the first row, chosen by the listing, stays selected.
void dialog_models_default(dialog_models *m)
{
    dialog_models_list_category(m, 0);
    int id = object_files_get_id_from_name("Default");
    for (int k = 0; k < m->list_total; k++)
        if (m->list[k] == id)
            m->selected = k;
}

int dialog_models_show_file(dialog_models *m, const char *file_name)
{
    // The test for an offered icon comes first because an empty file_name would otherwise equal an
    // empty app_icon. The tile has no catalogue entry and so no category of its own, hence the
    // full listing with row 0 selected.
    if (m->app_icon[0] && strcmp(file_name, m->app_icon) == 0) {
        dialog_models_list_category(m, 0);
        m->selected = 0;
        return 0;
    }
    int entry = object_files_get_id_from_file(file_name);
    // Returning before any listing leaves the chooser as it was, so a caller can try another way
    // of finding the model.
    if (entry < 0)
        return 1;
    dialog_models_list_category(m, object_files[entry].category);
    for (int k = 0; k < m->list_total; k++)
        if (m->list[k] == entry)
            m->selected = k;
    return 0;
}

int dialog_models_show_model(dialog_models *m, int model_id)
{
    if (model_id < 0 || model_id >= models_total)
        return 1;
    return dialog_models_show_file(m, models[model_id].file_name);
}

// With 5 rows, stepping -1 from row 0 gives -1 and wraps to 4, and stepping 1 from row 4 gives 5
// and wraps to 0. An empty list keeps its selection of -1.
void dialog_models_step(dialog_models *m, int step)
{
    if (m->list_total == 0)
        return;
    int k = m->selected + step;
    if (k < 0)
        k = m->list_total - 1;
    if (k >= m->list_total)
        k = 0;
    m->selected = k;
}

int dialog_models_entry(const dialog_models *m)
{
    if (m->selected < 0 || m->selected >= m->list_total)
        return -1;
    return m->list[m->selected];
}

int dialog_models_model_id(const dialog_models *m)
{
    int entry = dialog_models_entry(m);
    // The marker is negative too, so it has to be handled before the test for no selection.
    if (entry == DIALOG_MODELS_APP_ICON)
        return model_return_model_id(m->app_icon);
    if (entry < 0)
        return 0;
    return model_return_model_id(object_files[entry].file_name);
}
