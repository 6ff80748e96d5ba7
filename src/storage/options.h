// The options record, its defaults, and the options file "options.xml" in the per-user
// data folder (local_data_location + "/Pelmora/"). An older copy beside the program is
// read once when the per-user one is missing, and then written to the per-user place.
#pragma once
#include <cstdint>

struct page_colour_option {
    char name[20];
    float red, green, blue;
};

struct options_record {
    int32_t show_home_page_title;
    int32_t maintain_zoom_level;
    int32_t initial_zoom_level;
    page_colour_option default_page_colour;
    char page_folder[261];
    int32_t action_double_click_run;
    int32_t action_exit_action_1;
    int32_t action_exit_any;
    int32_t action_menu_title;
    int32_t action_menu_icons;
    int32_t splash_screen;
    int32_t confirm_page_file_delete;
    int32_t confirm_object_delete;
    int32_t disable_graphics_card_warning;
    int32_t remember_last_model;
    int32_t check_for_updates;
    uint32_t check_for_updates_next;
    int32_t good_graphics_card;
    int32_t reflections;
    int32_t object_rotation;
    int32_t zoom_transition;
    int32_t object_transitions;
    int32_t floor_inertia;
    int32_t object_inertia;
    int32_t anti_aliasing;
    int32_t text_shadows;
    // The update server: its address, its short name in the update dialog, and the base64
    // of the raw 32-byte Ed25519 key its installers are signed with. Written to the file
    // only when they differ from the compiled-in defaults below.
    char update_server[261];
    char update_server_name[64];
    char update_public_key[64];
    // Typing in normal mode starts a find (1), or types nothing (0). Written to the file
    // only when it is off.
    int32_t type_to_find;
};

extern const char options_default_update_server[];
extern const char options_default_update_server_name[];
extern const char options_default_update_public_key[];

extern options_record pelmora_options;

struct named_page_colour {
    const char *name;
    float red, green, blue;
};
constexpr int PAGE_COLOUR_TOTAL = 6;   // "Custom" is not in the table: it carries its own values
extern const named_page_colour page_colours[PAGE_COLOUR_TOTAL];

// The file's fields in the order the writer writes them and the reader asks for them.
// One table drives the defaults, the writer and the reader.
enum options_kind {
    OPTIONS_FLAG,          // int32 0 or 1; other values are not taken
    OPTIONS_ZOOM,          // int32 limited to 0..8
    OPTIONS_PAGE_COLOUR,   // the <default_page_colour> block (name, and values for "Custom")
    OPTIONS_FOLDER,        // text of at most 260 characters; a longer one refuses the file
    OPTIONS_TIME,          // uint32 as strtoul reads it in 32 bits
};

// The options dialog's page that shows a field (none for what only the program sets).
enum options_page { OPTIONS_PAGE_NONE, OPTIONS_PAGE_GENERAL, OPTIONS_PAGE_ACTIONS, OPTIONS_PAGE_GRAPHICS };

struct options_field {
    const char *tag;       // element name without brackets
    int offset;            // of the field in options_record
    int32_t fallback;      // default of a FLAG, ZOOM or TIME field ("" and "Blue" otherwise)
    options_kind kind;
    int since_version;     // files older than this do not hold the field
    options_page page;
};

constexpr int OPTIONS_FIELD_TOTAL = 26;
extern const options_field options_fields[OPTIONS_FIELD_TOTAL];
// The record's int32 field that a FLAG or ZOOM entry names.
int32_t *options_int_field(options_record &o, const options_field &f);
const int32_t *options_int_field(const options_record &o, const options_field &f);

// Flags that follow the update settings in the file, each written only when it differs
// from its default; the options dialog shows them on the page named.
struct options_extra_flag {
    const char *tag;
    int offset;
    int32_t fallback;
    options_page page;
};
constexpr int OPTIONS_EXTRA_FLAG_TOTAL = 1;
extern const options_extra_flag options_extra_flags[OPTIONS_EXTRA_FLAG_TOTAL];
int32_t *options_extra_field(options_record &o, const options_extra_flag &f);

// Every field to its default (the "Blue" page colour, empty page folder, ...).
void options_set_defaults();
// 0 read (fully or partly); 1 no file could be read (missing, no regular file, larger than
// 64 MB), it has no <pffv>, or its page folder is longer than 260 characters (nothing is
// taken over: a cut path would name another folder); 3 not an options file; 4 written by
// a newer version (nothing taken over).
int xml_load_options();
// 0 written; 1 the folder or the file could not be created or written.
int xml_save_options();
// The text xml_save_options writes, for callers that need the exact bytes.
int options_format(char *out, int cap);
