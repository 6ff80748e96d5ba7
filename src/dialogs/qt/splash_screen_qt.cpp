// Qt splash screen: a borderless window above the others in the middle of the screen with
// picture 112 and the program's name drawn on it. Qt widgets live on the GUI thread, so the
// main thread shows and paints it and keeps events going for start-up's 500 ms pause; a
// timer hides it 1.75 s after it appeared, and so does any message box that opens first.
#include "dialogs/splash_screen.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QThread>
#include <QWidget>

namespace {

constexpr int SPLASH_PAUSE_MS = 500;

class splash_window : public QWidget {
public:
    splash_window()
        : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("splash"));
        setAttribute(Qt::WA_DeleteOnClose);
        setFixedSize(SPLASH_WIDTH, SPLASH_HEIGHT);
        picture = QPixmap(QStringLiteral(":/112.png"));
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A box of the start-up must not be covered: the splash goes before it shows.
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox *>(watched))
            close();
        return false;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawPixmap(rect(), picture);
        QFont title = font();
        title.setPixelSize(54);
        title.setBold(true);
        p.setFont(title);
        p.setPen(QColor(0, 0, 0, 110));
        p.drawText(QRect(3, 33, width(), 70), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Pelmora"));
        p.setPen(QColor(240, 246, 255));
        p.drawText(QRect(0, 30, width(), 70), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Pelmora"));
        QFont line = font();
        line.setPixelSize(16);
        p.setFont(line);
        p.setPen(QColor(190, 210, 235));
        p.drawText(QRect(0, 96, width(), 24), Qt::AlignHCenter, QStringLiteral("your programs on a 3D floor"));
    }

private:
    QPixmap picture;
};

QPointer<splash_window> splash_screen_window;

}  // namespace

void splash_screen_display()
{
    if (splash_screen_window)
        return;
    auto *w = new splash_window();
    splash_screen_window = w;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        w->move(area.x() + area.width() / 2 - SPLASH_WIDTH / 2, area.y() + area.height() / 2 - SPLASH_HEIGHT / 2);
    }
    w->show();
    w->raise();
    QTimer::singleShot((int)SPLASH_SHOWN_MS, w, [w]() { w->close(); });
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < SPLASH_PAUSE_MS) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

void splash_screen_hide()
{
    if (splash_screen_window)
        splash_screen_window->close();
}

int splash_screen_visible()
{
    return splash_screen_window && splash_screen_window->isVisible();
}
