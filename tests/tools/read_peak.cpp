// Peak memory of one reader: forks a child that reads one file with the page, options,
// model or material library reader, and prints the child's peak resident size and that of
// a child that reads nothing, in kilobytes, so a test can compare them with the file size.
//
//   pelmora_read_peak page|options|model|library FILE
//
// For "options", FILE is the data folder that holds Pelmora/options.xml. Prints
// "peak KB baseline KB result R" and exits 0, or 2 on a usage error.
#include "models/model.h"
#include "page/node.h"
#include "storage/options.h"
#include "storage/xml.h"
#include "support/paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

static int read_peak_read(const char *kind, const char *file)
{
    std::string path = file;
    if (strcmp(kind, "page") == 0) {
        page_properties props{};
        int renamed = 0;
        return xml_read_page(file, &props, &renamed);
    }
    if (strcmp(kind, "options") == 0) {
        str_copy(local_data_location, file, sizeof local_data_location);
        exe_location[0] = 0;
        options_set_defaults();
        return xml_load_options();
    }
    if (strcmp(kind, "model") == 0) {
        size_t slash = path.rfind('/');
        std::string folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        str_copy(object_dir_location, folder.c_str(), sizeof object_dir_location);
        model_record m;
        int result = model_load(name.c_str(), &m, 1.0f);
        model_unload(&m);
        return result;
    }
    if (strcmp(kind, "library") == 0) {
        material_record *materials = nullptr;
        int total = material_load(file, &materials);
        material_unload(materials);
        return total > 0 ? 0 : 1;
    }
    return -1;
}

// Runs the read (or nothing) in a child; its peak resident size in kilobytes.
static long read_peak_child(const char *kind, const char *file, int *result)
{
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0)
        _exit(kind ? read_peak_read(kind, file) & 0xff : 0);
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status))
        return -1;
    *result = WEXITSTATUS(status);
    return usage.ru_maxrss;
}

int main(int argc, char **argv)
{
    static const char *const kinds[] = {"page", "options", "model", "library"};
    int known = 0;
    for (const char *k : kinds)
        known |= argc == 3 && strcmp(argv[1], k) == 0;
    if (!known) {
        fprintf(stderr, "usage: pelmora_read_peak page|options|model|library FILE\n");
        return 2;
    }
    node_init_nodes();
    model_init();
    int ignored = 0, result = 0;
    long baseline = read_peak_child(nullptr, nullptr, &ignored);
    long peak = read_peak_child(argv[1], argv[2], &result);
    if (baseline < 0 || peak < 0)
        return 1;
    printf("peak %ld baseline %ld result %d\n", peak, baseline, result);
    return 0;
}
