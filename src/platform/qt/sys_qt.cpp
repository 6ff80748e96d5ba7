// Qt platform: message boxes on the main window, the quit request of the message loop, and
// SIGTERM/SIGINT, which end the program in every state. In unattended mode (--render, tests)
// a box is written to standard error and answered with its default button, so nothing ever
// blocks a run without a user.
#include "platform/sys.h"
#include "platform/event_queue.h"
#include "platform/window.h"
#include "platform/qt/qt_window.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QString>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

static volatile sig_atomic_t sys_qt_quit_posted = 0;
static volatile sig_atomic_t sys_qt_signals_seen = 0;
static int sys_qt_unattended = 0;

void sys_post_quit() { sys_qt_quit_posted = 1; }
int sys_quit_posted() { return sys_qt_quit_posted; }
int sys_signalled() { return sys_qt_signals_seen > 0; }
void sys_set_unattended(int unattended) { sys_qt_unattended = unattended; }

// ---- signals ---------------------------------------------------------------------------------
// The handler only sets flags and writes one byte into a pipe whose notifier wakes the event
// loop (also inside a modal loop), where the modal loops are cancelled. It is installed
// without SA_RESTART, so a system call blocking the main thread returns EINTR; a signal that
// the kernel gave to another thread (Qt's, the GL driver's) is passed on to the main thread
// for that reason. A second signal ends the program at once, for a shutdown that hangs.

static int sys_qt_wake_pipe[2] = {-1, -1};
static pthread_t sys_qt_main_thread;

static void sys_qt_on_signal(int sig)
{
    if (!pthread_equal(pthread_self(), sys_qt_main_thread)) {
        pthread_kill(sys_qt_main_thread, sig);
        return;
    }
    if (sys_qt_signals_seen > 0) {
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    int saved = errno;
    sys_qt_signals_seen = 1;
    sys_qt_quit_posted = 1;
    char byte = 1;
    ssize_t written = write(sys_qt_wake_pipe[1], &byte, 1);
    (void)written;
    errno = saved;
}

static void sys_qt_on_wake()
{
    char bytes[64];
    while (read(sys_qt_wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
    qt_cancel_modal_loops();
}

void qt_watch_signals()
{
    sys_qt_main_thread = pthread_self();
    if (pipe2(sys_qt_wake_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        auto *notifier = new QSocketNotifier(sys_qt_wake_pipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, sys_qt_on_wake);
    }
    struct sigaction action = {};
    action.sa_handler = sys_qt_on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;   // no SA_RESTART: blocking calls return EINTR
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void qt_cancel_modal_loops()
{
    // Bounded: a widget that refuses to close is not asked forever.
    for (int i = 0; i < 32; i++) {
        QWidget *w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (!w)
            return;
        auto *box = qobject_cast<QMessageBox *>(w);
        auto *dialog = qobject_cast<QDialog *>(w);
        if (box && box->escapeButton())
            box->escapeButton()->click();
        else if (dialog)
            dialog->reject();
        else
            w->close();
    }
}

// ---- the display going away ------------------------------------------------------------------
// When the connection to the display breaks, Qt's X11 client warns and calls exit(), and its
// Wayland client warns and calls _exit(), which runs no exit handler at all. So the warning
// itself ends the program here (exit() is the fallback, a fatal message too): the hook keeps
// what must be kept, and the process ends before anything else of the exit runs, as the
// objects of Qt and of its plugins are not usable any more.

static int (*volatile sys_qt_display_lost_hook)();
static QtMessageHandler sys_qt_previous_handler;

// How Qt's platform plugins say that the display connection broke.
static const char *const sys_qt_connection_lost[] = {
    "The X11 connection broke",
    "The Wayland connection broke",
    "The Wayland connection experienced a fatal error",
};
static const int SYS_QT_CONNECTION_LOST_TOTAL = sizeof sys_qt_connection_lost / sizeof sys_qt_connection_lost[0];

void sys_set_display_lost_hook(int (*hook)()) { sys_qt_display_lost_hook = hook; }

// Qt's threads may each find the connection broken: the first one runs the hook and ends the
// process; any other waits for that end instead of ending it halfway through the hook.
static std::atomic<int> sys_qt_ending{0};

static void sys_qt_end_unasked()
{
    if (!sys_qt_display_lost_hook)
        return;
    if (sys_qt_ending.exchange(1) != 0)
        for (;;)
            pause();
    fprintf(stderr, "pelmora: the connection to the display was lost\n");
    sys_qt_display_lost_hook();
    fflush(nullptr);
    _exit(1);
}

static int sys_qt_says_connection_lost(const QString &text)
{
    for (int i = 0; i < SYS_QT_CONNECTION_LOST_TOTAL; i++)
        if (text.startsWith(QLatin1String(sys_qt_connection_lost[i])))
            return 1;
    return 0;
}

static void sys_qt_on_message(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (sys_qt_previous_handler)
        sys_qt_previous_handler(type, context, text);
    if (type == QtFatalMsg || sys_qt_says_connection_lost(text))
        sys_qt_end_unasked();
}

void qt_watch_display()
{
    atexit(sys_qt_end_unasked);
    sys_qt_previous_handler = qInstallMessageHandler(sys_qt_on_message);
}

// ---- message boxes -----------------------------------------------------------------------------

static int sys_qt_default_button(int buttons)
{
    return buttons == SYS_MB_OK ? SYS_IDOK : SYS_IDYES;
}

static QMessageBox::Icon sys_qt_icon(int icon)
{
    switch (icon) {
    case SYS_MB_ICONSTOP: return QMessageBox::Critical;
    case SYS_MB_ICONQUESTION: return QMessageBox::Question;
    case SYS_MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case SYS_MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

static QMessageBox::StandardButtons sys_qt_buttons(int buttons)
{
    switch (buttons) {
    case SYS_MB_YESNO: return QMessageBox::Yes | QMessageBox::No;
    case SYS_MB_YESNOCANCEL: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
    }
}

static int sys_qt_result(int pressed)
{
    switch (pressed) {
    case QMessageBox::Yes: return SYS_IDYES;
    case QMessageBox::No: return SYS_IDNO;
    case QMessageBox::Cancel: return SYS_IDCANCEL;
    default: return SYS_IDOK;
    }
}

// The answer of a box left by Escape: OK, No, or Cancel.
static int sys_qt_cancel_button(int buttons)
{
    return buttons == SYS_MB_YESNO ? SYS_IDNO : buttons == SYS_MB_YESNOCANCEL ? SYS_IDCANCEL : SYS_IDOK;
}

// After a signal no box is shown: the program is on its way out and answers "cancel".
int sys_message_box(const char *text, const char *caption, int flags)
{
    int buttons = flags & 0x0f;
    if (sys_qt_signals_seen > 0)
        return sys_qt_cancel_button(buttons);
    if (sys_qt_unattended || !qApp) {
        fprintf(stderr, "%s: %s\n", caption, text);
        return sys_qt_default_button(buttons);
    }
    QMessageBox box(sys_qt_icon(flags & 0xf0), QString::fromUtf8(caption),
                    QString::fromUtf8(text), sys_qt_buttons(buttons));
    qt_window_parent_dialog(&box);
    evq_modal_enter(EVQ_MODAL_QUEUE_INPUT);
    int pressed = box.exec();
    evq_modal_leave();
    if (sys_qt_signals_seen > 0)
        return sys_qt_cancel_button(buttons);
    return sys_qt_result(pressed);
}
