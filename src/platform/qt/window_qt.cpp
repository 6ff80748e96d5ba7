// Qt platform: the application object, the event pump, the screen, and the main window as
// a QWindow with a compatibility-profile QOpenGLContext. Qt input events become sys_event
// records pushed into the input ring (never a call into the application); sizes and
// positions are logical pixels, the framebuffer and read-back device pixels.
#include "platform/window.h"
#include "platform/event_queue.h"
#include "platform/sys.h"
#include "platform/qt/qt_window.h"
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDropEvent>
#include <QExposeEvent>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QScreen>
#include <QSurfaceFormat>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <GL/gl.h>
#include <GL/glext.h>
#include <clocale>
#include <cmath>
#include <cstring>
#include <vector>

static QApplication *window_qt_app;
static QTimer *window_qt_wake_timer;

// ---- key codes ---------------------------------------------------------------------------

struct window_qt_key { int qt_key; int vk; };
static const window_qt_key window_qt_keys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME}, {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN}, {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
};
constexpr int WINDOW_QT_KEY_TOTAL = sizeof window_qt_keys / sizeof window_qt_keys[0];

static int window_qt_virtual_key(const QKeyEvent *e)
{
    int k = e->key();
    // The number pad's plus and minus have codes of their own, as on the keyboards the
    // codes come from.
    if (e->modifiers() & Qt::KeypadModifier) {
        if (k == Qt::Key_Plus)
            return VK_ADD;
        if (k == Qt::Key_Minus)
            return VK_SUBTRACT;
    }
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        return VK_F1 + (k - Qt::Key_F1);
    for (int i = 0; i < WINDOW_QT_KEY_TOTAL; i++)
        if (window_qt_keys[i].qt_key == k)
            return window_qt_keys[i].vk;
    return 0;
}

static int window_qt_button(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return SYS_BUTTON_LEFT;
    case Qt::RightButton: return SYS_BUTTON_RIGHT;
    case Qt::MiddleButton: return SYS_BUTTON_MIDDLE;
    default: return 0;
    }
}

// The button a move is made with: left before middle before right, 0 for none.
static int window_qt_held_button(Qt::MouseButtons held)
{
    if (held & Qt::LeftButton)
        return SYS_BUTTON_LEFT;
    if (held & Qt::MiddleButton)
        return SYS_BUTTON_MIDDLE;
    if (held & Qt::RightButton)
        return SYS_BUTTON_RIGHT;
    return 0;
}

// ---- drops -----------------------------------------------------------------------------------

// One line of a drop: a local file as its path, any other address as its encoded text.
static QString window_qt_drop_line(const QUrl &url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    return url.toString(QUrl::FullyEncoded);
}

// The dropped things, one a line: the URL list (file managers, desktop menus, browsers'
// links), else the lines of plain text (an address dragged from a browser's address bar),
// "file:" lines turned into paths. Empty when the drop carries neither.
static QString window_qt_drop_items(const QMimeData *data)
{
    QStringList lines;
    if (data->hasUrls()) {
        for (const QUrl &url : data->urls())
            if (url.isValid() && !url.isEmpty() && !window_qt_drop_line(url).contains('\n'))
                lines << window_qt_drop_line(url);
    } else if (data->hasText()) {
        for (const QString &raw : data->text().split('\n')) {
            QString line = raw.trimmed();
            if (line.startsWith("file:", Qt::CaseInsensitive))
                line = QUrl(line).toLocalFile();
            if (!line.isEmpty())
                lines << line;
        }
    }
    return lines.join('\n');
}

static int window_qt_drop_acceptable(const QMimeData *data)
{
    return data && (data->hasUrls() || data->hasText());
}

// ---- the main window ---------------------------------------------------------------------------

constexpr int WINDOW_QT_PLACES = 4;

static void window_qt_push(int type)
{
    sys_event ev{};
    ev.type = type;
    evq_push(&ev);
}

class window_qt_main : public QWindow {
public:
    window_qt_main()
    {
        setSurfaceType(QWindow::OpenGLSurface);
        // On a screen of another pixel ratio the logical size stays but the framebuffer
        // changes: a resize record makes the application set its viewport again and make
        // its text for the new ratio.
        QObject::connect(this, &QWindow::screenChanged, [this] { push_resize(); });
        QObject::connect(this, &QWindow::windowStateChanged, [this](Qt::WindowState s) { state_changed(s); });
    }

