// Qt platform: message boxes on the main window and the quit request of the message loop.
// In unattended mode (--render, tests) a box is written to standard error and answered
// with its default button, so nothing ever blocks a run without a user.
#include "platform/sys.h"
#include "platform/window.h"
#include "platform/qt/qt_window.h"
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <csignal>
#include <cstdio>

static volatile sig_atomic_t sys_qt_quit_posted = 0;
static int sys_qt_unattended = 0;

void sys_post_quit() { sys_qt_quit_posted = 1; }
int platform_quit_posted() { return sys_qt_quit_posted; }
void platform_set_unattended(int unattended) { sys_qt_unattended = unattended; }
int platform_unattended() { return sys_qt_unattended; }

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

int sys_message_box(const char *text, const char *caption, int flags)
{
    int buttons = flags & 0x0f;
    if (sys_qt_unattended || !qApp) {
        fprintf(stderr, "%s: %s\n", caption, text);
        return sys_qt_default_button(buttons);
    }
    QMessageBox box(sys_qt_icon(flags & 0xf0), QString::fromUtf8(caption),
                    QString::fromUtf8(text), sys_qt_buttons(buttons));
    qt_window_parent_dialog(&box);
    return sys_qt_result(box.exec());
}
