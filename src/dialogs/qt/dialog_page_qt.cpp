// Qt page properties dialog: name, description, "Link to an existing page file" with the
// file name and Browse, the model chooser with its preview, OK with its checks.
#include "dialogs/dialog_page.h"
#include "dialogs/qt/dialog_limit_qt.h"
#include "dialogs/dialog_ui.h"
#include "dialogs/qt/dialog_qt.h"
#include "support/paths.h"
#include "support/utf8.h"
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Edits the caller's dialog_page_state in place through a modal form. The constructor fills the
// widgets from the state. A tick of the link box goes into the state at once, and the picker works
// directly on the state's models, while the text fields are copied back only in accept(). accept()
// then has dialog_page_confirm check and write the page, and the window closes only when that
// reports success.
class dialog_page_window : public QDialog {
public:
    explicit dialog_page_window(dialog_page_state *state);
    void accept() override;

private:
    void show_link();
    void browse();
    // Borrowed from the caller of dialog_ui_page; it must outlive the window.
    dialog_page_state *s;
    QLineEdit *name, *description, *file_name;
    QCheckBox *link;
    QLabel *file_label;
    QPushButton *browse_button;
    // Not a QWidget, so Qt's parent ownership doesn't cover it; the unique_ptr frees it with the
    // window.
    std::unique_ptr<dialog_model_picker> picker;
};

dialog_page_window::dialog_page_window(dialog_page_state *state) : s(state)
{
    // A negative node_id means the page does not exist yet; the same test locks the link box for
    // existing pages.
    setWindowTitle(s->node_id >= 0 ? QStringLiteral("Page Properties") : QStringLiteral("New Page"));
    auto *form = new QFormLayout();
    name = new QLineEdit(QString::fromUtf8(s->name), this);
    name->setObjectName(QStringLiteral("name"));
    dialog_limit_edit(name, NODE_NAME_MAX);
    description = new QLineEdit(QString::fromUtf8(s->description), this);
    description->setObjectName(QStringLiteral("description"));
    dialog_limit_edit(description, NODE_DESCRIPTION_MAX);
    form->addRow(QStringLiteral("Name:"), name);
    form->addRow(QStringLiteral("Description:"), description);
    link = new QCheckBox(QStringLiteral("Link to an existing page file"), this);
    link->setObjectName(QStringLiteral("link"));
    link->setChecked(s->link_existing);
    link->setEnabled(s->node_id < 0);
    form->addRow(link);
    file_label = new QLabel(QStringLiteral("File Name:"), this);
    file_name = new QLineEdit(QString::fromUtf8(s->file_name), this);
    file_name->setObjectName(QStringLiteral("file_name"));
    file_name->setMaxLength(260);
    browse_button = new QPushButton(QStringLiteral("Browse..."), this);
    browse_button->setObjectName(QStringLiteral("browse"));
    // Push buttons in a QDialog are auto-default, so Enter could otherwise press Browse instead of
    // OK.
    browse_button->setAutoDefault(false);
    auto *file_row = new QHBoxLayout();
    file_row->addWidget(file_name, 1);
    file_row->addWidget(browse_button);
    form->addRow(file_label, file_row);
    picker = std::make_unique<dialog_model_picker>(this, form, &s->models);
    auto *buttons = dialog_ok_cancel(this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Connected after setChecked, so filling the form does not run it. The state is updated first
    // because show_link reads the state, not the box.
    connect(link, &QCheckBox::toggled, this, [this](bool ticked) {
        dialog_page_set_link(s, ticked);
        show_link();
    });
    connect(browse_button, &QPushButton::clicked, this, [this]() { browse(); });
    show_link();
    picker->show_selection();
    name->setFocus();
}

// The file controls are on only while a new page object links to a file.
void dialog_page_window::show_link()
{
    // With node_id -1 and the box ticked this is true; with node_id 7 it is false whatever
    // link_existing holds.
    const bool on = s->node_id < 0 && s->link_existing;
    file_name->setEnabled(on);
    browse_button->setEnabled(on);
    file_label->setEnabled(on);
}

void dialog_page_window::browse()
{
    char start[261];
    // The temporary QByteArray lives until the end of this statement, so the pointer is valid only
    // during the call.
    dialog_page_browse_start(file_name->text().toUtf8().constData(), start);
    QFileDialog chooser(this, QStringLiteral("Browse"), QString::fromUtf8(page_dir_location));
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setNameFilters({QStringLiteral("Pelmora Pages (*.pelm)"), QStringLiteral("All Files (*)")});
    // A typed name without a dot gets the suffix: "intro" becomes "intro.pelm".
    chooser.setDefaultSuffix(QStringLiteral("pelm"));
    if (start[0])
        chooser.selectFile(QString::fromUtf8(start));
    // Cancel leaves the file name field as it was.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    char text[261];
    dialog_page_browse_result(chooser.selectedFiles().first().toUtf8().constData(), text);
    // Only the field changes here; the state gets the name in accept().
    file_name->setText(QString::fromUtf8(text));
}

void dialog_page_window::accept()
{
    // The fields must be in the state before dialog_page_confirm, which is handed only the state.
    // They stay there even if the check fails.
    utf8_copy_field(s->name, sizeof s->name, name->text().toUtf8().constData(), NODE_NAME_MAX);
    utf8_copy_field(s->description, sizeof s->description, description->text().toUtf8().constData(),
                    NODE_DESCRIPTION_MAX);
    utf8_copy(s->file_name, file_name->text().toUtf8().constData(), sizeof s->file_name);
    int written = -1;
    if (dialog_page_confirm(s, &written) != DIALOG_PAGE_WRITTEN)
        return;   // the check's message was shown; the dialog stays
    // Ends exec() with Accepted, which dialog_qt_exec turns into DIALOG_OK.
    QDialog::accept();
}

}  // namespace

int dialog_ui_page(dialog_page_state *s)
{
    dialog_page_window window(s);
    return dialog_qt_exec(&window);
}
