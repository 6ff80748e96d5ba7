// The options record pelmora_options: its defaults, the reader of "options.xml" (through
// the page-file line scanner) and the writer, which replaces the file crash-safely so a
// failed write leaves the previous options as they were.
#include "storage/options.h"
#include "storage/xml.h"
#include "support/paths.h"
#include "support/safe_file.h"
#include "support/utf8.h"
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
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
static const int OPTIONS_PATH_MAX = 600;

// The project's placeholder until a real update server exists: a name under ".invalid",
// which never resolves, so an unconfigured program can never reach anybody's server. A
// release points the setting at its own server.
const char options_default_update_server[] = "http://updates.pelmora.invalid";
const char options_default_update_server_name[] = "updates.pelmora.invalid";
// The public half of the project's release key; the private half never enters the sources.
const char options_default_update_public_key[] = "s7pn0I6OiFxI0UDW/FkcpGixMqiDDWYA23cd3ELalyM=";

// The update server's settings follow the table's fields in the file, each written only
// when it differs from its default, so files of users who never set them keep their bytes.
struct options_text_setting {
    const char *tag;
    int offset;
    int size;
    const char *fallback;
};

static const options_text_setting options_update_settings[] = {
    {"update_server", (int)offsetof(options_record, update_server), (int)sizeof(options_record::update_server),
     options_default_update_server},
    {"update_server_name", (int)offsetof(options_record, update_server_name),
     (int)sizeof(options_record::update_server_name), options_default_update_server_name},
    {"update_public_key", (int)offsetof(options_record, update_public_key),
     (int)sizeof(options_record::update_public_key), options_default_update_public_key},
};

const options_extra_flag options_extra_flags[OPTIONS_EXTRA_FLAG_TOTAL] = {
    {"type_to_find", (int)offsetof(options_record, type_to_find), 1, OPTIONS_PAGE_GENERAL},
};

int32_t *options_extra_field(options_record &o, const options_extra_flag &f)
{
    return reinterpret_cast<int32_t *>(reinterpret_cast<char *>(&o) + f.offset);
}

static char *options_text_field(options_record &o, const options_text_setting &t)
{
    return reinterpret_cast<char *>(&o) + t.offset;
}

#define OPTIONS_AT(field) (int)offsetof(options_record, field)

