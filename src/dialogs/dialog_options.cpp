// The options dialog's data and OK: the controls copied from and into the options record,
// the Graphics enabling rules, the page folder move, zoom, colour, and the save.
#include "dialogs/dialog_options.h"
#include "commands/misc.h"
#include "gl/vorn_gl.h"
#include "platform/sys.h"
#include "scene/scene.h"
#include "storage/page_folder.h"
#include "support/paths.h"
#include "support/utf8.h"
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

// The position in this table is the index that dialog_options_colour_index returns, so a list
// filled from it must keep this order. The names are also what is compared with page_colours and
// stored in the options.
const char *const dialog_options_colour_names[DIALOG_OPTIONS_COLOUR_TOTAL] = {
    "Blue", "Gray", "Turquoise", "Purple", "Orange", "Black", "Custom",
};

int options_colour_change_flag;
// Set to 1 only when a folder move succeeds, and cleared at each OK before the folder step.
int dialog_options_folder_change_reload;
float custom_colour_options[3];
int dialog_options_recreate_window;
int dialog_options_fonts_changed;

static const char dialog_options_caption[] = "Pelmora";

// Anti-aliasing is cleared in the options record itself before the copy is made. Both sides then
// hold 0, and OK does not mistake the correction for a change by the user.
void dialog_options_open(dialog_options_state *s)
{
    if (!fsaa_possible)
        pelmora_options.anti_aliasing = 0;
    s->edit = pelmora_options;
    utf8_copy(s->folder, page_dir_location, sizeof s->folder);
}

int dialog_options_dependent_enabled(const dialog_options_state *s, int which)
{
    // Every dependent control is off without enhanced graphics; anti-aliasing also needs
    // fsaa_possible.
    if (s->edit.good_graphics_card != 1)
        return 0;
    return which != DIALOG_OPTIONS_ANTI_ALIASING || fsaa_possible == 1;
}

// Ticking where anti-aliasing is impossible clears it in the copy and in the live record, so the
// comparison at OK finds no difference. Unticking leaves the anti-aliasing value alone.
void dialog_options_set_enhanced(dialog_options_state *s, int ticked)
{
    s->edit.good_graphics_card = ticked ? 1 : 0;
    if (ticked && fsaa_possible != 1) {
        s->edit.anti_aliasing = 0;
        pelmora_options.anti_aliasing = 0;
    }
}

int dialog_options_colour_index(const dialog_options_state *s)
{
    for (int i = 0; i < DIALOG_OPTIONS_COLOUR_TOTAL; i++)
        if (strcmp(s->edit.default_page_colour.name, dialog_options_colour_names[i]) == 0)
            return i;
    // A name that is not in the table shows as entry 0, "Blue".
    return 0;
}

// The colour chooser starts from the floor's present colour. A floor that is exactly black in all
// three parts starts from the first page colour instead.
void dialog_options_custom_start(int rgb[3])
{
    const float *c = scene_floor.colour;
    const int black = c[0] == 0.0f && c[1] == 0.0f && c[2] == 0.0f;
    const float blue[3] = {page_colours[0].red, page_colours[0].green, page_colours[0].blue};
    for (int i = 0; i < 3; i++)
        rgb[i] = colour_opengl_to_win(black ? blue[i] : c[i]);
}

// The choice is only held here. It reaches the options at OK, and only if "Custom" is the colour
// named then.
void dialog_options_custom_chosen(const int rgb[3])
{
    for (int i = 0; i < 3; i++)
        custom_colour_options[i] = colour_win_to_opengl(rgb[i]);
}

static int dialog_options_show(const char *text, int flags)
{
    return sys_message_box(text, dialog_options_caption, flags);
}

