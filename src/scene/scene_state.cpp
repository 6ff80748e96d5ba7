// Scene state: the floor record and scene globals, zoom, the page stack with its push,
// pop and jump, and the template object that new objects are pre-filled from.
// Back and Home, which also play transitions and ask about unsaved edits, are in scene_nav.
#include "scene/scene.h"
#include "commands/app_import.h"
#include "models/model_icon.h"
#include "models/model_draw.h"
#include "storage/options.h"
#include "storage/xml.h"
#include "platform/sys.h"
#include "support/paths.h"
#include "support/utf8.h"
#include <cstring>

// Tracks one page on screen in globals and lets the user go down into other pages and return.
// Loading a page overwrites the title, file name and floor record in place, so a caller that wants
// to come back pushes them first. Popping feeds the saved file name and title through the same
// load, then puts back the view and template that the load may have changed. Views and templates
// live in the stack entries, while page contents are read again from their files.
scene_floor_record scene_floor;
char scene_page_title[PAGE_TITLE_SIZE];
char scene_page_file_name[260];
// Called at the end of a successful load, after icons and template are in place; may be null.
void (*scene_page_settled)();
int scene_redraw_flag;
float scene_fov = 20.0f;
float global_angle;
scene_stack_entry scene_stack[SCENE_STACK_MAX];
int scene_stack_depth;
template_record template_object;
unsigned int navigation_button_texture[2];
int screen_size_x = 1920;
int screen_size_y = 1080;

// Window depth of a plane at eye distance far - 10 i under the projection.
static constexpr float scene_depth_of_plane(int i)
{
    // Plane 0 is the far plane itself: f / (f - n) * (1 - n / f) = 1. A larger i moves the plane
    // towards the eye and gives a smaller depth.
    constexpr float n = (float)SCENE_NEAR_PLANE, f = (float)SCENE_FAR_PLANE;
    return (f / (f - n)) * (1.0f - n / (f - 10.0f * i));
}
float depth_lookup[16] = {
    scene_depth_of_plane(0), scene_depth_of_plane(1), scene_depth_of_plane(2), scene_depth_of_plane(3),
    scene_depth_of_plane(4), scene_depth_of_plane(5), scene_depth_of_plane(6), scene_depth_of_plane(7),
    scene_depth_of_plane(8), scene_depth_of_plane(9), scene_depth_of_plane(10), scene_depth_of_plane(11),
    scene_depth_of_plane(12), scene_depth_of_plane(13), scene_depth_of_plane(14), scene_depth_of_plane(15),
};

int scene_frame_changed;
int scene_unattended;
void (*scene_overlay_source)(scene_overlay *out);

// Without a source the caller gets the neutral values set here; a source starts from them and
// changes what it needs.
scene_overlay scene_overlay_now()
{
    scene_overlay o{0, -1, -1, -1, 0, 0, 0, 0};
    if (scene_overlay_source)
        scene_overlay_source(&o);
    return o;
}

int scene_request_redraw()
{
    scene_redraw_flag = 1;
    scene_frame_changed = 1;
    return 1;
}

// Unlike scene_request_redraw, leaves scene_frame_changed as it was.
void scene_request_forced_redraw()
{
    scene_redraw_flag = 1;
}

void scene_floor_init()
{
    scene_floor.grabbed = 0;
    if (!pelmora_options.maintain_zoom_level)
        scene_floor.zoom_level = pelmora_options.initial_zoom_level;
    scene_floor.last_x = scene_floor.last_y = 0;
    scene_floor.depth = 0;
    scene_floor.inertia_x = scene_floor.inertia_y = 0;
    scene_floor.spring_x = scene_floor.spring_y = 0;
    global_angle = 0;
    // Level 0 gives z = -70, level 7 gives 0 and level 8 gives 10. With maintain_zoom_level set,
    // the level carried over decides z here.
    scene_floor.z = 10.0f * scene_floor.zoom_level - 70.0f;
    scene_floor.inertia_frames = 0;
    scene_floor.button[0].hover = 0;
    scene_floor.button[1].hover = 0;
}

