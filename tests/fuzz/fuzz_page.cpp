// libFuzzer harness for page files: any bytes as a page must read without a fault, and a
// page that loads must write out as text that reads back to the same tables and, written
// again, to the same text.
#include "models/model.h"
#include "page/node.h"
#include "support/utf8.h"
#include "platform/null/sys_null.h"
#include "storage/options.h"
#include "storage/xml.h"
#include "support/paths.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

static char fuzz_page_path[600];
static char fuzz_again_path[600];

// The largest page: 255 objects of 50 actions with every text at its limit.
static constexpr long FUZZ_TEXT_MAX = 16L * 1024 * 1024;
static char *fuzz_first;
static char *fuzz_second;

static void fuzz_check(bool ok, const char *what)
{
    if (ok)
        return;
    fprintf(stderr, "fuzz_page: %s\n", what);
    abort();
}

static void fuzz_write(const char *path, const void *data, size_t size)
{
    FILE *f = fopen(path, "wb");
    fuzz_check(f != nullptr, "the scratch page cannot be written");
    if (size > 0)
        fwrite(data, 1, size, f);
    fclose(f);
}

// Every text of the tables is terminated inside its field and every link joins two nodes.
static void fuzz_check_tables()
{
    fuzz_check(node_total >= 0 && node_total <= MAX_NODES, "node_total out of range");
    fuzz_check(line_total >= 0 && line_total <= MAX_LINKS, "line_total out of range");
    for (int i = 0; i < node_total; i++) {
        const node_record &n = node[i];
        fuzz_check(n.type >= NODE_OBJECT && n.type <= NODE_LABEL, "a node of no known type");
        fuzz_check(memchr(n.name, 0, sizeof n.name) && utf8_count(n.name, strlen(n.name)) <= NODE_NAME_MAX &&
                       utf8_count(n.description, strlen(n.description)) <= NODE_DESCRIPTION_MAX,
                   "a node text beyond its field");
        fuzz_check(n.action_total >= 0 && n.action_total <= MAX_ACTIONS, "action_total out of range");
        fuzz_check(n.model_id >= 0 && n.model_id < models_total, "a model id outside the table");
        for (int j = 0; j < n.action_total; j++) {
            const action_record *a = n.actions[j];
            fuzz_check(a != nullptr, "an action slot in use is empty");
            fuzz_check(utf8_count(a->name, strlen(a->name)) <= ACTION_NAME_MAX, "an action name beyond its field");
            // Commands and icons are kept whole: each is one item, which ends at a "<".
            fuzz_check(a->command.find('<') == std::string::npos && a->icon.find('<') == std::string::npos,
                       "a command or icon that runs into the next element");
        }
    }
    for (int i = 0; i < line_total; i++)
        fuzz_check(line[i].from_id >= 0 && line[i].from_id < node_total && line[i].to_id >= 0 &&
                       line[i].to_id < node_total,
                   "a link to no node");
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The fuzzer may end without running exit handlers, so nothing is left lying around
    // between inputs: each input's files are removed as soon as it has been read.
    const char *tmp = getenv("TMPDIR");
    tmp = tmp && *tmp ? tmp : "/tmp";
    snprintf(fuzz_page_path, sizeof fuzz_page_path, "%s/pelmora_fuzz_page_%d.pelm", tmp, (int)getpid());
    snprintf(fuzz_again_path, sizeof fuzz_again_path, "%s/pelmora_fuzz_page_%d_again.pelm", tmp, (int)getpid());
    snprintf(page_dir_location, sizeof page_dir_location, "%s/", tmp);
    // A models folder that does not exist: no model name, however it climbs, can load a
    // file, and every node shows the default object.
    snprintf(object_dir_location, sizeof object_dir_location, "/nonexistent-pelmora-fuzz-models/");
    fuzz_first = static_cast<char *>(malloc(FUZZ_TEXT_MAX));
    fuzz_second = static_cast<char *>(malloc(FUZZ_TEXT_MAX));
    if (!fuzz_first || !fuzz_second)
        abort();
    options_set_defaults();
    model_init();
    node_init_nodes();
    // Naming the recording platform pulls it into the link for the core modules that use it.
    sys_null_reset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_write(fuzz_page_path, data, size);
    page_properties props{};
    int renamed = 0;
    int result = xml_read_page(fuzz_page_path, &props, &renamed);
    unlink(fuzz_page_path);
    fuzz_check(result >= 0 && result <= 5 && result != 1, "unexpected read result");
    fuzz_check(xml == nullptr, "the scan buffer was not released");
    fuzz_check_tables();
    if (result != 0)
        return 0;

    int nodes = node_total;
    int links = line_total;
    long first = xml_format_page(&props, fuzz_first, FUZZ_TEXT_MAX);
    fuzz_check(first > 0, "the page text does not fit");
    fuzz_write(fuzz_again_path, fuzz_first, (size_t)first);
    page_properties props_again = props;
    int again = xml_read_page(fuzz_again_path, &props_again, &renamed);
    unlink(fuzz_again_path);
    fuzz_check(again == 0, "a written page does not read back");
    fuzz_check(node_total == nodes, "a written page reads back with another node_total");
    fuzz_check(line_total == links, "a written page reads back with another line_total");
    fuzz_check_tables();
    long second = xml_format_page(&props_again, fuzz_second, FUZZ_TEXT_MAX);
    fuzz_check(second == first && memcmp(fuzz_first, fuzz_second, (size_t)first) == 0,
               "a written page writes back differently");
    return 0;
}
