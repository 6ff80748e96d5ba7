// Start-up stopwatch for the X display: runs a command and reports how long after its exec
// the first top-level window was mapped and when that window first received pixels.
// Events, not polling: MapNotify on the root (substructure) and XDamage on the window.
//   pelmora_start_watch [--timeout MS] [--count FROM_MS TO_MS] -- COMMAND [ARGS...]
// Prints "map_ms frame_ms" (frame_ms is -1 when no pixels came before the timeout), then
// ends the command. With --count it goes on watching and adds the number of frames put
// on the window between FROM_MS and TO_MS after the exec (the frames an idle launcher
// shows). Exit status 0 when the window was mapped.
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

struct watch_state {
    Display *dpy;
    Window root, shown;
    Damage damage;
    int damage_event;
    double start, map_ms, frame_ms;
    double count_from, count_to;   // milliseconds after exec; count_to 0: no counting
    int frames;
};

// One X event: the window mapped, or pixels put on it (re-armed for the next frame).
static void watch_handle(watch_state *w, XEvent *e)
{
    double t = watch_now_ms() - w->start;
    if (e->type == MapNotify && !w->shown && e->xmap.event == w->root && !e->xmap.override_redirect) {
        w->map_ms = t;
        w->shown = e->xmap.window;
        // Pixels painted by the map itself came before this; the next damage is drawing.
        w->damage = XDamageCreate(w->dpy, w->shown, XDamageReportNonEmpty);
        XFlush(w->dpy);
    } else if (e->type == w->damage_event + XDamageNotify && w->shown) {
        if (w->frame_ms < 0)
            w->frame_ms = t;
        if (t >= w->count_from && t < w->count_to)
            w->frames++;
        XDamageSubtract(w->dpy, w->damage, None, None);
        XFlush(w->dpy);
    }
}

int main(int argc, char **argv)
{
    watch_state w{};
    w.map_ms = w.frame_ms = -1;
    int timeout_ms = 10000, first = 1;
    for (; first < argc && strcmp(argv[first], "--") != 0; first++) {
        if (strcmp(argv[first], "--timeout") == 0 && first + 1 < argc)
            timeout_ms = atoi(argv[++first]);
        else if (strcmp(argv[first], "--count") == 0 && first + 2 < argc) {
            w.count_from = atof(argv[++first]);
            w.count_to = atof(argv[++first]);
        }
    }
    if (first + 1 >= argc) {
        fprintf(stderr, "usage: pelmora_start_watch [--timeout MS] [--count FROM_MS TO_MS] -- COMMAND [ARGS...]\n");
        return 2;
    }
    w.dpy = XOpenDisplay(nullptr);
    int damage_error = 0;
    if (!w.dpy || !XDamageQueryExtension(w.dpy, &w.damage_event, &damage_error)) {
        fprintf(stderr, "pelmora_start_watch: no X display with the DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(watch_ignore_error);
    w.root = DefaultRootWindow(w.dpy);
    XSelectInput(w.dpy, w.root, SubstructureNotifyMask);
    XSync(w.dpy, False);

    w.start = watch_now_ms();
    pid_t pid = watch_start(argv + first + 1);
    // Up to the first frame, then on to the end of the counting window and a second more,
    // so whoever samples the command alongside finds it still running.
    double deadline = w.start + timeout_ms;
    while (pid > 0 && watch_wait(w.dpy, deadline)) {
        XEvent e;
        XNextEvent(w.dpy, &e);
        watch_handle(&w, &e);
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            pid = 0;
        if (w.frame_ms >= 0 && w.count_to > 0)
            deadline = w.start + w.count_to + 1000;
        if (w.frame_ms >= 0 && w.count_to <= 0)
            break;
    }
    if (w.count_to > 0)
        printf("%.1f %.1f %d\n", w.map_ms, w.frame_ms, w.frames);
    else
        printf("%.1f %.1f\n", w.map_ms, w.frame_ms);
    fflush(stdout);
    if (w.damage)
        XDamageDestroy(w.dpy, w.damage);
    XCloseDisplay(w.dpy);
    if (pid > 0)
        watch_stop(pid);
    return w.map_ms >= 0 ? 0 : 1;
}
