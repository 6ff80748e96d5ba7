// Start-up stopwatch for the X display: runs a command and reports how long after its exec
// the first top-level window was mapped and when that window first received pixels.
// Events, not polling: MapNotify on the root (substructure) and XDamage on the window.
//   pelmora_start_watch [--timeout MS] -- COMMAND [ARGS...]
// Prints "map_ms frame_ms" (frame_ms is -1 when no pixels came before the timeout), then
// ends the command. Exit status 0 when the window was mapped.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

static double watch_now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

// The window's own errors (a window gone before its damage object was made) are not ours.
static int watch_ignore_error(Display *, XErrorEvent *)
{
    return 0;
}

static pid_t watch_start(char **argv)
{
    pid_t pid = fork();
    if (pid == 0) {
        // The command never outlives the stopwatch, however the stopwatch ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        execvp(argv[0], argv);
        fprintf(stderr, "pelmora_start_watch: cannot run %s: %s\n", argv[0], strerror(errno));
        _exit(127);
    }
    return pid;
}

// Ends the command: a polite signal first, then a hard one after a second.
static void watch_stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; i++) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Waits for X events until deadline_ms; 0 when the deadline passed first.
static int watch_wait(Display *dpy, double deadline_ms)
{
    while (!XPending(dpy)) {
        double left = deadline_ms - watch_now_ms();
        if (left <= 0)
            return 0;
        pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, left > 50 ? 50 : (int)left + 1);
    }
    return 1;
}

int main(int argc, char **argv)
{
    int timeout_ms = 10000, first = 1;
    for (; first < argc && strcmp(argv[first], "--") != 0; first++) {
        if (strcmp(argv[first], "--timeout") == 0 && first + 1 < argc)
            timeout_ms = atoi(argv[++first]);
    }
    if (first + 1 >= argc) {
        fprintf(stderr, "usage: pelmora_start_watch [--timeout MS] -- COMMAND [ARGS...]\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(nullptr);
    int damage_event = 0, damage_error = 0;
    if (!dpy || !XDamageQueryExtension(dpy, &damage_event, &damage_error)) {
        fprintf(stderr, "pelmora_start_watch: no X display with the DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(watch_ignore_error);
    Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    double start = watch_now_ms();
    pid_t pid = watch_start(argv + first + 1);
    double deadline = start + timeout_ms, map_ms = -1, frame_ms = -1;
    Window shown = 0;
    Damage damage = 0;
    while (frame_ms < 0 && watch_wait(dpy, deadline)) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == MapNotify && !shown && e.xmap.event == root && !e.xmap.override_redirect) {
            map_ms = watch_now_ms() - start;
            shown = e.xmap.window;
            // Pixels painted by the map itself came before this; the next damage is drawing.
            damage = XDamageCreate(dpy, shown, XDamageReportNonEmpty);
            XFlush(dpy);
        } else if (e.type == damage_event + XDamageNotify && shown) {
            frame_ms = watch_now_ms() - start;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = 0;
            break;
        }
    }
    printf("%.1f %.1f\n", map_ms, frame_ms);
    fflush(stdout);
    if (damage)
        XDamageDestroy(dpy, damage);
    XCloseDisplay(dpy);
    if (pid > 0)
        watch_stop(pid);
    return map_ms >= 0 ? 0 : 1;
}