    // The place the window returns to from maximised: moves and resizes are recorded while
    // the window is in its normal state.
    gl_window_rect normal_place() const { return places[0]; }
    void set_normal_place(const gl_window_rect &r)
    {
        for (int i = WINDOW_QT_PLACES - 1; i > 0; i--)
            places[i] = places[i - 1];
        places[0] = r;
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Close) {
            window_qt_push(SYS_EV_CLOSE);
            e->ignore();   // the application decides whether to quit
            return true;
        }
        if (e->type() == QEvent::InputMethodQuery) {
            auto *query = static_cast<QInputMethodQueryEvent *>(e);
            if (query->queries() & Qt::ImEnabled)
                query->setValue(Qt::ImEnabled, true);
            query->accept();
            return true;
        }
        if (e->type() == QEvent::InputMethod) {
            push_committed_text(static_cast<QInputMethodEvent *>(e)->commitString());
            e->accept();
            return true;
        }
        if (e->type() == QEvent::FocusOut)
            window_qt_push(SYS_EV_FOCUS_OUT);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        if (e->type() == QEvent::DevicePixelRatioChange)
            push_resize();
#endif
        if (e->type() == QEvent::Leave)
            window_qt_push(SYS_EV_MOUSE_LEAVE);
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove)
            return drag_over(static_cast<QDragMoveEvent *>(e));
        if (e->type() == QEvent::Drop)
            return drop(static_cast<QDropEvent *>(e));
        return QWindow::event(e);
    }
    // Anything with addresses or text may be dropped, as a copy: the dropped files stay
    // where they are.
    bool drag_over(QDragMoveEvent *e)
    {
        if (!window_qt_drop_acceptable(e->mimeData())) {
            e->ignore();
            return true;
        }
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return true;
    }
    bool drop(QDropEvent *e)
    {
        const QString items = window_qt_drop_items(e->mimeData());
        if (items.isEmpty()) {
            e->ignore();
            return true;
        }
        e->setDropAction(Qt::CopyAction);
        e->accept();
        const QPointF at = e->position();
        evq_push_drop((int)std::floor(at.x()), (int)std::floor(at.y()), items.toUtf8().constData());
        return true;
    }
    void exposeEvent(QExposeEvent *) override
    {
        // A ratio changed without a screen change (the screen's scale was set anew) shows
        // first as an expose at the new ratio.
        if (devicePixelRatio() != resized_at_ratio)
            push_resize();
        if (isExposed())
            evq_post_expose();
    }
    double resized_at_ratio = 0;
    void push_resize()
    {
        resized_at_ratio = devicePixelRatio();
        sys_event ev{};
        ev.type = SYS_EV_RESIZE;
        ev.width = width();
        ev.height = height();
        evq_push(&ev);
    }
    void resizeEvent(QResizeEvent *) override
    {
        record_place();
        push_resize();
    }
    void moveEvent(QMoveEvent *) override { record_place(); }
    void record_place()
    {
        if (windowStates() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
            return;
        gl_window_rect r = {x(), y(), width(), height()};
        const gl_window_rect &last = places[0];
        if (r.x != last.x || r.y != last.y || r.width != last.width || r.height != last.height)
            set_normal_place(r);
    }
    // The window manager may report the maximised size before the maximised state: then
    // the newest records are of the maximised window, and the place before them is kept.
    void state_changed(Qt::WindowState s)
    {
        if (s != Qt::WindowMaximized && s != Qt::WindowFullScreen)
            return;
        QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
        if (width() * 10 < screen.width() * 9 || height() * 10 < screen.height() * 8)
            return;   // still at its normal size: the state came first
        for (int i = 0; i < WINDOW_QT_PLACES; i++) {
            if (places[i].width != width() || places[i].height != height()) {
                if (i > 0 && places[i].width > 0)
                    set_normal_place(places[i]);
                return;
            }
        }
    }
    // While a button is held Qt keeps sending the window the mouse's moves, also beyond its
    // edges: a position left of or above the window is negative (rounded down, so half a
    // pixel outside is -1, not 0).
    void send_mouse(int type, QMouseEvent *e)
    {
        sys_event ev{};
        ev.type = type;
        ev.x = (int)std::floor(e->position().x());
        ev.y = (int)std::floor(e->position().y());
        ev.button = type == SYS_EV_MOUSE_MOVE ? window_qt_held_button(e->buttons()) : window_qt_button(e->button());
        evq_push(&ev);
    }
    void mousePressEvent(QMouseEvent *e) override { send_mouse(SYS_EV_BUTTON_DOWN, e); }
    void mouseReleaseEvent(QMouseEvent *e) override { send_mouse(SYS_EV_BUTTON_UP, e); }
    // Qt reports the second press of a double-click as a press and then the double-click;
    // the double-click replaces that press, so the window sees press, release, double-click,
    // release, and the second press grabs nothing.
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        sys_event ev{};
        ev.type = SYS_EV_DOUBLE_CLICK;
        ev.x = (int)std::floor(e->position().x());
        ev.y = (int)std::floor(e->position().y());
        ev.button = window_qt_button(e->button());
        if (!evq_replace_newest(SYS_EV_BUTTON_DOWN, &ev))
            evq_push(&ev);
    }
    void mouseMoveEvent(QMouseEvent *e) override { send_mouse(SYS_EV_MOUSE_MOVE, e); }
    void wheelEvent(QWheelEvent *e) override
    {
        sys_event ev{};
        ev.type = SYS_EV_WHEEL;
        ev.x = (int)e->position().x();
        ev.y = (int)e->position().y();
        // Smooth-scrolling touchpads send many small deltas, which the application adds up;
        // a device that reports only pixels counts a pixel as one unit of angle.
        ev.wheel_delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->pixelDelta().y();
        if (ev.wheel_delta != 0)
            evq_push(&ev);
    }
    void send_key(int type, QKeyEvent *e)
    {
        sys_event ev{};
        ev.type = type;
        ev.key = window_qt_virtual_key(e);
        if (type == SYS_EV_KEY_DOWN) {
            const QByteArray text = e->text().toUtf8();
            if (text.size() < SYS_EVENT_TEXT_SIZE)
                memcpy(ev.text, text.constData(), (size_t)text.size());
        }
        evq_push(&ev);
    }
    // Text an input method composed (a word of Chinese, a character built from several keys)
    // arrives as key-down records without a key, a few characters each, whole characters only.
    void push_committed_text(const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        for (qsizetype at = 0; at < bytes.size();) {
            qsizetype n = bytes.size() - at < SYS_EVENT_TEXT_SIZE - 1 ? bytes.size() - at : SYS_EVENT_TEXT_SIZE - 1;
            while (n > 0 && at + n < bytes.size() && (bytes[at + n] & 0xC0) == 0x80)
                n--;
            if (n == 0)
                break;
            sys_event ev{};
            ev.type = SYS_EV_KEY_DOWN;
            memcpy(ev.text, bytes.constData() + at, (size_t)n);
            evq_push(&ev);
            at += n;
        }
    }
    void keyPressEvent(QKeyEvent *e) override { send_key(SYS_EV_KEY_DOWN, e); }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        if (!e->isAutoRepeat())
            send_key(SYS_EV_KEY_UP, e);
    }

