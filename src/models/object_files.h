// The object catalogue: every OBJ file in the models folder with its display name and
// category from the file's header comments, built once (on a background thread at
// start-up, or by the first caller) and then read by the model dialogs.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>

constexpr int OBJECT_FILES_MAX = 100;          // entry 0 is the built-in "Default"
constexpr int OBJECT_FILES_NAME_MAX = 20;      // display names, characters
constexpr int OBJECT_CATAGORY_MAX = 30;        // 0 "All" and 1 "Misc" included
constexpr int OBJECT_CATAGORY_NAME_MAX = 20;   // category names, characters

struct object_file_entry {
    char path[256];        // models folder + file_name, at most 255 characters
    char file_name[256];   // as listed in the folder; what model_return_model_id takes
    char name[24];         // display name, at most 20 characters
    int32_t category;      // index into object_catagory
};

extern object_file_entry object_files[OBJECT_FILES_MAX];
extern int32_t object_files_total;
// One more byte than the longest name, so a name of 20 characters keeps its terminator.
extern char object_catagory[OBJECT_CATAGORY_MAX][OBJECT_CATAGORY_NAME_MAX + 1];
extern int32_t object_catagory_total;

// 0 not loaded, 1 loading, 2 loaded. The only synchronisation between the scan and its
// readers: 0 -> 1 by an atomic test-and-set, 2 stored (release) after every entry.
extern std::atomic<int> object_files_loaded_flag;
// How many times the catalogue has been built since the program started (for tests
// and diagnostics; the catalogue is meant to be built once per object_files_init).
extern std::atomic<int> object_files_build_count;

// Marks the catalogue not loaded. Call at start-up before object_files_background_load,
// and never while a load is running.
void object_files_init();
// Starts a detached thread that waits 500 ms and then runs object_files_load.
void object_files_background_load();
// Builds the catalogue from the folder in object_dir_location, once: returns at once
// when it is loaded, waits (polling every 15 ms) while another thread builds it,
// otherwise builds it on the calling thread. Callers read the tables only after it.
void object_files_load();
// Index of the category named exactly name; a new name is added (cut to 20 characters)
// and its index returned, or 1 ("Misc") when the table is full.
int32_t object_catagory_get_id(const char *name);
// Index of the first entry whose name equals name ignoring letter case, or -1.
int32_t object_files_get_id_from_name(const char *name);
// Index of the first entry whose file_name equals file_name exactly, or -1.
int32_t object_files_get_id_from_file(const char *file_name);
// Loads the catalogue if needed and writes it to out, one entry a line:
// INDEX<TAB>NAME<TAB>CATEGORY<TAB>FILE (category by name; tabs and line breaks inside a
// field are written as spaces). 0 written, 1 the output failed.
int object_files_print(FILE *out);
