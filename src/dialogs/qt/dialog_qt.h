// Qt side of the dialogs: the pieces every dialog window shares (running modally on the
// main window, centring, the hyperlink label, the model preview widget) and the entry
// points of the windows for tests that drive them.
#pragma once
#include "dialogs/model_viewer.h"
#include <QLabel>
#include <QOpenGLWidget>
#include <QTimer>
#include <functional>

class QDialog;
class QWidget;

// Runs the dialog modally on the main window, centred on it, with the main window's input
// held back meanwhile. DIALOG_OK when it was accepted, else DIALOG_CANCEL (also when a
// signal is ending the program).
int dialog_qt_exec(QDialog *dialog);
// Centres the dialog on the main window, kept on the screen.
void dialog_center_on_parent(QWidget *dialog);
// The OK and Cancel row of a dialog (buttons named "ok" and "cancel", for the tests),
// accepting and rejecting it.
class QDialogButtonBox;
QDialogButtonBox *dialog_ok_cancel(QDialog *dialog);
// The themed tab-page background: Qt's style already draws it, so there is nothing to do.
void enable_xp_theme(QWidget *widget);

// A label made into a link: hand cursor, underlined while the pointer is over it, and a
// click reported through on_click.
class dialog_hyperlink : public QLabel {
public:
    explicit dialog_hyperlink(const QString &text, QWidget *parent = nullptr);
    std::function<void()> on_click;
    bool underlined() const { return font().underline(); }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The model preview: a GL widget with a context of its own, repainted about 60 times a
// second (a steady timer; each frame turns the model by one step).
class model_viewer_widget : public QOpenGLWidget {
public:
    explicit model_viewer_widget(QWidget *parent = nullptr);
    ~model_viewer_widget() override;
    // Message 1025: the model shown from now on (-1 stops all drawing).
    void set_model(int model_id);
    model_viewer_motion motion;
    int frames_drawn = 0;

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void release_gl();
    // Sets the viewport and projection when the framebuffer's device size changed: after a
    // resize, and when the dialog went to a screen of another pixel ratio.
    void follow_device_size();
    QMetaObject::Connection context_going;
    QTimer frame_timer;
    uint32_t floor_texture = 0;
    bool gl_ready = false;
    int device_width = 0, device_height = 0;
};

// The preview inside its one-pixel light grey frame, as the dialogs place it.
QWidget *dialog_viewer_frame(model_viewer_widget *viewer, QWidget *parent);

// The 16 x 16 tree pictures: 0 command, 1 separator, 2 submenu.
QIcon dialog_tree_icon(int type);

// The model chooser of the object and page dialogs: category and model lists, the preview
// and "<" ">", kept in step with the chooser's data (and the preview with its selection).
struct dialog_models;
class QComboBox;
class QPushButton;
class QFormLayout;
class dialog_model_picker {
public:
    // Adds "Category:", "Model:", the preview and the buttons to form.
    dialog_model_picker(QWidget *parent, QFormLayout *form, dialog_models *models);
    void show_selection();   // lists, selection and the preview from the data
    QComboBox *category;
    QComboBox *model;
    QPushButton *previous;
    QPushButton *next;
    model_viewer_widget *viewer;

private:
    void fill_models();
    dialog_models *m;
};