private:
    gl_window_rect places[WINDOW_QT_PLACES] = {};
};

// Plain pointers, made and deleted by gl_window_create and gl_window_destroy: an object with
// a destructor at exit would run it after Qt is gone when Qt ends the process itself (the
// display connection lost).
static window_qt_main *window_qt_window;
static QOpenGLContext *window_qt_context;


QWindow *qt_main_window()
{
    return window_qt_window;
}

void qt_window_parent_dialog(QWidget *dialog)
{
    if (!window_qt_window)
        return;
    dialog->winId();   // makes the native window so it can get a transient parent
    if (dialog->windowHandle())
        dialog->windowHandle()->setTransientParent(window_qt_window);
}

// ---- start and pump ---------------------------------------------------------------------------

#ifndef PELMORA_APP_ID
#define PELMORA_APP_ID "org.pelmora.pelmora"
#endif

// How the desktop matches the window to the installed desktop entry: the X11 window class
// "pelmora" (the entry's StartupWMClass, whatever name the program was started by) and the
// Wayland app id (the entry's name); the icon is the one built into the program.
static void window_qt_identify()
{
    QCoreApplication::setApplicationName("pelmora");
    QGuiApplication::setDesktopFileName(PELMORA_APP_ID);
    QIcon icon;
    static const int sizes[] = {48, 128, 256};
    for (int size : sizes) {
        QString name = QString(":/icons/pelmora-%1.png").arg(size);
        if (QFile::exists(name))   // programs built without the icon (tests) keep Qt's
            icon.addFile(name, QSize(size, size));
    }
    if (!icon.isNull())
        QGuiApplication::setWindowIcon(icon);
}