// The folder must already end in "/", because the file name is joined on directly: "/data/pages/"
// gives "/data/pages/home.pelm". A directory of that name does not count.
static int dialog_options_has_home(const char *folder)
{
    char path[600];
    snprintf(path, sizeof path, "%shome.pelm", folder);
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// The page folder step: DIALOG_OPTIONS_CLOSED when the dialog may go on (moved or unchanged).
static int dialog_options_move_folder(const dialog_options_state *s)
{
    char folder[261];
    utf8_copy(folder, s->folder, sizeof folder);
    // An emptied field means keeping the present folder.
    if (!folder[0])
        return DIALOG_OPTIONS_CLOSED;
    // The slash is added before the comparison, so "/data/pages" and "/data/pages/" count as the
    // same folder, and the stored folder ends in one.
    page_folder_append_slash(folder, sizeof folder);
    if (strcmp(folder, page_dir_location) == 0)
        return DIALOG_OPTIONS_CLOSED;
    if (!page_folder_exists(folder)) {
        dialog_options_show("The specified Page file folder is invalid.", SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
        return DIALOG_OPTIONS_FOLDER_INVALID;
    }
    if (dialog_options_has_home(folder)) {
        dialog_options_show("The page file folder has been changed.\n\n"
                            "Pelmora will now reload the Home page from the new location.",
                            SYS_MB_OK | SYS_MB_ICONINFORMATION);
    } else {
        int answer = dialog_options_show("The specified location does not contain a Home page (home.pelm).\n\n"
                                         "Do you want to copy your existing pages into the new location?",
                                         SYS_MB_YESNO | SYS_MB_ICONQUESTION);
        // Declining the copy changes neither folder setting and keeps the dialog open.
        if (answer != SYS_IDYES)
            return DIALOG_OPTIONS_STAY;
        char destination[261];
        str_copy(destination, folder, sizeof destination);
        destination[strlen(destination) - 1] = 0;   // the copy wants the target without its "/"
        copy_files(page_dir_location, destination, "*.pelm");
        copy_files(page_dir_location, destination, "*.xml");
        // Whether the copy worked is judged by the Home page now being in the new folder, not by
        // what copy_files returns.
        if (!dialog_options_has_home(folder)) {
            dialog_options_show("Pelmora was unable to write to the new Page file folder location.",
                                SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
            return DIALOG_OPTIONS_STAY;
        }
        dialog_options_show("Your page files have been copied to the new Page file folder.\n\n"
                            "Pelmora will now reload the Home page from the new location.",
                            SYS_MB_OK | SYS_MB_ICONINFORMATION);
    }
    // The saved option and the folder in use are changed together, and only once the new folder is
    // known to hold a Home page. The options file itself is written later, at the end of
    // dialog_options_confirm.
    str_copy(pelmora_options.page_folder, folder, sizeof pelmora_options.page_folder);
    str_copy(page_dir_location, folder, sizeof page_dir_location);
    dialog_options_folder_change_reload = 1;
    return DIALOG_OPTIONS_CLOSED;
}

// The flag is raised only when the red, green and blue values were taken over, so the caller can
// tell a new colour from a plain OK.
static void dialog_options_take_colour(const dialog_options_state *s)
{
    options_colour_change_flag = 0;
    page_colour_option *o = &pelmora_options.default_page_colour;
    char name[20];
    utf8_copy(name, s->edit.default_page_colour.name, sizeof name);
    // An unchanged name ends the work, except for "Custom", where the name can stay the same while
    // the chosen colour differs.
    if (strcmp(name, o->name) == 0 && strcmp(name, "Custom") != 0)
        return;
    str_copy(o->name, name, sizeof o->name);
    for (int i = 0; i < PAGE_COLOUR_TOTAL; i++) {
        if (strcmp(name, page_colours[i].name) != 0)
            continue;
        o->red = page_colours[i].red;
        o->green = page_colours[i].green;
        o->blue = page_colours[i].blue;
        options_colour_change_flag = 1;
        return;
    }
    if (strcmp(name, "Custom") != 0)
        return;
    const float *c = custom_colour_options;
    // Going from "Blue" to "Custom" with identical values stores the new name but leaves the flag
    // at 0.
    if (c[0] != o->red || c[1] != o->green || c[2] != o->blue) {
        o->red = c[0];
        o->green = c[1];
        o->blue = c[2];
        options_colour_change_flag = 1;
    }
}

// Takes over the dialog's check boxes from the options table: those of the General page
// (general 1), or those of every other page (general 0).
static void dialog_options_take_boxes(const options_record *e, int general)
{
    for (const options_field &f : options_fields) {
        // Both sides of the comparison are truth values. With general 1 a General page field gives
        // true on both and is taken; a field of another page gives false against true and is
        // skipped. Fields that are not flags are left out either way.
        if (f.kind != OPTIONS_FLAG || (f.page == OPTIONS_PAGE_GENERAL) != (general != 0))
            continue;
        *options_int_field(pelmora_options, f) = *options_int_field(*e, f);
    }
    for (const options_extra_flag &f : options_extra_flags)
        if ((f.page == OPTIONS_PAGE_GENERAL) == (general != 0))
            *options_extra_field(pelmora_options, f) = *options_extra_field(const_cast<options_record &>(*e), f);
}

// The steps run from the one that can keep the dialog open to those that cannot. Each later step
// compares the edited copy with the live record, so a value must be compared before it is
// overwritten.
int dialog_options_confirm(dialog_options_state *s)
{
    options_record *o = &pelmora_options;
    const options_record *e = &s->edit;
    dialog_options_recreate_window = 0;
    dialog_options_fonts_changed = 0;
    // 1. General check boxes.
    dialog_options_take_boxes(e, 1);
    dialog_options_folder_change_reload = 0;
    // 2. The page folder; staying applies nothing further.
    int folder = dialog_options_move_folder(s);
    // The General boxes are already in the live record at this point, but zoom, colour, graphics
    // and the save are not reached.
    if (folder != DIALOG_OPTIONS_CLOSED)
        return folder;
    // 3. Zoom, on the page on screen at once.
    if (e->initial_zoom_level != o->initial_zoom_level) {
        o->initial_zoom_level = e->initial_zoom_level;
        scene_floor.zoom_level = o->initial_zoom_level;
        // The floor's depth follows the zoom level in steps of 10: level 3 gives 3 * 10 - 70 =
        // -40.
        scene_floor.z = (float)(o->initial_zoom_level * 10 - 70);
    }
    // 4. The default page colour.
    dialog_options_take_colour(s);
    // 5. Actions and graphics, noting whether the window must be made again.
    const int aa_changed = e->anti_aliasing != o->anti_aliasing;
    // These differences must be noted before the boxes are taken over below, after which the
    // copied flags are equal on both sides.
    const int good_changed = e->good_graphics_card != o->good_graphics_card;
    const int shadows_changed = e->text_shadows != o->text_shadows;
    dialog_options_take_boxes(e, 0);
    // The live record now holds the new settings. Switching enhanced graphics alone needs a new
    // window only if anti-aliasing is on; with it off, the present window stays.
    dialog_options_recreate_window = aa_changed || (good_changed && o->anti_aliasing == 1);
    // 6. The fonts are made again by the caller, in the main window's context.
    dialog_options_fonts_changed = shadows_changed;
    // 7. The save.
    if (xml_save_options() != 0)
        dialog_options_show("The options file (options.xml) is read-only.  Any alterations will be lost when Pelmora is closed.",
                            SYS_MB_OK | SYS_MB_ICONSTOP);
    // A failed save still closes the dialog, and the settings stay in force for the running
    // program.
    return DIALOG_OPTIONS_CLOSED;
}