// z and zoom_level must move together to keep z = 10 * zoom_level - 70. Whole steps of 10 also
// matter to scene_text_step_for, which picks its last row for any z between steps.
void scene_zoom_in()
{
    if (scene_floor.z >= 10)
        return;
    scene_floor.z += 10;
    if (scene_floor.zoom_level <= 9)
        scene_floor.zoom_level++;
    scene_floor.depth = 0;
    scene_request_redraw();
}

void scene_zoom_out()
{
    if (scene_floor.z <= -70)
        return;
    scene_floor.z -= 10;
    if (scene_floor.zoom_level > 0)
        scene_floor.zoom_level--;
    scene_floor.depth = 0;
    scene_request_redraw();
}

// ---- loading and saving the page on screen ---------------------------------------------------

page_properties scene_page_properties()
{
    const scene_floor_record &f = scene_floor;
    page_properties p;
    p.x = f.x;
    p.y = f.y;
    p.home_x = f.home_x;
    p.home_y = f.home_y;
    p.colour_default = f.colour_default;
    for (int i = 0; i < 4; i++)
        p.colour[i] = f.colour[i];
    return p;
}

static void scene_apply_page_properties(const page_properties &p)
{
    scene_floor_record &f = scene_floor;
    f.x = p.x;
    f.y = p.y;
    f.home_x = p.home_x;
    f.home_y = p.home_y;
    f.colour_default = p.colour_default;
    for (int i = 0; i < 4; i++)
        f.colour[i] = p.colour[i];
}

// An application's icon tile whose icon is found nowhere stands as the library model of
// the application's category rather than the general one; the node keeps naming the icon.
static void scene_stand_in_for_missing_icons()
{
    // Looked up at the first node that needs it, so a page without icon tiles never asks for the
    // fallback model.
    int fallback = -1;
    for (int i = 0; i < node_total; i++) {
        node_record *n = &node[i];
        if (!model_icon_name(n->model_file) || n->action_total < 1 || !n->actions[0])
            continue;
        if (fallback < 0)
            fallback = model_return_model_id(MODEL_ICON_FALLBACK);
        // A node with another model has found its icon and keeps it.
        if (n->model_id != fallback)
            continue;
        const char *model = app_import_category_model(n->actions[0]->command.c_str());
        if (!model)
            continue;
        n->model_id = model_return_model_id(model);
        node_set_model_dimensions(i);
    }
}

// Passing scene_page_file_name and scene_page_title themselves reloads the current page without
// copying a buffer onto itself. Apart from the name refused at the top, a failed load has already
// replaced both globals, so the caller has to restore them, as scene_stack_pop does.
int scene_load_page(const char *name, const char *title)
{
    // A name cut to fit would load, and later save, another file: refuse it as unreadable.
    if (name != scene_page_file_name && strlen(name) >= sizeof scene_page_file_name)
        return PAGE_READ_UNREADABLE;
    model_free_display_lists();
    if (name != scene_page_file_name)
        str_copy(scene_page_file_name, name, sizeof scene_page_file_name);
    if (title != scene_page_title)
        utf8_copy_field(scene_page_title, sizeof scene_page_title, title, PAGE_TITLE_MAX);
    // Must come before the new page's properties are applied, which overwrite these colours.
    scene_floor.previous_colour_default = scene_floor.colour_default;
    for (int i = 0; i < 4; i++)
        scene_floor.previous_colour[i] = scene_floor.colour[i];

    // Filled from the page being left, so a property the reader doesn't set keeps its present
    // value.
    page_properties props = scene_page_properties();
    int renamed = 0;
    int result = xml_read_page(scene_page_file_name, &props, &renamed);
    if (renamed)
        xml_rename_to_pelm(scene_page_file_name, sizeof scene_page_file_name);
    // These results leave the floor record's position and colours alone; any other failure still
    // applies the properties read, but skips icons, template and the settled callback.
    if (result == PAGE_READ_UNREADABLE || result == PAGE_READ_NOT_A_PAGE || result == PAGE_READ_NEWER)
        return result;
    scene_apply_page_properties(props);
    if (result != PAGE_READ_OK)
        return result;
    scene_stand_in_for_missing_icons();
    // A page without its own template keeps the one already in force, so templates carry down to
    // the pages below.
    template_object_load();
    if (scene_page_settled)
        scene_page_settled();
    scene_floor.inertia_x = scene_floor.inertia_y = 0.0f;
    scene_floor.inertia_frames = 0;
    return PAGE_READ_OK;
}