// GNOME, and Wayland sessions other than KDE's (whose own theme brings its dialogs), offer
// their file chooser through the XDG desktop portal: Qt's portal theme, where installed,
// then shows it for every file dialog. A theme the user chose stays; the variable is
// taken back once Qt has read it, so the programs the launcher starts never inherit it.
static int window_qt_use_portal_dialogs()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORMTHEME"))
        return 0;
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP").toUpper();
    const bool wayland = qgetenv("XDG_SESSION_TYPE") == "wayland" || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (!desktop.contains("GNOME") && !(wayland && !desktop.contains("KDE")))
        return 0;
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platformthemes/libqxdgdesktopportal.so";
    if (!QFile::exists(plugin))
        return 0;
    qputenv("QT_QPA_PLATFORMTHEME", "xdgdesktopportal");
    return 1;
}

void sys_init(int *argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const int portal = window_qt_use_portal_dialogs();
    window_qt_app = new QApplication(*argc, argv);
    if (portal)
        qunsetenv("QT_QPA_PLATFORMTHEME");
    qt_watch_signals();
    qt_watch_display();
    // Qt takes over the desktop's locale; page, options and model files always use ".".
    setlocale(LC_NUMERIC, "C");
    window_qt_app->setQuitOnLastWindowClosed(false);
    window_qt_identify();
    window_qt_wake_timer = new QTimer();
    window_qt_wake_timer->setSingleShot(true);
    window_qt_wake_timer->setTimerType(Qt::PreciseTimer);
}

void sys_process_events(uint32_t wait_ms)
{
    QCoreApplication::sendPostedEvents();
    QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance();
    if (wait_ms == 0 || !d) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // The wake timer bounds the wait, so the loop is back in time for its next deadline.
    window_qt_wake_timer->start((int)wait_ms);
    d->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    window_qt_wake_timer->stop();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}


void gl_window_screen_size(int *width, int *height)
{
    QScreen *s = QGuiApplication::primaryScreen();
    if (!s) {
        *width = 1280;
        *height = 1024;
        return;
    }
    *width = s->size().width();
    *height = s->size().height();
}

int gl_window_screens(gl_window_rect *out, int cap)
{
    int n = 0;
    for (QScreen *s : QGuiApplication::screens()) {
        if (n >= cap)
            break;
        QRect g = s->geometry();
        out[n++] = {g.x(), g.y(), g.width(), g.height()};
    }
    return n;
}

int gl_window_normal_place(gl_window_rect *out)
{
    if (!window_qt_window)
        return 1;
    *out = window_qt_window->normal_place();
    return out->width > 0 && out->height > 0 ? 0 : 1;
}

