// The options record pelmora_options: its defaults, the reader of "options.xml" (through
// the page-file line scanner) and the writer, which replaces the file crash-safely so a
// failed write leaves the previous options as they were.
#include "storage/options.h"
#include "storage/xml.h"
#include "support/paths.h"
#include "support/safe_file.h"
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

options_record pelmora_options;

// The file's limits: colour names of 19 characters, page folders of 260.
static_assert(sizeof(page_colour_option::name) == 20);
static_assert(sizeof(options_record::page_folder) == 261);

const named_page_colour page_colours[PAGE_COLOUR_TOTAL] = {
    {"Blue", 0.07f, 0.13f, 0.19f},
    {"Gray", 0.14f, 0.14f, 0.14f},
    {"Turquoise", 0.05f, 0.19f, 0.18f},
    {"Purple", 0.11f, 0.09f, 0.19f},
    {"Orange", 0.25f, 0.13f, 0.00f},
    {"Black", 0.00f, 0.00f, 0.00f},
};

static const char OPTIONS_ROOT_OPEN[] = "<pelmora_options>";
static const char OPTIONS_ROOT_CLOSE[] = "</pelmora_options>";
static const char OPTIONS_COLOUR_OPEN[] = "<default_page_colour>";
static const char OPTIONS_COLOUR_CLOSE[] = "</default_page_colour>";
static const char OPTIONS_FILE_VERSION[] = "002";
static const int OPTIONS_NEWEST_VERSION = 2;
static const int OPTIONS_MAX_ZOOM = 8;
// The writer's text: 33 short lines plus the page folder, the colour name and three
// custom colour values, which %0.2f can stretch to about 50 characters each.
static const int OPTIONS_TEXT_MAX = 4096;
// The smallest item buffer: the scanner keeps lines of at most 998 characters, so items
// are shorter; the buffer still grows to the file's whole kept text when that is longer.
static const int OPTIONS_ITEM_MAX = 1024;
static const int OPTIONS_PATH_MAX = 600;

void options_set_defaults()
{
    options_record &o = pelmora_options;
    memset(&o, 0, sizeof o);
    o.show_home_page_title = 1;
    o.maintain_zoom_level = 0;
    o.initial_zoom_level = 4;
    str_copy(o.default_page_colour.name, page_colours[0].name, sizeof o.default_page_colour.name);
    o.default_page_colour.red = page_colours[0].red;
    o.default_page_colour.green = page_colours[0].green;
    o.default_page_colour.blue = page_colours[0].blue;
    o.page_folder[0] = 0;
    o.action_double_click_run = 1;
    o.action_exit_action_1 = 0;
    o.action_exit_any = 0;
    o.action_menu_title = 0;
    o.action_menu_icons = 1;
    o.splash_screen = 1;
    o.confirm_page_file_delete = 1;
    o.confirm_object_delete = 0;
    o.disable_graphics_card_warning = 0;
    o.remember_last_model = 1;
    o.check_for_updates = 1;
    o.check_for_updates_next = 0;
    o.good_graphics_card = 1;
    o.reflections = 1;
    o.object_rotation = 1;
    o.zoom_transition = 1;
    o.object_transitions = 1;
    o.floor_inertia = 1;
    o.object_inertia = 1;
    o.anti_aliasing = 1;
    o.text_shadows = 1;
}

// ---- number conversions ---------------------------------------------------------------
// Like strtoul with base 0 where unsigned long has 32 bits, which the file's numbers were
// written for: a value beyond 32 bits gives the largest one, and a negative number is
// negated in 32 bits ("-1" is 4294967295).
static uint32_t options_strtoul32(const char *text)
{
    const char *p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    errno = 0;
    unsigned long long value = strtoull(p, nullptr, 0);
    if (errno == ERANGE)
        return UINT32_MAX;
    if (*p == '-') {
        unsigned long long magnitude = 0ULL - value;
        if (magnitude > UINT32_MAX)
            return UINT32_MAX;
        return (uint32_t)(0U - (uint32_t)magnitude);
    }
    return value > UINT32_MAX ? UINT32_MAX : (uint32_t)value;
}

// ---- the file's place -----------------------------------------------------------------
// "<local data>/Pelmora" into out; 1 when the local data folder is unknown or too long.
static int options_folder_path(char *out, int cap)
{
    if (local_data_location[0] == 0)
        return 1;
    int n = snprintf(out, cap, "%s/Pelmora", local_data_location);
    return (n < 0 || n >= cap) ? 1 : 0;
}

