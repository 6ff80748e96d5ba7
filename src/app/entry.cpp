// The program's entry: reads the command line, runs an author's tool when one is asked
// for, hands a page over to a running instance, or starts the launcher.
#include "app/keep_edits.h"
#include "app/pelmora.h"
#include "app/startup.h"
#include "app/tools.h"
#include "platform/instance.h"
#include "platform/sys.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "support/paths.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

static void app_usage()
{
    fprintf(stderr,
            "usage: pelmora [PAGE]\n"
            "       pelmora --convert-page IN OUT\n"
            "       pelmora --model-info FILE.obj\n"
            "       pelmora --list-models\n"
            "       pelmora --import-applications [PAGEFOLDER]\n"
            "       pelmora --render OUT.png [--size WxH] [PAGE]\n");
}

static int app_parse_size(const char *text, int *w, int *h)
{
    char tail = 0;
    return sscanf(text, "%dx%d%c", w, h, &tail) == 2 && *w > 0 && *h > 0 && *w <= 16384 && *h <= 16384;
}

void app_command_line_text(const char *page, char *out, int cap)
{
    out[0] = 0;
    if (!page || !app_names_page(page))
        return;
    char absolute[PATH_MAX];
    struct stat st;
    if ((strchr(page, '/') || stat(page, &st) == 0) && realpath(page, absolute))
        page = absolute;
    snprintf(out, cap, "\"%s\"", page);
}

// Exit status of a second start: 0 the running instance opened the page (or came
// forward), 2 it could not open it (or the path does not fit a hand-over), 1 no instance
// answered within 10 seconds or it went away before saying how it went.
static int app_hand_over_status(int instance)
{
    switch (instance) {
    case INSTANCE_OPENED:
        return 0;
    case INSTANCE_NOT_OPENED:
        return 2;
    case INSTANCE_TOO_LONG:
        fprintf(stderr, "pelmora: the page path is longer than %d characters and cannot be handed over\n",
                INSTANCE_BUFFER_SIZE - 3);
        return 2;
    case INSTANCE_NO_ANSWER:
        fprintf(stderr, "pelmora: the running instance did not answer\n");
        return 1;
    default:
        fprintf(stderr, "pelmora: the running instance went away before it answered\n");
        return 1;
    }
}

// A second start speaks to the running instance before the toolkit starts, so handing
// over costs no display connection; only the instance itself starts Qt.
static int app_launch(int argc, char **argv, const char *page)
{
    char buffer[PATH_MAX + 8];
    app_command_line_text(page, buffer, sizeof buffer);
    int instance = instance_hand_over_or_claim(buffer);
    if (instance != INSTANCE_FIRST)
        return app_hand_over_status(instance);
    sys_init(&argc, argv);
    // From here until the loop has ended, losing the display keeps unsaved edits as a
    // signal does.
    sys_set_display_lost_hook(keep_edits_on_exit);
    instance_serve();
    int result = app_start(buffer, 0, 0);
    if (result != 0) {
        sys_set_display_lost_hook(nullptr);
        instance_stop();
        return 0;
    }
    int status = app_main_loop();
    sys_set_display_lost_hook(nullptr);
    app_shutdown();
    return status;
}

int pelmora_main(int argc, char **argv)
{
    if (argc >= 2 && strcmp(argv[1], "--convert-page") == 0) {
        if (argc != 4)
            return app_usage(), 2;
        return tool_convert_page(argv[2], argv[3]);
    }
    if (argc >= 2 && strcmp(argv[1], "--model-info") == 0) {
        if (argc != 3)
            return app_usage(), 2;
        return tool_model_info(argv[2]);
    }
    if (argc >= 2 && strcmp(argv[1], "--list-models") == 0)
        return tool_list_models();
    if (argc >= 2 && strcmp(argv[1], "--import-applications") == 0) {
        if (argc > 3)
            return app_usage(), 2;
        return tool_import_applications(argc == 3 ? argv[2] : nullptr);
    }
    if (argc >= 2 && strcmp(argv[1], "--render") == 0) {
        if (argc < 3)
            return app_usage(), 2;
        int w = 0, h = 0;
        const char *page = nullptr;
        for (int i = 3; i < argc; i++) {
            if (strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
                if (!app_parse_size(argv[++i], &w, &h))
                    return app_usage(), 2;
            } else if (!page) {
                page = argv[i];
            } else {
                return app_usage(), 2;
            }
        }
        sys_init(&argc, argv);
        sys_set_unattended(1);
        return app_render(argv[2], page, w, h);
    }
    if (argc > 2 || (argc == 2 && argv[1][0] == '-' && argv[1][1] == '-'))
        return app_usage(), 2;
    return app_launch(argc, argv, argc == 2 ? argv[1] : nullptr);
}
