// Page files: the line scanner that turns a file into one text buffer, the two forward
// searches every reader walks it with, the page reader that rebuilds the node, link and
// action tables, and the writers that store, create and delete page files.
#pragma once

// The page reader's results, shared by every caller that reports them.
enum page_read_result {
    PAGE_READ_OK = 0,
    PAGE_READ_UNREADABLE = 1,
    PAGE_READ_NEWER = 2,
    PAGE_READ_NOT_A_PAGE = 3,
    PAGE_READ_SYNTAX = 4,
    PAGE_READ_TOO_MANY = 5,
};

// What a page file says about the page itself besides its nodes: where the view starts and
// the page colour. The reader is handed the values in force and overwrites only what the
// file sets, so what a file leaves out keeps its previous value. x and y are the view
// position, home_x and home_y where Home returns to; the file sets both pairs alike.
struct page_properties {
    float x, y;
    float home_x, home_y;
    int colour_default;   // 1: the options' default page colour
    float colour[4];
};
constexpr float PAGE_COLOUR_ALPHA = 0.8f;   // every page colour is drawn at this alpha

extern char *xml;
extern int xml_length;     // characters in xml including the terminating NUL
extern int xml_pointer;    // where the next search starts

// Callers of xml_get_item pass buffers of this size: the copy stops at 999 bytes, on a
// whole character. The page reader takes commands and paths whole, whatever their length.
constexpr int XML_ITEM_SIZE = 1000;
// Full paths of page files are at most 1000 characters.
constexpr int XML_PATH_SIZE = 1001;

int xml_load_file(const char *path);
void xml_unload_file();
int xml_get_element(const char *open_tag, const char *close_tag);
int xml_get_item(const char *open_tag, const char *close_tag, char *out);

// Number conversions of the readers: like atoi and atof for ordinary text (leading white
// space, optional sign, 0 when there is no number), but an integer beyond the int range
// saturates, a float beyond the float range becomes the largest float of its sign and
// "nan" becomes 0. The decimal point is always ".", whatever the process locale.
int xml_atoi(const char *text);
float xml_atof(const char *text);

// Page names without "/" are bare names in page_dir_location; others are full paths.
void xml_resolve_page_name(const char *name, char *out, int cap);

// Reads page name into the node, link and action tables and props (see page_properties).
// The tables are emptied first, so any failure leaves an empty page (after
// PAGE_READ_TOO_MANY the 255 nodes read so far). A name ending ".xml" that cannot be read
// is tried again as ".pelm" (older releases named pages ".xml"); *renamed is then 1.
// Returns a page_read_result.
int xml_read_page(const char *name, page_properties *props, int *renamed);
// Replaces everything from the first ".xml" on with ".pelm"; 1 (text unchanged) when
// there is no ".xml" or the new name would not fit in cap.
int xml_rename_to_pelm(char *text, int cap);
// Writes the current tables with props. 0 written; 1 the file could not be written (the
// old file is untouched).
int xml_save_page(const char *name, const page_properties *props);
// The text xml_save_page writes, NUL-terminated; returns its length (without the NUL) or
// -1 when it and its NUL do not fit in cap.
long xml_format_page(const page_properties *props, char *out, long cap);
// 0 created; 1 a file of that name exists (untouched); 2 could not be created.
int xml_create_page(const char *name);
// 0 deleted or not there; 1 exists but could not be removed.
int xml_delete_page(const char *name);
// 0 the file can be opened for appending (created empty when missing); 1 it cannot.
int xml_is_page_writable(const char *name);

// The message shown for a page reader result other than 0.
const char *xml_page_result_message(int result);
