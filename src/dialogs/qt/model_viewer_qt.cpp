// Qt model preview: a QOpenGLWidget with a context of its own that forwards to the preview's
// portable drawing and turning, with the turning cursors 227 and 229. Display lists made in
// its context are freed before the context goes, and the main window's context is made
// current again after each of its frames.
#include "dialogs/qt/dialog_qt.h"
#include "gl/vorn_gl.h"
#include "models/model_draw.h"
#include "platform/window.h"
#include "storage/options.h"
#include <QImage>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPixmap>
#include <QSurfaceFormat>
#include <GL/gl.h>
#include <cstring>
#include <vector>

static QCursor model_viewer_cursor(const char *file)
{
    if (!model_viewer_turns())
        return QCursor(Qt::ArrowCursor);
    return QCursor(QPixmap(QString::fromUtf8(file)), 15, 15);
}

model_viewer_widget::model_viewer_widget(QWidget *parent) : QOpenGLWidget(parent)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(16);
    format.setStencilBufferSize(0);
    const int samples = fsaa_possible && pelmora_options.good_graphics_card == 1 && pelmora_options.anti_aliasing == 1;
    format.setSamples(samples ? 4 : 0);
    setFormat(format);
    model_viewer_reset(&motion);
    setCursor(model_viewer_cursor(":/227.png"));
    setMinimumSize(200, 150);
    frame_timer.setInterval(16);
    connect(&frame_timer, &QTimer::timeout, this, [this]() { update(); });
    // The main loop picks under the mouse between frames without making its context current.
    connect(this, &QOpenGLWidget::frameSwapped, this, []() { gl_window_make_current(); });
    frame_timer.start();
}

// The context outlives this part of the widget (QOpenGLWidget's destructor removes it), so
// its signal must not reach release_gl once the widget is no longer a model_viewer_widget.
model_viewer_widget::~model_viewer_widget()
{
    QObject::disconnect(context_going);
    release_gl();
}

void model_viewer_widget::release_gl()
{
    if (!gl_ready)
        return;
    gl_ready = false;
    makeCurrent();
    model_free_display_lists();
    GLuint texture = floor_texture;
    glDeleteTextures(1, &texture);
    doneCurrent();
    gl_window_make_current();
}

void model_viewer_widget::set_model(int model_id)
{
    model_viewer_set_model(&motion, model_id);
    update();
}

void model_viewer_widget::initializeGL()
{
    QImage floor = QImage(QStringLiteral(":/222.png")).convertToFormat(QImage::Format_RGB888);
    std::vector<unsigned char> rgb((size_t)floor.width() * floor.height() * 3);
    for (int y = 0; y < floor.height(); y++)
        memcpy(&rgb[(size_t)y * floor.width() * 3], floor.constScanLine(y), (size_t)floor.width() * 3);
    floor_texture = model_viewer_gl_init(rgb.data(), floor.width(), floor.height(), fsaa_possible);
    gl_ready = true;
    // The context goes before the widget when its window closes: free its lists then.
    context_going = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this]() { release_gl(); });
}

void model_viewer_widget::follow_device_size()
{
    const qreal ratio = devicePixelRatioF();
    const int w = (int)(width() * ratio), h = (int)(height() * ratio);
    if (w == device_width && h == device_height)
        return;
    device_width = w;
    device_height = h;
    model_viewer_gl_resize(w, h);
}

void model_viewer_widget::resizeGL(int, int)
{
    device_width = device_height = 0;   // made again for the new size
    follow_device_size();
}

void model_viewer_widget::paintGL()
{
    if (motion.model_id == -1)
        return;
    follow_device_size();
    model_viewer_gl_draw(&motion, floor_texture);
    model_viewer_step(&motion);
    frames_drawn++;
}

void model_viewer_widget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    model_viewer_press(&motion, (int)event->position().x());
    setCursor(model_viewer_cursor(":/229.png"));
}

void model_viewer_widget::mouseMoveEvent(QMouseEvent *event)
{
    model_viewer_move(&motion, (int)event->position().x(), (event->buttons() & Qt::LeftButton) != 0,
                      (uint32_t)event->timestamp());
}

void model_viewer_widget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    model_viewer_release(&motion, (uint32_t)event->timestamp());
    setCursor(model_viewer_cursor(":/227.png"));
}