static int options_file_path(char *out, int cap)
{
    char folder[OPTIONS_PATH_MAX];
    if (options_folder_path(folder, sizeof folder) != 0)
        return 1;
    int n = snprintf(out, cap, "%s/options.xml", folder);
    return (n < 0 || n >= cap) ? 1 : 0;
}

// Creates path as a folder together with any missing parent (a fresh account may not have
// the per-user data folder yet). 0 when it exists as a folder afterwards.
static int options_make_folder(const char *path)
{
    struct stat st;
    if (stat(path, &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : 1;
    char partial[OPTIONS_PATH_MAX];
    str_copy(partial, path, sizeof partial);
    for (char *p = partial + 1; *p; p++) {
        if (*p != '/')
            continue;
        *p = 0;
        if (stat(partial, &st) != 0 && mkdir(partial, 0700) != 0 && errno != EEXIST)
            return 1;
        *p = '/';
    }
    if (mkdir(path, 0700) != 0 && errno != EEXIST)
        return 1;
    return (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) ? 0 : 1;
}

// ---- writing --------------------------------------------------------------------------
struct options_text {
    char *out;
    int cap;
    int length;
    int overflow;
};

static void options_put(options_text *t, const char *format, ...) __attribute__((format(printf, 2, 3)));

static void options_put(options_text *t, const char *format, ...)
{
    if (t->overflow)
        return;
    va_list args;
    va_start(args, format);
    int room = t->cap - t->length;
    int n = vsnprintf(t->out + t->length, room > 0 ? room : 0, format, args);
    va_end(args);
    if (n < 0 || n >= room) {
        t->overflow = 1;
        return;
    }
    t->length += n;
}

int options_format(char *out, int cap)
{
    if (!out || cap <= 0)
        return -1;
    const options_record &o = pelmora_options;
    options_text t = {out, cap, 0, 0};
    out[0] = 0;
    options_put(&t, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n");
    options_put(&t, "<pelmora_options>\n");
    options_put(&t, "\t<pffv>%s</pffv>\n", OPTIONS_FILE_VERSION);
    options_put(&t, "\t<show_home_page_title>%d</show_home_page_title>\n", o.show_home_page_title);
    options_put(&t, "\t<default_page_colour>\n");
    // The precisions only guard against a field that lost its terminator.
    options_put(&t, "\t\t<name>%.19s</name>\n", o.default_page_colour.name);
    if (strcmp(o.default_page_colour.name, "Custom") == 0) {
        options_put(&t, "\t\t<red>%0.2f</red>\n", o.default_page_colour.red);
        options_put(&t, "\t\t<green>%0.2f</green>\n", o.default_page_colour.green);
        options_put(&t, "\t\t<blue>%0.2f</blue>\n", o.default_page_colour.blue);
    }
    options_put(&t, "\t</default_page_colour>\n");
    options_put(&t, "\t<maintain_zoom_level>%d</maintain_zoom_level>\n", o.maintain_zoom_level);
    options_put(&t, "\t<initial_zoom_level>%d</initial_zoom_level>\n", o.initial_zoom_level);
    options_put(&t, "\t<page_folder>%.260s</page_folder>\n", o.page_folder);
    options_put(&t, "\t<action_double_click_run>%d</action_double_click_run>\n", o.action_double_click_run);
    options_put(&t, "\t<action_exit_action_1>%d</action_exit_action_1>\n", o.action_exit_action_1);
    options_put(&t, "\t<action_exit_any>%d</action_exit_any>\n", o.action_exit_any);
    options_put(&t, "\t<action_menu_icons>%d</action_menu_icons>\n", o.action_menu_icons);
    options_put(&t, "\t<action_menu_title>%d</action_menu_title>\n", o.action_menu_title);
    options_put(&t, "\t<splash_screen>%d</splash_screen>\n", o.splash_screen);
    options_put(&t, "\t<confirm_page_file_delete>%d</confirm_page_file_delete>\n", o.confirm_page_file_delete);
    options_put(&t, "\t<confirm_object_delete>%d</confirm_object_delete>\n", o.confirm_object_delete);
    options_put(&t, "\t<remember_last_model>%d</remember_last_model>\n", o.remember_last_model);
    options_put(&t, "\t<disable_graphics_card_warning>%d</disable_graphics_card_warning>\n",
                o.disable_graphics_card_warning);
    options_put(&t, "\t<good_graphics_card>%d</good_graphics_card>\n", o.good_graphics_card);
    options_put(&t, "\t<reflections>%d</reflections>\n", o.reflections);
    options_put(&t, "\t<object_rotation>%d</object_rotation>\n", o.object_rotation);
    options_put(&t, "\t<zoom_transition>%d</zoom_transition>\n", o.zoom_transition);
    options_put(&t, "\t<object_transitions>%d</object_transitions>\n", o.object_transitions);
    options_put(&t, "\t<floor_inertia>%d</floor_inertia>\n", o.floor_inertia);
    options_put(&t, "\t<object_inertia>%d</object_inertia>\n", o.object_inertia);
    options_put(&t, "\t<anti_aliasing>%d</anti_aliasing>\n", o.anti_aliasing);
    options_put(&t, "\t<text_shadows>%d</text_shadows>\n", o.text_shadows);
    options_put(&t, "\t<check_for_updates>%d</check_for_updates>\n", o.check_for_updates);
    options_put(&t, "\t<check_for_updates_next>%lu</check_for_updates_next>\n",
                (unsigned long)o.check_for_updates_next);
    options_put(&t, "</pelmora_options>\n");
    return t.overflow ? -1 : t.length;
}

int xml_save_options()
{
    char folder[OPTIONS_PATH_MAX];
    char path[OPTIONS_PATH_MAX];
    if (options_folder_path(folder, sizeof folder) != 0 || options_file_path(path, sizeof path) != 0)
        return 1;
    if (options_make_folder(folder) != 0)
        return 1;
    char text[OPTIONS_TEXT_MAX];
    int length = options_format(text, sizeof text);
    if (length < 0)
        return 1;
    return safe_file_write(path, text, (size_t)length) == 0 ? 0 : 1;
}

// ---- reading --------------------------------------------------------------------------
// The text of the element being read. No item is longer than the kept text of the file,
// so a buffer of that size is always enough, whatever the file holds.
static char *options_item;

// The text of the element open_tag, searched from the read position up to fence, or
// nullptr when it is not there (the read position then stays).
static const char *options_get(const char *open_tag, const char *fence)
{
    return xml_get_item(open_tag, fence, options_item) == 0 ? options_item : nullptr;
}

static const char *options_get_field(const char *tag)
{
    char open[64];
    snprintf(open, sizeof open, "<%s>", tag);
    return options_get(open, OPTIONS_ROOT_CLOSE);
}

// A flag element, fenced like every top-level element by the end of the options: taken
// only when it holds 0 or 1.
static void options_read_flag(const char *tag, int32_t *field)
{
    const char *text = options_get_field(tag);
    if (!text)
        return;
    int value = xml_atoi(text);
    if (value == 0 || value == 1)
        *field = value;
}

static const named_page_colour *options_find_colour(const char *name)
{
    for (int i = 0; i < PAGE_COLOUR_TOTAL; i++)
        if (strcmp(page_colours[i].name, name) == 0)
            return &page_colours[i];
    return nullptr;
}

// The default page colour: its name, then the table's values, or for "Custom" the three
// stored values when all of them are there (Blue's otherwise).
static void options_read_page_colour()
{
    page_colour_option &c = pelmora_options.default_page_colour;
    if (xml_get_element(OPTIONS_COLOUR_OPEN, OPTIONS_ROOT_CLOSE) != 0)
        return;
    const char *name = options_get("<name>", OPTIONS_COLOUR_CLOSE);
    if (!name)
        return;
    str_copy(c.name, name, sizeof c.name);
    const named_page_colour *named = options_find_colour(c.name);
    if (named) {
        c.red = named->red;
        c.green = named->green;
        c.blue = named->blue;
        return;
    }
    if (strcmp(c.name, "Custom") != 0)
        return;   // an unknown name stays as text and the colour stays as it was
    c.red = page_colours[0].red;
    c.green = page_colours[0].green;
    c.blue = page_colours[0].blue;
    const char *text;
    int found = 0;
    float red = 0, green = 0, blue = 0;
    if ((text = options_get("<red>", OPTIONS_COLOUR_CLOSE)))
        red = xml_atof(text), found++;
    if ((text = options_get("<green>", OPTIONS_COLOUR_CLOSE)))
        green = xml_atof(text), found++;
    if ((text = options_get("<blue>", OPTIONS_COLOUR_CLOSE)))
        blue = xml_atof(text), found++;
    if (found < 3)
        return;
    c.red = red;
    c.green = green;
    c.blue = blue;
}

// Reads the fields in the writer's order; the scanner only moves forwards, so an element
// that stands before the one read last is not found and its field stays as it was.
static void options_read_fields(int version)
{
    options_record &o = pelmora_options;
    const char *text;
    options_read_flag("show_home_page_title", &o.show_home_page_title);
    if (version >= 1)
        options_read_page_colour();
    options_read_flag("maintain_zoom_level", &o.maintain_zoom_level);
    if ((text = options_get_field("initial_zoom_level"))) {
        int zoom = xml_atoi(text);
        o.initial_zoom_level = zoom < 0 ? 0 : zoom > OPTIONS_MAX_ZOOM ? OPTIONS_MAX_ZOOM : zoom;
    }
    if (version >= 2 && (text = options_get_field("page_folder")))
        str_copy(o.page_folder, text, sizeof o.page_folder);
    options_read_flag("action_double_click_run", &o.action_double_click_run);
    options_read_flag("action_exit_action_1", &o.action_exit_action_1);
    options_read_flag("action_exit_any", &o.action_exit_any);
    options_read_flag("action_menu_icons", &o.action_menu_icons);
    options_read_flag("action_menu_title", &o.action_menu_title);
    options_read_flag("splash_screen", &o.splash_screen);
    options_read_flag("confirm_page_file_delete", &o.confirm_page_file_delete);
    options_read_flag("confirm_object_delete", &o.confirm_object_delete);
    options_read_flag("remember_last_model", &o.remember_last_model);
    options_read_flag("disable_graphics_card_warning", &o.disable_graphics_card_warning);
    options_read_flag("good_graphics_card", &o.good_graphics_card);
    options_read_flag("reflections", &o.reflections);
    options_read_flag("object_rotation", &o.object_rotation);
    options_read_flag("zoom_transition", &o.zoom_transition);
    options_read_flag("object_transitions", &o.object_transitions);
    options_read_flag("floor_inertia", &o.floor_inertia);
    options_read_flag("object_inertia", &o.object_inertia);
    options_read_flag("anti_aliasing", &o.anti_aliasing);
    options_read_flag("text_shadows", &o.text_shadows);
    options_read_flag("check_for_updates", &o.check_for_updates);
    if ((text = options_get_field("check_for_updates_next")))
        o.check_for_updates_next = options_strtoul32(text);
}

// Reads the root and the version, then the fields. Returns the result of xml_load_options
// for a file already in the scanner.
static int options_read_file()
{
    if (xml_get_element(OPTIONS_ROOT_OPEN, OPTIONS_ROOT_CLOSE) != 0)
        return 3;
    const char *text = options_get("<pffv>", OPTIONS_ROOT_CLOSE);
    if (!text)
        return 1;
    int version = xml_atoi(text);
    if (version > OPTIONS_NEWEST_VERSION)
        return 4;
    options_read_fields(version);
    return 0;
}

int xml_load_options()
{
    char path[OPTIONS_PATH_MAX];
    if (options_file_path(path, sizeof path) != 0)
        return 1;
    int from_older_place = 0;
    if (xml_load_file(path) != 0) {
        // Older releases kept the file beside the program; an unknown program folder is
        // not looked for in the working folder.
        if (exe_location[0] == 0)
            return 1;
        char older[OPTIONS_PATH_MAX];
        int n = snprintf(older, sizeof older, "%soptions.xml", exe_location);
        if (n < 0 || n >= (int)sizeof older || xml_load_file(older) != 0)
            return 1;
        from_older_place = 1;
    }
    size_t cap = (size_t)(xml_length > OPTIONS_ITEM_MAX ? xml_length : OPTIONS_ITEM_MAX) + 1;
    options_item = (char *)malloc(cap);
    int result = options_item ? options_read_file() : 1;
    free(options_item);
    options_item = nullptr;
    xml_unload_file();
    if (result == 0 && from_older_place)
        xml_save_options();   // moves the settings to the per-user place; a failure is harmless
    return result;
}
