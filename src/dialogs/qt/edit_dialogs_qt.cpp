// Qt widgets of the editing dialogs: the label text dialog (one 50-character line, OK and
// Cancel) and the custom page colour chooser (QColorDialog). Both are modal, owned by and
// centred on the main window; while they run, the main window's input waits in the ring.
#include "dialogs/edit_dialogs.h"
#include "dialogs/qt/dialog_limit_qt.h"
#include "platform/event_queue.h"
#include "platform/qt/qt_window.h"
#include "platform/sys.h"
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <cstring>

// Centres the dialog on the main window (on the screen before the window exists). A
// compositor may place it elsewhere; nothing depends on where it lands.
static void edit_dialogs_centre(QWidget *dialog)
{
    dialog->adjustSize();
    QRect over;
    if (QWindow *main = qt_main_window())
        over = main->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        over = screen->availableGeometry();
    if (over.isValid())
        dialog->move(over.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    qt_window_parent_dialog(dialog);
}

static int edit_dialogs_run(QDialog *dialog)
{
    evq_modal_enter(EVQ_MODAL_QUEUE_INPUT);
    const int result = dialog->exec();
    evq_modal_leave();
    // A signal left the dialog as if cancelled.
    return sys_signalled() ? QDialog::Rejected : result;
}

int edit_dialog_label(const char *title, const char *text, char *out, size_t cap)
{
    if (sys_signalled() || !qApp)
        return 2;
    QDialog dialog;
    dialog.setObjectName("label_dialog");
    dialog.setWindowTitle(QString::fromUtf8(title));
    auto *layout = new QVBoxLayout(&dialog);
    auto *prompt = new QLabel(QStringLiteral("Label Text:"), &dialog);
    auto *line = new QLineEdit(QString::fromUtf8(text), &dialog);
    line->setObjectName("label_text");
    dialog_limit_edit(line, EDIT_DIALOG_LABEL_CHARS);
    line->setMinimumWidth(line->fontMetrics().averageCharWidth() * 40);
    prompt->setBuddy(line);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(prompt);
    layout->addWidget(line);
    layout->addWidget(buttons);
    line->setFocus();
    line->selectAll();
    edit_dialogs_centre(&dialog);
    if (edit_dialogs_run(&dialog) != QDialog::Accepted)
        return 2;
    const QByteArray utf8 = line->text().toUtf8();
    if (cap > 0) {
        const size_t n = (size_t)utf8.size() < cap - 1 ? (size_t)utf8.size() : cap - 1;
        memcpy(out, utf8.constData(), n);
        out[n] = 0;
    }
    return 1;
}

int edit_dialog_colour(const char *title, const int start[3], int out[3], uint32_t custom[EDIT_DIALOG_CUSTOM_COLOURS])
{
    if (sys_signalled() || !qApp)
        return 0;
    // The chooser's custom colours are the caller's list: set before it opens, read back
    // after it closes (also after Cancel, as they were defined in it).
    for (int i = 0; i < EDIT_DIALOG_CUSTOM_COLOURS && i < QColorDialog::customCount(); i++)
        QColorDialog::setCustomColor(i, QColor::fromRgb(custom[i] & 0xffffff));
    QColorDialog dialog(QColor(start[0], start[1], start[2]));
    dialog.setObjectName("colour_dialog");
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QString::fromUtf8(title));
    edit_dialogs_centre(&dialog);
    const int result = edit_dialogs_run(&dialog);
    for (int i = 0; i < EDIT_DIALOG_CUSTOM_COLOURS && i < QColorDialog::customCount(); i++)
        custom[i] = QColorDialog::customColor(i).rgb() & 0xffffff;
    if (result != QDialog::Accepted)
        return 0;
    const QColor c = dialog.selectedColor();
    out[0] = c.red();
    out[1] = c.green();
    out[2] = c.blue();
    return 1;
}
