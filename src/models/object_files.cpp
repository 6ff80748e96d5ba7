// The object catalogue: scans the models folder for OBJ files, reads their "#name:" and
// "#category:" header lines, and keeps the entries and category names for the dialogs.
// Written by one thread only (the one that wins the 0 -> 1 test-and-set of the flag).
#include "models/object_files.h"
#include "support/paths.h"
#include "support/read_file.h"
#include <algorithm>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <thread>
#include <vector>

object_file_entry object_files[OBJECT_FILES_MAX];
int32_t object_files_total;
char object_catagory[OBJECT_CATAGORY_MAX][OBJECT_CATAGORY_NAME_MAX + 1];
int32_t object_catagory_total;
std::atomic<int> object_files_loaded_flag;
std::atomic<int> object_files_build_count;

static_assert(sizeof(object_file_entry::name) > OBJECT_FILES_NAME_MAX, "name needs its terminator");

// Only the first lines of a file may carry headers; a longer line is read in pieces of
// this buffer and every piece counts as one line.
static const int OBJECT_FILES_HEADER_LINES = 5;
static const int OBJECT_FILES_HEADERS = 2;
static const int OBJECT_FILES_LINE_BUFFER = 1000;
static const int OBJECT_FILES_START_DELAY_MS = 500;
static const int OBJECT_FILES_POLL_MS = 15;

