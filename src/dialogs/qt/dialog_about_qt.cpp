// Qt About box: the picture, the version line, the maker's line, the product's address as a
// link (opened by the desktop; the box stays open), and the GL strings of the main window's
// context, all on white.
#include "dialogs/dialog_ui.h"
#include "dialogs/qt/dialog_qt.h"
#include "platform/process.h"
#include "platform/window.h"
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <GL/gl.h>

namespace {

// Builds a modal box on the stack from fixed texts and three strings asked of the GL driver, and
// returns what dialog_qt_exec gives. The main window's context is made current first and gl_text
// copies the driver's strings into QStrings, so the box needs no GL once it is being built. A null
// from glGetString becomes an empty QString, which leaves that row's value blank instead of
// failing.
QString gl_text(GLenum name)
{
    const GLubyte *text = glGetString(name);
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

}  // namespace

// The widgets and layouts are children of box or get adopted through its layout, so they go with
// the stack object when the function returns.
int dialog_ui_about()
{
    // The strings of the main window's context, read before any other context is current.
    gl_window_make_current();
    const QString vendor = gl_text(GL_VENDOR), renderer = gl_text(GL_RENDERER), version = gl_text(GL_VERSION);

    QDialog box;
    box.setWindowTitle(QStringLiteral("About Pelmora"));
    box.setAutoFillBackground(true);
    QPalette white = box.palette();
    // Just the window role of the copied palette changes; buttons keep the colours of their own
    // roles.
    white.setColor(QPalette::Window, Qt::white);
    box.setPalette(white);
    auto *picture = new QLabel(&box);
    picture->setPixmap(QPixmap(QStringLiteral(":/114.png")));
    // The label keeps this size even when the picture does not load, so the text beside it does
    // not shift.
    picture->setFixedSize(150, 150);
    auto *version_line = new QLabel(QString::fromUtf8(dialog_about_version), &box);
    version_line->setObjectName(QStringLiteral("version"));
    QFont bold = version_line->font();
    bold.setBold(true);
    version_line->setFont(bold);
    auto *maker = new QLabel(QStringLiteral("A 3D program launcher, made by the Pelmora project."), &box);
    auto *link = new dialog_hyperlink(QString::fromUtf8(dialog_about_address), &box);
    link->setObjectName(QStringLiteral("link"));
    link->on_click = []() { platform_shell_open(dialog_about_address); };
    auto *card = new QGroupBox(QStringLiteral("Graphics card info"), &box);
    auto *form = new QFormLayout(card);
    // The three arrays run in step: index 1 gives the renderer string, the caption "Adapter type:"
    // and the object name "renderer". A further row needs an entry in each of them and a higher
    // loop bound.
    const QString values[3] = {vendor, renderer, version};
    const char *labels[3] = {"Manufacturer:", "Adapter type:", "Version:"};
    const char *names[3] = {"vendor", "renderer", "gl_version"};
    for (int i = 0; i < 3; i++) {
        auto *value = new QLabel(values[i], card);
        value->setObjectName(QString::fromUtf8(names[i]));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromUtf8(labels[i]), value);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    auto *text = new QVBoxLayout();
    text->addWidget(version_line);
    text->addWidget(maker);
    text->addWidget(link);
    text->addStretch(1);
    auto *top = new QHBoxLayout();
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto *layout = new QVBoxLayout(&box);
    layout->addLayout(top);
    layout->addWidget(card);
    layout->addWidget(buttons);
    return dialog_qt_exec(&box);
}
