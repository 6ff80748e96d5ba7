// Qt platform: single instance and hand-over. The sockets are plain POSIX
// (support/instance_link); this file only wakes the server from Qt's event loop, through a
// notifier on its descriptor and a timer for its next deadline.
#include "platform/instance.h"
#include "platform/event_queue.h"
#include "support/instance_link.h"
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>

static_assert(INSTANCE_HAND_OVER_TAG == (int)INSTANCE_LINK_TAG, "one wire format");
static_assert(INSTANCE_BUFFER_SIZE == INSTANCE_LINK_FIELD_SIZE, "one wire format");

constexpr int INSTANCE_QT_MODAL_RETRY_MS = 100;

static QSocketNotifier *instance_qt_notifier;
static QTimer *instance_qt_timer;
static int instance_qt_accepting = 0;

static int instance_qt_receive(const char *text)
{
    return app_receive_hand_over(text);
}

void instance_hand_over_result(int opened)
{
    instance_link_answer_now(opened);
}

// A hand-over waits while a box, dialog or menu of ours is open, or a transition plays: it
// must not change the page under them. The receipt has gone out already.
static int instance_qt_modal_open()
{
    return QApplication::activeModalWidget() || QApplication::activePopupWidget() || evq_modal_depth() > 0;
}

static void instance_qt_service()
{
    uint32_t now = instance_link_now_ms();
    instance_link_service(now);
    int wait = instance_link_wait_ms(now);
    if (instance_qt_accepting && instance_link_waiting() > 0) {
        if (instance_qt_modal_open()) {
            wait = wait < 0 || wait > INSTANCE_QT_MODAL_RETRY_MS ? INSTANCE_QT_MODAL_RETRY_MS : wait;
        } else {
            instance_link_drain(instance_qt_receive);   // may run nested event loops
            if (!instance_qt_timer)
                return;   // stopped inside the hand-over
            wait = instance_link_wait_ms(instance_link_now_ms());
        }
    }
    if (wait >= 0)
        instance_qt_timer->start(wait);
    else
        instance_qt_timer->stop();
}

int instance_hand_over_or_claim(const char *text)
{
    char why[512];
    int result = instance_link_hand_over_or_claim(text, why, sizeof why);
    switch (result) {
    case INSTANCE_LINK_OPENED: return INSTANCE_OPENED;
    case INSTANCE_LINK_NOT_OPENED: return INSTANCE_NOT_OPENED;
    case INSTANCE_LINK_NO_ANSWER: return INSTANCE_NO_ANSWER;
    case INSTANCE_LINK_GONE: return INSTANCE_GONE;
    case INSTANCE_LINK_TOO_LONG: return INSTANCE_TOO_LONG;
    case INSTANCE_LINK_ALONE:
        fprintf(stderr, "%s\n", why);
        return INSTANCE_FIRST;
    default: return INSTANCE_FIRST;
    }
}

void instance_serve()
{
    int fd = instance_link_poll_fd();
    if (fd < 0 || instance_qt_notifier)
        return;
    instance_qt_notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(instance_qt_notifier, &QSocketNotifier::activated, [] { instance_qt_service(); });
    instance_qt_timer = new QTimer();
    instance_qt_timer->setSingleShot(true);
    QObject::connect(instance_qt_timer, &QTimer::timeout, [] { instance_qt_service(); });
    instance_qt_service();
}

void instance_accept_hand_overs()
{
    instance_qt_accepting = 1;
    if (instance_qt_notifier)
        instance_qt_service();
}

void instance_stop()
{
    instance_qt_accepting = 0;
    delete instance_qt_notifier;
    instance_qt_notifier = nullptr;
    delete instance_qt_timer;
    instance_qt_timer = nullptr;
    instance_link_stop();
}
