// libFuzzer harness for the options file: any bytes as "options.xml" must read without a
// fault, leave every field in its accepted range, and survive a write and a second read
// with the same text.
#include "platform/null/sys_null.h"
#include "storage/options.h"
#include "support/paths.h"
#include "support/safe_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

static char fuzz_root[400];
static char fuzz_options_path[600];

// The scratch folder goes when the fuzzer ends normally.
static void fuzz_remove_scratch()
{
    char path[600];
    unlink(fuzz_options_path);
    snprintf(path, sizeof path, "%s/Pelmora", local_data_location);
    rmdir(path);
    rmdir(local_data_location);
    rmdir(fuzz_root);
}

// Each run writes the options file twice; without fsync the runs stay fast.
static int fuzz_flush_only(FILE *f)
{
    return fflush(f) != 0 ? 1 : 0;
}

static void fuzz_check(bool ok, const char *what)
{
    if (ok)
        return;
    fprintf(stderr, "fuzz_options: %s\n", what);
    abort();
}

static void fuzz_check_record()
{
    const options_record &o = pelmora_options;
    const int32_t flags[] = {
        o.show_home_page_title, o.maintain_zoom_level, o.action_double_click_run, o.action_exit_action_1,
        o.action_exit_any, o.action_menu_title, o.action_menu_icons, o.splash_screen,
        o.confirm_page_file_delete, o.confirm_object_delete, o.disable_graphics_card_warning,
        o.remember_last_model, o.check_for_updates, o.good_graphics_card, o.reflections,
        o.object_rotation, o.zoom_transition, o.object_transitions, o.floor_inertia,
        o.object_inertia, o.anti_aliasing, o.text_shadows,
    };
    for (int32_t flag : flags)
        fuzz_check(flag == 0 || flag == 1, "a flag outside 0 and 1");
    fuzz_check(o.initial_zoom_level >= 0 && o.initial_zoom_level <= 8, "zoom level outside 0 .. 8");
    fuzz_check(memchr(o.default_page_colour.name, 0, sizeof o.default_page_colour.name) != nullptr,
               "colour name without terminator");
    fuzz_check(memchr(o.page_folder, 0, sizeof o.page_folder) != nullptr, "page folder without terminator");
    fuzz_check(memchr(o.update_server, 0, sizeof o.update_server) != nullptr && o.update_server[0],
               "update server empty or without terminator");
    fuzz_check(memchr(o.update_server_name, 0, sizeof o.update_server_name) != nullptr && o.update_server_name[0],
               "update server name empty or without terminator");
    fuzz_check(memchr(o.update_public_key, 0, sizeof o.update_public_key) != nullptr && o.update_public_key[0],
               "update key empty or without terminator");
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *tmp = getenv("TMPDIR");
    snprintf(fuzz_root, sizeof fuzz_root, "%s/pelmora_fuzz_options_XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (!mkdtemp(fuzz_root))
        abort();
    char folder[500];
    snprintf(local_data_location, sizeof local_data_location, "%s/data", fuzz_root);
    snprintf(folder, sizeof folder, "%s/Pelmora", local_data_location);
    mkdir(local_data_location, 0700);
    mkdir(folder, 0700);
    snprintf(fuzz_options_path, sizeof fuzz_options_path, "%s/options.xml", folder);
    // No older copy beside the program: an empty program folder is never searched.
    exe_location[0] = 0;
    safe_file.flush = fuzz_flush_only;
    // The recording platform stands in for message boxes; naming it here also pulls it
    // into the link for the modules of the core library that use it.
    sys_null_reset();
    atexit(fuzz_remove_scratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *f = fopen(fuzz_options_path, "wb");
    if (!f)
        abort();
    if (size > 0)
        fwrite(data, 1, size, f);
    fclose(f);

    options_set_defaults();
    int result = xml_load_options();
    fuzz_check(result == 0 || result == 1 || result == 3 || result == 4, "unexpected read result");
    fuzz_check_record();

    // What was read is written and read back to exactly the same text.
    static char first[8192], second[8192];
    int first_length = options_format(first, sizeof first);
    fuzz_check(first_length > 0, "the options text does not fit");
    fuzz_check(xml_save_options() == 0, "the options could not be written");
    fuzz_check(xml_load_options() == 0, "the written options could not be read");
    fuzz_check_record();
    int second_length = options_format(second, sizeof second);
    fuzz_check(second_length == first_length && memcmp(first, second, (size_t)first_length) == 0,
               "a written file reads back differently");
    return 0;
}