const options_field options_fields[OPTIONS_FIELD_TOTAL] = {
    {"show_home_page_title", OPTIONS_AT(show_home_page_title), 1, OPTIONS_FLAG, 0, OPTIONS_PAGE_GENERAL},
    {"default_page_colour", OPTIONS_AT(default_page_colour), 0, OPTIONS_PAGE_COLOUR, 1, OPTIONS_PAGE_GENERAL},
    {"maintain_zoom_level", OPTIONS_AT(maintain_zoom_level), 0, OPTIONS_FLAG, 0, OPTIONS_PAGE_GENERAL},
    {"initial_zoom_level", OPTIONS_AT(initial_zoom_level), 4, OPTIONS_ZOOM, 0, OPTIONS_PAGE_GENERAL},
    {"page_folder", OPTIONS_AT(page_folder), 0, OPTIONS_FOLDER, 2, OPTIONS_PAGE_GENERAL},
    {"action_double_click_run", OPTIONS_AT(action_double_click_run), 1, OPTIONS_FLAG, 0, OPTIONS_PAGE_ACTIONS},
    {"action_exit_action_1", OPTIONS_AT(action_exit_action_1), 0, OPTIONS_FLAG, 0, OPTIONS_PAGE_ACTIONS},
    {"action_exit_any", OPTIONS_AT(action_exit_any), 0, OPTIONS_FLAG, 0, OPTIONS_PAGE_ACTIONS},
    {"action_menu_icons", OPTIONS_AT(action_menu_icons), 1, OPTIONS_FLAG, 0, OPTIONS_PAGE_ACTIONS},
    {"action_menu_title", OPTIONS_AT(action_menu_title), 0, OPTIONS_FLAG, 0, OPTIONS_PAGE_ACTIONS},
    {"splash_screen", OPTIONS_AT(splash_screen), 1, OPTIONS_FLAG, 0, OPTIONS_PAGE_GENERAL},
    {"confirm_page_file_delete", OPTIONS_AT(confirm_page_file_delete), 1, OPTIONS_FLAG, 0, OPTIONS_PAGE_GENERAL},
    {"confirm_object_delete", OPTIONS_AT(confirm_object_delete), 0, OPTIONS_FLAG, 0, OPTIONS_PAGE_GENERAL},
    {"remember_last_model", OPTIONS_AT(remember_last_model), 1, OPTIONS_FLAG, 0, OPTIONS_PAGE_GENERAL},
    {"disable_graphics_card_warning", OPTIONS_AT(disable_graphics_card_warning), 0, OPTIONS_FLAG, 0, OPTIONS_PAGE_GRAPHICS},
    {"good_graphics_card", OPTIONS_AT(good_graphics_card), 1, OPTIONS_FLAG, 0, OPTIONS_PAGE_GRAPHICS},
    {"reflections", OPTIONS_AT(reflections), 1, OPTIONS_FLAG, 0, OPTIONS_PAGE_GRAPHICS},
    {"object_rotation", OPTIONS_AT(object_rotation), 1, OPTIONS_FLAG, 0, OPTIONS_PAGE_GRAPHICS},
    {"zoom_transition", OPTIONS_AT(zoom_transition), 1, OPTIONS_FLAG, 0, OPTIONS_PAGE_GRAPHICS},
    {"object_transitions", OPTIONS_AT(object_transitions), 1, OPTIONS_FLAG, 0, OPTIONS_PAGE_GRAPHICS},
    {"floor_inertia", OPTIONS_AT(floor_inertia), 1, OPTIONS_FLAG, 0, OPTIONS_PAGE_GRAPHICS},
    {"object_inertia", OPTIONS_AT(object_inertia), 1, OPTIONS_FLAG, 0, OPTIONS_PAGE_GRAPHICS},
    {"anti_aliasing", OPTIONS_AT(anti_aliasing), 1, OPTIONS_FLAG, 0, OPTIONS_PAGE_GRAPHICS},
    {"text_shadows", OPTIONS_AT(text_shadows), 1, OPTIONS_FLAG, 0, OPTIONS_PAGE_GRAPHICS},
    {"check_for_updates", OPTIONS_AT(check_for_updates), 1, OPTIONS_FLAG, 0, OPTIONS_PAGE_GENERAL},
    {"check_for_updates_next", OPTIONS_AT(check_for_updates_next), 0, OPTIONS_TIME, 0, OPTIONS_PAGE_NONE},
};

const int32_t *options_int_field(const options_record &o, const options_field &f)
{
    return reinterpret_cast<const int32_t *>(reinterpret_cast<const char *>(&o) + f.offset);
}

int32_t *options_int_field(options_record &o, const options_field &f)
{
    return reinterpret_cast<int32_t *>(reinterpret_cast<char *>(&o) + f.offset);
}

static uint32_t *options_time_field(options_record &o, const options_field &f)
{
    return reinterpret_cast<uint32_t *>(reinterpret_cast<char *>(&o) + f.offset);
}

static void options_set_page_colour(page_colour_option &c, const named_page_colour &named)
{
    str_copy(c.name, named.name, sizeof c.name);
    c.red = named.red;
    c.green = named.green;
    c.blue = named.blue;
}

