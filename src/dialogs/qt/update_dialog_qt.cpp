// The "New version available" dialog as a Qt widget: the offer, "Download Pelmora" and
// Cancel with the 20-step progress bar beside them, and picture 146 painted at (10, 13).
// What it shows and does comes from dialogs/update_dialog; this file only draws that state
// and carries the download thread's notifications over to the main thread, each one a
// blocking queued call, so the thread waits until the dialog has taken it.
#include "dialogs/update_ui.h"
#include "dialogs/dialog_center.h"
#include "dialogs/update_dialog.h"
#include "platform/event_queue.h"
#include "platform/sys.h"
#include "platform/qt/qt_window.h"
#include "scene/scene.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int UPDATE_QT_PICTURE_X = 10, UPDATE_QT_PICTURE_Y = 13, UPDATE_QT_PICTURE_SIZE = 32;
constexpr int UPDATE_QT_TEXT_LEFT = 52;
constexpr int UPDATE_QT_WIDTH = 400;

class update_qt_dialog : public QDialog {
public:
    update_qt_dialog()
    {
        setWindowTitle(QStringLiteral("New version available"));
        picture = QImage(QStringLiteral(":/146.png"));
        text = new QLabel(this);
        text->setObjectName(QStringLiteral("update_text"));
        text->setWordWrap(true);
        text->setMinimumHeight(UPDATE_QT_PICTURE_SIZE);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        progress = new QProgressBar(this);
        progress->setObjectName(QStringLiteral("update_progress"));
        progress->setRange(0, UPDATE_DIALOG_CHUNKS);
        progress->setTextVisible(false);
        download = new QPushButton(QStringLiteral("Download Pelmora"), this);
        download->setObjectName(QStringLiteral("update_download"));
        download->setDefault(true);
        cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("update_cancel"));
        cancel->setAutoDefault(false);

        // The progress bar shares the buttons' row, left of them: hidden, it leaves no blank
        // band between the text and the buttons.
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(progress, 1);
        buttons->addWidget(download);
        buttons->addWidget(cancel);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(UPDATE_QT_TEXT_LEFT, UPDATE_QT_PICTURE_Y, 10, 10);
        column->addWidget(text);
        column->addLayout(buttons);
        setFixedWidth(UPDATE_QT_WIDTH);

        QObject::connect(download, &QPushButton::clicked, this, [this] { start_download(); });
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
        update_dialog_open(&state);
        show_state();
        // The hidden progress bar keeps its place in the row, so the buttons stay at the
        // right and the dialog never changes its size.
        QSizePolicy keep = progress->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        progress->setSizePolicy(keep);
        adjustSize();
    }

    void take_notification(int code, int value)
    {
        update_dialog_notify(&state, code, value);
        show_state();
        end_when_done();
    }

    // Cancel, Escape, the close button and a signal all come here.
    void reject() override
    {
        update_dialog_cancel(&state);
        end_when_done();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QDialog::paintEvent(event);
        QPainter painter(this);
        painter.drawImage(QRect(UPDATE_QT_PICTURE_X, UPDATE_QT_PICTURE_Y, UPDATE_QT_PICTURE_SIZE,
                                UPDATE_QT_PICTURE_SIZE),
                          picture);
    }

private:
    void start_download();

    void show_state()
    {
        text->setText(QString::fromUtf8(state.text));
        progress->setValue(state.progress_position);
        progress->setVisible(state.progress_visible != 0);
        download->setEnabled(state.download_enabled != 0);
        cancel->setEnabled(state.cancel_enabled != 0);
    }

    void end_when_done()
    {
        if (state.result == 0 || ending)
            return;
        ending = true;
        const int result = state.result;
        if (state.end_after_ms == 0)
            done(result);
        else
            QTimer::singleShot((int)state.end_after_ms, this, [this, result] { done(result); });
    }

    update_dialog_state state{};
    QImage picture;
    QLabel *text = nullptr;
    QProgressBar *progress = nullptr;
    QPushButton *download = nullptr;
    QPushButton *cancel = nullptr;
    bool ending = false;
};

// The notifications' way to the main thread: an object living there for the whole run
// (a thread may still be downloading after its dialog has gone), and the open dialog.
QObject *update_qt_relay = nullptr;
update_qt_dialog *update_qt_open = nullptr;

// On the main thread: the open dialog takes it; after the dialog ended, an ended state
// does (which deletes a verified installer nobody will start).
void update_qt_deliver(int code, int value)
{
    if (update_qt_open) {
        update_qt_open->take_notification(code, value);
        return;
    }
    update_dialog_state ended{};
    ended.result = 2;
    update_dialog_notify(&ended, code, value);
}

// On the download thread: waits until the main thread has handled the notification.
void update_qt_notify(void *, int code, int value)
{
    QMetaObject::invokeMethod(update_qt_relay, [code, value] { update_qt_deliver(code, value); },
                              Qt::BlockingQueuedConnection);
}

void update_qt_dialog::start_download()
{
    update_dialog_download(&state, update_qt_notify, nullptr);
    show_state();
    end_when_done();
}

// Over the main window's client area, 50 pixels inside the screen where it would leave it.
void update_qt_center_on_main_window(QWidget *dialog)
{
    QWindow *main = qt_main_window();
    if (!main)
        return;
    const QRect client = main->geometry();
    const QSize size = dialog->frameGeometry().size();
    int x = 0, y = 0;
    dialog_center_position(client.x(), client.y(), client.width(), client.height(), size.width(), size.height(),
                           screen_size_x, screen_size_y, &x, &y);
    dialog->move(x, y);
}

}  // namespace

int update_ui_dialog_new_version()
{
    // On the way out after a signal nothing is shown: the answer is Cancel.
    if (sys_signalled())
        return SYS_IDCANCEL;
    if (!update_qt_relay)
        update_qt_relay = new QObject;   // never deleted: late notifications still find it
    update_qt_dialog dialog;
    qt_window_parent_dialog(&dialog);
    update_qt_center_on_main_window(&dialog);
    update_qt_open = &dialog;
    evq_modal_enter(EVQ_MODAL_QUEUE_INPUT);
    int result = dialog.exec();
    evq_modal_leave();
    update_qt_open = nullptr;
    return result == AUTO_UPDATE_DIALOG_END ? AUTO_UPDATE_DIALOG_END : SYS_IDCANCEL;
}