int scene_save_page(const char *name)
{
    page_properties props = scene_page_properties();
    return xml_save_page(name, &props);
}

// ---- page stack -------------------------------------------------------------------------

int scene_stack_push()
{
    // Returns 2 with nothing saved when the stack is full, 0 once the page is saved.
    if (scene_stack_depth > SCENE_STACK_MAX - 1)
        return 2;
    scene_stack_entry *e = &scene_stack[scene_stack_depth];
    utf8_copy(e->title, scene_page_title, sizeof e->title);
    str_copy(e->file_name, scene_page_file_name, sizeof e->file_name);
    e->x = scene_floor.x;
    e->y = scene_floor.y;
    e->z = scene_floor.z;
    e->zoom_level = scene_floor.zoom_level;
    template_object_copy(&e->templ, &template_object);
    scene_stack_depth++;
    return 0;
}

static void scene_restore_view(float x, float y, float z, int zoom_level)
{
    scene_floor.x = x;
    scene_floor.y = y;
    scene_floor.z = z;
    scene_floor.zoom_level = zoom_level;
}

// Returns 0 on success and also on an empty stack, 1 if the previous page could not be loaded.
int scene_stack_pop()
{
    if (scene_stack_depth < 1)
        return 0;
    // Local copies, because the load below overwrites the globals needed to return to this page.
    char kept_title[PAGE_TITLE_SIZE], kept_file[260];
    utf8_copy(kept_title, scene_page_title, sizeof kept_title);
    str_copy(kept_file, scene_page_file_name, sizeof kept_file);
    float kept_x = scene_floor.x, kept_y = scene_floor.y, kept_z = scene_floor.z;
    int kept_zoom = scene_floor.zoom_level;

    scene_stack_depth--;
    scene_stack_entry *e = &scene_stack[scene_stack_depth];
    int result = scene_load_page(e->file_name, e->title);
    // After the load, which sets x and y from the file; the user returns to where they were when
    // the page was pushed.
    scene_restore_view(e->x, e->y, e->z, e->zoom_level);
    if (result == PAGE_READ_OK) {
        template_object_copy(&template_object, &e->templ);
        return 0;
    }
    sys_message_box(xml_page_result_message(result), "Pelmora", SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
    // The slot was not cleared, so raising the depth makes the entry valid again for another try.
    scene_stack_depth++;
    if (scene_load_page(kept_file, kept_title) != PAGE_READ_OK) {
        sys_message_box("Unable to load either the previous or he current page.  Pelmora will exit.",
                        "Pelmora", SYS_MB_OK | SYS_MB_ICONSTOP);
        sys_post_quit();
    }
    scene_restore_view(kept_x, kept_y, kept_z, kept_zoom);
    return 1;
}

// Only drops entries and loads nothing; the next pop shows the page. From depth 3, jump(1) leaves
// entry 0, the first page pushed, which is how Home is reached.
void scene_stack_jump(int level)
{
    if (scene_stack_depth > level)
        scene_stack_depth = level;
}

// ---- template object ----------------------------------------------------------------------

void template_object_init()
{
    template_object.absent = 1;
    node_init_node_actions(&template_object.node);
}

void template_object_load()
{
    int id = node_return_id("Template");
    if (id < 0 || node[id].type != NODE_OBJECT)
        return;
    node_copy_node2(&template_object.node, &node[id]);
    template_object.absent = 0;
}

void template_object_copy(template_record *dst, const template_record *src)
{
    dst->absent = src->absent;
    node_copy_node2(&dst->node, &src->node);
}

// Nonzero means there is no template.
int template_object_check()
{
    return template_object.absent;
}

void template_object_delete()
{
    template_object.absent = 1;
    // Falls back to the nearest page above that had a template: at depth 3, with entry 2 absent
    // and entry 1 present, entry 1's is copied and absent becomes 0 again. If none has one, it
    // stays absent.
    for (int i = scene_stack_depth - 1; i >= 0; i--) {
        if (!scene_stack[i].templ.absent) {
            template_object_copy(&template_object, &scene_stack[i].templ);
            return;
        }
    }
}