void object_files_init()
{
    object_files_loaded_flag.store(0, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------
// Categories and look-ups

int32_t object_catagory_get_id(const char *name)
{
    // Compare the name as it would be stored, so that a name longer than 20 characters
    // finds the category it created before instead of adding a copy each time.
    char cut[OBJECT_CATAGORY_NAME_MAX + 1];
    str_copy(cut, name, (int)sizeof cut);
    for (int32_t i = 0; i < object_catagory_total; i++)
        if (strcmp(object_catagory[i], cut) == 0)
            return i;
    if (object_catagory_total >= OBJECT_CATAGORY_MAX)
        return 1;
    str_copy(object_catagory[object_catagory_total], cut, OBJECT_CATAGORY_NAME_MAX + 1);
    return object_catagory_total++;
}

int32_t object_files_get_id_from_name(const char *name)
{
    for (int32_t i = 0; i < object_files_total; i++)
        if (strcasecmp(object_files[i].name, name) == 0)
            return i;
    return -1;
}

int32_t object_files_get_id_from_file(const char *file_name)
{
    for (int32_t i = 0; i < object_files_total; i++)
        if (strcmp(object_files[i].file_name, file_name) == 0)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------------------
// Building the catalogue

// Reads at most five lines, stopping after two recognised headers. The keyword is found
// anywhere in the line but the value is taken from a fixed column, so a header counts
// as meant only at the start of its line; a space after the colon stays in the value.
static void object_files_read_headers(FILE *f, object_file_entry *e)
{
    char line[OBJECT_FILES_LINE_BUFFER];
    int headers = 0;
    for (int i = 0; i < OBJECT_FILES_HEADER_LINES && headers < OBJECT_FILES_HEADERS; i++) {
        if (!fgets(line, sizeof line, f))
            break;
        line[strcspn(line, "\r\n")] = 0;
        if (strstr(line, "#name:")) {
            str_copy(e->name, line + 6, OBJECT_FILES_NAME_MAX + 1);
            headers++;
        } else if (strstr(line, "#category:") || strstr(line, "#catagory:")) {
            e->category = object_catagory_get_id(line + 10);
            headers++;
        }
    }
}

// Fills entry object_files_total from one listed file. 0 added, 1 skipped (too long a
// path, not a regular file, cannot be opened); a skipped file leaves its entry free.
static int object_files_add_file(const char *folder, const char *file_name)
{
    object_file_entry *e = &object_files[object_files_total];
    size_t folder_length = strlen(folder), name_length = strlen(file_name);
    if (name_length > sizeof e->file_name - 1 || folder_length + name_length > sizeof e->path - 1)
        return 1;
    memcpy(e->path, folder, folder_length);
    memcpy(e->path + folder_length, file_name, name_length + 1);
    memcpy(e->file_name, file_name, name_length + 1);

    // Folders, FIFOs and devices are no models and are refused without waiting.
    int fd = read_file_open(e->path, READ_FILE_MODEL_CAP, nullptr);
    if (fd < 0)
        return 1;
    FILE *f = fdopen(fd, "r");
    if (!f) {
        close(fd);
        return 1;
    }

    size_t stem = name_length - 4;   // without ".obj"
    str_copy(e->name, file_name, (int)std::min<size_t>(stem, OBJECT_FILES_NAME_MAX) + 1);
    e->category = 1;
    object_files_read_headers(f, e);
    fclose(f);
    object_files_total++;
    return 0;
}

// The model files of the folder: names ending in ".obj" in any letter case ("CHAIR.OBJ"
// counts), hidden files (a leading ".") excluded. readdir returns names in no particular
// order on Linux, so they are sorted byte-wise (strcmp) to give the same catalogue on
// every run and every machine.
static std::vector<std::string> object_files_list_folder(const char *folder)
{
    std::vector<std::string> names;
    DIR *dir = opendir(folder);
    if (!dir)
        return names;
    while (struct dirent *d = readdir(dir)) {
        if (fnmatch("*.obj", d->d_name, FNM_PERIOD | FNM_CASEFOLD) == 0)
            names.emplace_back(d->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end(),
              [](const std::string &a, const std::string &b) { return strcmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

static void object_files_build()
{
    str_copy(object_files[0].path, "", sizeof object_files[0].path);
    str_copy(object_files[0].file_name, "", sizeof object_files[0].file_name);
    str_copy(object_files[0].name, "Default", sizeof object_files[0].name);
    object_files[0].category = 0;
    object_files_total = 1;
    str_copy(object_catagory[0], "All", OBJECT_CATAGORY_NAME_MAX + 1);
    str_copy(object_catagory[1], "Misc", OBJECT_CATAGORY_NAME_MAX + 1);
    object_catagory_total = 2;

    // The main thread may read object_dir_location while loading models; the scan works
    // on its own copy and never writes the shared one.
    char folder[sizeof object_dir_location];
    str_copy(folder, object_dir_location, (int)sizeof folder);

    // Files beyond the table's 99 free entries are left out of the catalogue.
    for (const std::string &file_name : object_files_list_folder(folder)) {
        if (object_files_total >= OBJECT_FILES_MAX)
            break;
        object_files_add_file(folder, file_name.c_str());
    }
    object_files_build_count.fetch_add(1, std::memory_order_relaxed);
}

void object_files_load()
{
    int expected = 0;
    if (object_files_loaded_flag.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
        object_files_build();
        object_files_loaded_flag.store(2, std::memory_order_release);
        return;
    }
    while (object_files_loaded_flag.load(std::memory_order_acquire) != 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(OBJECT_FILES_POLL_MS));
}

static void object_files_thread_func()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(OBJECT_FILES_START_DELAY_MS));
    object_files_load();
}

// Detached: the thread only reads files and writes plain tables, so the program may end
// while it still sleeps or scans; a dialog that needs the catalogue waits for the flag.
void object_files_background_load()
{
    std::thread(object_files_thread_func).detach();
}

// ---------------------------------------------------------------------------------------
// Listing for the command line

// Writes text with tabs and line breaks turned into spaces, so every entry stays one line
// of four fields.
static void object_files_print_field(FILE *out, const char *text)
{
    for (const char *c = text; *c; c++)
        fputc(*c == '\t' || *c == '\n' || *c == '\r' ? ' ' : *c, out);
}

int object_files_print(FILE *out)
{
    object_files_load();
    for (int32_t i = 0; i < object_files_total; i++) {
        const object_file_entry *e = &object_files[i];
        int category = e->category >= 0 && e->category < object_catagory_total ? e->category : 1;
        fprintf(out, "%d\t", (int)i);
        object_files_print_field(out, e->name);
        fputc('\t', out);
        object_files_print_field(out, object_catagory[category]);
        fputc('\t', out);
        object_files_print_field(out, e->file_name);
        fputc('\n', out);
    }
    if (fflush(out) != 0 || ferror(out))
        return 1;
    return 0;
}