void gl_window_set_place(const gl_window_rect *place)
{
    if (!window_qt_window)
        return;
    window_qt_window->setGeometry(place->x, place->y, place->width, place->height);
    // A window not shown yet reports no move: the place asked for is its place until the
    // window manager says otherwise.
    if (!(window_qt_window->windowStates() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        window_qt_window->set_normal_place(*place);
}

double gl_window_device_pixel_ratio()
{
    if (window_qt_window)
        return window_qt_window->devicePixelRatio();
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->devicePixelRatio() : 1.0;
}

// ---- window and context ---------------------------------------------------------------------

static QSurfaceFormat window_qt_format(int samples)
{
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setVersion(2, 1);
    f.setRedBufferSize(8);
    f.setGreenBufferSize(8);
    f.setBlueBufferSize(8);
    f.setAlphaBufferSize(samples > 0 ? 8 : 0);
    f.setDepthBufferSize(16);
    f.setStencilBufferSize(0);
    f.setSamples(samples > 0 ? samples : 0);
    f.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    f.setSwapInterval(0);   // the main loop paces itself
    return f;
}

// Until its first frame the context is current on a surface of its own, not on the window.
// Qt's Wayland client makes the window's drawing surface on the first makeCurrent, at the
// size it knows then; before the window is shown it has no decorations yet, so a surface
// made that early leaves no room for the title bar, and the frame is drawn over it.
static QOffscreenSurface *window_qt_setup_surface;

int gl_window_create(const char *title, int x, int y, int width, int height, int samples)
{
    gl_window_destroy();
    window_qt_window = new window_qt_main();
    window_qt_window->setFormat(window_qt_format(samples));
    window_qt_window->setTitle(QString::fromUtf8(title));
    // A request: Wayland compositors place windows themselves and ignore the position.
    window_qt_window->setGeometry(x, y, width, height);
    window_qt_window->set_normal_place({x, y, width, height});
    window_qt_window->setMinimumSize(QSize(640, 480));
    window_qt_window->create();
    window_qt_setup_surface = new QOffscreenSurface();
    window_qt_setup_surface->setFormat(window_qt_window->requestedFormat());
    window_qt_setup_surface->create();
    window_qt_context = new QOpenGLContext();
    window_qt_context->setFormat(window_qt_window->requestedFormat());
    if (!window_qt_context->create() || !window_qt_context->makeCurrent(window_qt_setup_surface)) {
        gl_window_destroy();
        return 1;
    }
    return 0;
}

void gl_window_destroy()
{
    if (window_qt_context)
        window_qt_context->doneCurrent();
    delete window_qt_context;
    window_qt_context = nullptr;
    delete window_qt_setup_surface;
    window_qt_setup_surface = nullptr;
    delete window_qt_window;
    window_qt_window = nullptr;
}

int gl_window_samples()
{
    if (!window_qt_context)
        return 0;
    int s = window_qt_context->format().samples();
    return s < 0 ? 0 : s;
}

// Called before every frame, not only once: on Wayland, when Qt draws the decorations,
// makeCurrent binds the framebuffer the frame is drawn into (made once the decorations
// exist, and made again after a resize), and swapBuffers copies it in below the title bar.
void gl_window_make_current()
{
    if (window_qt_context && window_qt_window)
        window_qt_context->makeCurrent(window_qt_window);
}

// The frame leaves alpha as the drawing passes wrote it, but a surface with an alpha channel
// is blended by the compositor: Qt's Wayland client asks for one whenever it draws the
// window decorations itself. Alpha is set to 1 across the frame, so the window is opaque.
static void window_qt_make_opaque()
{
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
}

void gl_window_swap()
{
    if (!window_qt_context || !window_qt_window || !window_qt_window->isExposed())
        return;
    if (window_qt_context->format().alphaBufferSize() > 0)
        window_qt_make_opaque();
    window_qt_context->swapBuffers(window_qt_window);
}

void gl_window_show()
{
    if (window_qt_window)
        window_qt_window->show();
}

void gl_window_hide()
{
    if (window_qt_window)
        window_qt_window->hide();
}

void gl_window_raise()
{
    if (!window_qt_window)
        return;
    if (window_qt_window->windowStates() & Qt::WindowMinimized)
        window_qt_window->showNormal();
    window_qt_window->raise();
    window_qt_window->requestActivate();
}

int gl_window_is_foreground()
{
    return window_qt_window && window_qt_window->isActive() ? 1 : 0;
}

int gl_window_is_maximised()
{
    return window_qt_window && (window_qt_window->windowStates() & Qt::WindowMaximized) ? 1 : 0;
}

void gl_window_set_maximised(int maximised)
{
    if (!window_qt_window)
        return;
    if (maximised)
        window_qt_window->showMaximized();
    else
        window_qt_window->showNormal();
}


int gl_window_save_png(const char *path)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    int w = viewport[2], h = viewport[3];
    if (w <= 0 || h <= 0)
        return 1;
    std::vector<unsigned char> pixels((size_t)w * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Where Qt draws the title bar itself the frame is in a framebuffer object, which has
    // no back buffer to name.
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glReadBuffer(framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    QImage image(pixels.data(), w, h, w * 4, QImage::Format_RGBA8888);
    QImage opaque = image.mirrored().convertToFormat(QImage::Format_RGB888);
    // Qt turns quality 80 into zlib's fastest level: a picture is written in a few
    // milliseconds and is still a fraction of the raw pixels.
    return opaque.save(QString::fromLocal8Bit(path), "PNG", 80) ? 0 : 1;
}

int gl_window_is_minimised()
{
    return window_qt_window && (window_qt_window->windowStates() & Qt::WindowMinimized) ? 1 : 0;
}

int gl_window_is_exposed()
{
    return window_qt_window && window_qt_window->isExposed() ? 1 : 0;
}