void options_set_defaults()
{
    options_record &o = pelmora_options;
    memset(&o, 0, sizeof o);
    for (const options_field &f : options_fields) {
        switch (f.kind) {
        case OPTIONS_FLAG:
        case OPTIONS_ZOOM:
            *options_int_field(o, f) = f.fallback;
            break;
        case OPTIONS_TIME:
            *options_time_field(o, f) = (uint32_t)f.fallback;
            break;
        case OPTIONS_PAGE_COLOUR:
            options_set_page_colour(o.default_page_colour, page_colours[0]);
            break;
        case OPTIONS_FOLDER:
            o.page_folder[0] = 0;
            break;
        }
    }
    for (const options_text_setting &t : options_update_settings)
        str_copy(options_text_field(o, t), t.fallback, t.size);
    for (const options_extra_flag &f : options_extra_flags)
        *options_extra_field(o, f) = f.fallback;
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

static void options_put_page_colour(options_text *t, const page_colour_option &c)
{
    options_put(t, "\t<default_page_colour>\n");
    // The precisions only guard against a field that lost its terminator.
    options_put(t, "\t\t<name>%.19s</name>\n", c.name);
    if (strcmp(c.name, "Custom") == 0) {
        options_put(t, "\t\t<red>%0.2f</red>\n", c.red);
        options_put(t, "\t\t<green>%0.2f</green>\n", c.green);
        options_put(t, "\t\t<blue>%0.2f</blue>\n", c.blue);
    }
    options_put(t, "\t</default_page_colour>\n");
}

int options_format(char *out, int cap)
{
    if (!out || cap <= 0)
        return -1;
    options_record &o = pelmora_options;
    options_text t = {out, cap, 0, 0};
    out[0] = 0;
    options_put(&t, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n");
    options_put(&t, "<pelmora_options>\n");
    options_put(&t, "\t<pffv>%s</pffv>\n", OPTIONS_FILE_VERSION);
    for (const options_field &f : options_fields) {
        switch (f.kind) {
        case OPTIONS_FLAG:
        case OPTIONS_ZOOM:
            options_put(&t, "\t<%s>%d</%s>\n", f.tag, *options_int_field(o, f), f.tag);
            break;
        case OPTIONS_TIME:
            options_put(&t, "\t<%s>%lu</%s>\n", f.tag, (unsigned long)*options_time_field(o, f), f.tag);
            break;
        case OPTIONS_FOLDER:
            options_put(&t, "\t<%s>%.260s</%s>\n", f.tag, o.page_folder, f.tag);
            break;
        case OPTIONS_PAGE_COLOUR:
            options_put_page_colour(&t, o.default_page_colour);
            break;
        }
    }
    for (const options_text_setting &u : options_update_settings) {
        const char *value = options_text_field(o, u);
        if (strncmp(value, u.fallback, (size_t)u.size) != 0)
            options_put(&t, "\t<%s>%.*s</%s>\n", u.tag, u.size - 1, value, u.tag);
    }
    for (const options_extra_flag &f : options_extra_flags) {
        const int32_t value = *options_extra_field(o, f);
        if (value != f.fallback)
            options_put(&t, "\t<%s>%d</%s>\n", f.tag, value, f.tag);
    }
    options_put(&t, "</pelmora_options>\n");
    return t.overflow ? -1 : t.length;
}

int xml_save_options()
{
    char folder[OPTIONS_PATH_MAX];
    char path[OPTIONS_PATH_MAX];
    if (options_folder_path(folder, sizeof folder) != 0 || options_file_path(path, sizeof path) != 0)
        return 1;
    if (paths_make_folder(folder) != 0)
        return 1;
    char text[OPTIONS_TEXT_MAX];
    int length = options_format(text, sizeof text);
    if (length < 0)
        return 1;
    return safe_file_write(path, text, (size_t)length) == 0 ? 0 : 1;
}

// ---- reading --------------------------------------------------------------------------
// The fields are read into a copy of the record that replaces it only when the file was
// taken, so a refused file leaves every field as it was. Items are at most the scanner's
// XML_ITEM_SIZE - 1 characters (every kept line is shorter), so one fixed buffer holds
// any of them.

struct options_reader {
    options_record *o;
    char item[XML_ITEM_SIZE];
};

// The text of the element open_tag, searched from the read position up to fence, or
// nullptr when it is not there (the read position then stays).
static const char *options_get(options_reader *r, const char *open_tag, const char *fence)
{
    return xml_get_item(open_tag, fence, r->item) == 0 ? r->item : nullptr;
}

// A top-level element, fenced like every one of them by the end of the options.
static const char *options_get_field(options_reader *r, const char *tag)
{
    char open[64];
    snprintf(open, sizeof open, "<%s>", tag);
    return options_get(r, open, OPTIONS_ROOT_CLOSE);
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
static void options_read_page_colour(options_reader *r)
{
    page_colour_option &c = r->o->default_page_colour;
    if (xml_get_element(OPTIONS_COLOUR_OPEN, OPTIONS_ROOT_CLOSE) != 0)
        return;
    const char *name = options_get(r, "<name>", OPTIONS_COLOUR_CLOSE);
    if (!name)
        return;
    utf8_copy(c.name, name, sizeof c.name);
    const named_page_colour *named = options_find_colour(c.name);
    if (named) {
        options_set_page_colour(c, *named);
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
    if ((text = options_get(r, "<red>", OPTIONS_COLOUR_CLOSE)))
        red = xml_atof(text), found++;
    if ((text = options_get(r, "<green>", OPTIONS_COLOUR_CLOSE)))
        green = xml_atof(text), found++;
    if ((text = options_get(r, "<blue>", OPTIONS_COLOUR_CLOSE)))
        blue = xml_atof(text), found++;
    if (found < 3)
        return;
    c.red = red;
    c.green = green;
    c.blue = blue;
}

// One field of the table. 1 when the file is to be refused (a page folder that does not
// fit its field), 0 otherwise.
static int options_read_field(options_reader *r, const options_field &f)
{
    options_record &o = *r->o;
    if (f.kind == OPTIONS_PAGE_COLOUR) {
        options_read_page_colour(r);
        return 0;
    }
    const char *text = options_get_field(r, f.tag);
    if (!text)
        return 0;
    switch (f.kind) {
    case OPTIONS_FLAG: {
        int value = xml_atoi(text);
        if (value == 0 || value == 1)
            *options_int_field(o, f) = value;
        break;
    }
    case OPTIONS_ZOOM: {
        int zoom = xml_atoi(text);
        *options_int_field(o, f) = zoom < 0 ? 0 : zoom > OPTIONS_MAX_ZOOM ? OPTIONS_MAX_ZOOM : zoom;
        break;
    }
    case OPTIONS_TIME:
        *options_time_field(o, f) = options_strtoul32(text);
        break;
    case OPTIONS_FOLDER:
        if (strlen(text) >= sizeof o.page_folder)
            return 1;
        str_copy(o.page_folder, text, sizeof o.page_folder);
        break;
    case OPTIONS_PAGE_COLOUR:
        break;
    }
    return 0;
}

// Reads the fields in the table's order; the scanner only moves forwards, so an element
// that stands before the one read last is not found and its field stays as it was.
static int options_read_fields(options_reader *r, int version)
{
    for (const options_field &f : options_fields)
        if (version >= f.since_version && options_read_field(r, f) != 0)
            return 1;
    // An empty or over-long value keeps the default: a cut address would name another server.
    for (const options_text_setting &t : options_update_settings) {
        const char *text = options_get_field(r, t.tag);
        if (text && text[0] && strlen(text) < (size_t)t.size)
            str_copy(options_text_field(*r->o, t), text, t.size);
    }
    for (const options_extra_flag &f : options_extra_flags) {
        const char *text = options_get_field(r, f.tag);
        const int value = text ? xml_atoi(text) : -1;
        if (value == 0 || value == 1)
            *options_extra_field(*r->o, f) = value;
    }
    return 0;
}

// Reads the root and the version, then the fields. Returns the result of xml_load_options
// for a file already in the scanner.
static int options_read_file(options_reader *r)
{
    if (xml_get_element(OPTIONS_ROOT_OPEN, OPTIONS_ROOT_CLOSE) != 0)
        return 3;
    const char *text = options_get(r, "<pffv>", OPTIONS_ROOT_CLOSE);
    if (!text)
        return 1;
    int version = xml_atoi(text);
    if (version > OPTIONS_NEWEST_VERSION)
        return 4;
    return options_read_fields(r, version);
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
    options_record read = pelmora_options;
    options_reader reader;
    reader.o = &read;
    int result = options_read_file(&reader);
    xml_unload_file();
    if (result == 0)
        pelmora_options = read;
    if (result == 0 && from_older_place)
        xml_save_options();   // moves the settings to the per-user place; a failure is harmless
    return result;
}
