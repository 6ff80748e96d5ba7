// Qt dialog utilities: modal runs on the main window with its input held back, centring kept
// on the screen, the (empty) themed background, and the hyperlink label.
#include "dialogs/dialog_ui.h"
#include "dialogs/qt/dialog_qt.h"
#include "platform/event_queue.h"
#include "platform/qt/qt_window.h"
#include "platform/sys.h"
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

// Gives the dialogs their shared modal run and a few small widgets. dialog_qt_exec ties a dialog
// to the main window, centres it here, and holds the main window's input back while exec() runs,
// with a check for a program-ending signal on both sides. The other helpers stand alone and keep
// no state between calls.
void dialog_center_on_parent(QWidget *dialog)
{
    QWindow *main = qt_main_window();
    QScreen *screen = main ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The size must be settled first, as width() and height() go into the position below.
    dialog->adjustSize();
    const QRect parent = main ? main->geometry() : screen->geometry();
    const QRect area = screen->geometry();
    int x, y;
    // Works relative to the screen's corner, which is added back in move(). On a screen starting
    // at x 1920, a main window at 2020 is passed as 100, and a result of 300 moves the dialog to
    // 2220.
    dialog_center_position(parent.x() - area.x(), parent.y() - area.y(), parent.width(), parent.height(),
                           dialog->width(), dialog->height(), area.width(), area.height(), &x, &y);
    dialog->move(area.x() + x, area.y() + y);
}

QDialogButtonBox *dialog_ok_cancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    // accept() is virtual, so a window's own override runs its checks before closing.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void enable_xp_theme(QWidget *)
{
}

int dialog_qt_exec(QDialog *dialog)
{
    if (sys_signalled())
        return DIALOG_CANCEL;
    qt_window_parent_dialog(dialog);
    dialog_center_on_parent(dialog);
    // Must be paired with evq_modal_leave; the early return above comes before it, so no path
    // skips the leave.
    evq_modal_enter(EVQ_MODAL_QUEUE_INPUT);
    int result = dialog->exec();
    evq_modal_leave();
    // A signal during the run wins even over an accepted dialog.
    if (sys_signalled())
        return DIALOG_CANCEL;
    return result == QDialog::Accepted ? DIALOG_OK : DIALOG_CANCEL;
}

QIcon dialog_tree_icon(int type)
{
    static const char *const files[3] = {":/248.png", ":/250.png", ":/246.png"};
    // A type out of range, such as -1 or 3, gets picture 0.
    return QIcon(QString::fromUtf8(files[type >= 0 && type < 3 ? type : 0]));
}

QWidget *dialog_viewer_frame(model_viewer_widget *viewer, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("viewer_frame"));
    // The selector names the frame, so the border is not passed on to the viewer inside.
    frame->setStyleSheet(QStringLiteral("#viewer_frame { border: 1px solid rgb(211, 211, 211); }"));
    auto *layout = new QVBoxLayout(frame);
    // Keeps the viewer off the one-pixel border.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(viewer);
    return frame;
}

// ---- hyperlink ------------------------------------------------------------------------------

dialog_hyperlink::dialog_hyperlink(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    QPalette p = palette();   // black text: the underline on hover marks it as a link
    p.setColor(QPalette::WindowText, QColor(0, 0, 0));
    setPalette(p);
}

void dialog_hyperlink::enterEvent(QEnterEvent *event)
{
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QLabel::enterEvent(event);
}

void dialog_hyperlink::leaveEvent(QEvent *event)
{
    QFont f = font();
    f.setUnderline(false);
    setFont(f);
    QLabel::leaveEvent(event);
}

void dialog_hyperlink::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the label does not count as a click, and an empty on_click is skipped
    // because calling it would throw. The handler must not delete the label, which is still used
    // below.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && on_click)
        on_click();
    QLabel::mouseReleaseEvent(event);
}
