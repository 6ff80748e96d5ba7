// Qt options dialog: the General, Actions and Graphics tabs with every check box mapped to
// its option by one table, the colour list with "Custom" and its chooser, the zoom slider,
// the page folder edit with its folder chooser, the Graphics enabling rules, and OK.
#include "dialogs/dialog_options.h"
#include "dialogs/dialog_ui.h"
#include "dialogs/qt/dialog_qt.h"
#include "gl/vorn_gl.h"
#include "platform/qt/qt_window.h"
#include "support/paths.h"
#include "support/utf8.h"
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstddef>

namespace {

// Shows a dialog_options_state in three tabs and writes the controls back to it on OK. The
// options_boxes table ties a check box to its page, its group and its field: the page builders
// walk it to create the boxes, the constructor ticks them from s->edit, and collect stores them
// through the same offsets. "Enhanced graphics" is passed to the state as soon as it is toggled,
// because other boxes are enabled by it. The page numbers double as tab indexes, so the tabs have
// to be added in this order.
enum { PAGE_GENERAL, PAGE_ACTIONS, PAGE_GRAPHICS };
// The first four pick the boxes for a titled frame. GROUP_NONE goes with the Graphics page, whose
// boxes are picked by page instead.
enum { GROUP_PAGES, GROUP_MISC, GROUP_BEHAVIOUR, GROUP_APPEARANCE, GROUP_NONE };

// One row of the check box table. The offset lets a single loop read and write different options,
// provided that it belongs to an int32_t member.
struct options_box {
    int page;
    int group;
    const char *text;
    const char *object_name;
    size_t offset;     // of the int32 option in options_record
    int dependent;     // DIALOG_OPTIONS_* of a box "Enhanced graphics" switches, else -1
};

// In the order the pages show them.
const options_box options_boxes[] = {
    {PAGE_GENERAL, GROUP_PAGES, "Show home page title", "show_home_page_title", offsetof(options_record, show_home_page_title), -1},
    {PAGE_GENERAL, GROUP_PAGES, "Maintain zoom level between pages", "maintain_zoom_level", offsetof(options_record, maintain_zoom_level), -1},
    {PAGE_GENERAL, GROUP_MISC, "Confirm object deletion", "confirm_object_delete", offsetof(options_record, confirm_object_delete), -1},
    {PAGE_GENERAL, GROUP_MISC, "Confirm page file deletion", "confirm_page_file_delete", offsetof(options_record, confirm_page_file_delete), -1},
    {PAGE_GENERAL, GROUP_MISC, "Remember last 3D model used", "remember_last_model", offsetof(options_record, remember_last_model), -1},
    {PAGE_GENERAL, GROUP_MISC, "Display splash screen", "splash_screen", offsetof(options_record, splash_screen), -1},
    {PAGE_GENERAL, GROUP_MISC, "Check for updates automatically", "check_for_updates", offsetof(options_record, check_for_updates), -1},
    {PAGE_GENERAL, GROUP_MISC, "Type to find", "type_to_find", offsetof(options_record, type_to_find), -1},
    {PAGE_ACTIONS, GROUP_BEHAVIOUR, "Double-Click runs Action 1", "action_double_click_run", offsetof(options_record, action_double_click_run), -1},
    {PAGE_ACTIONS, GROUP_BEHAVIOUR, "Exit after running Action 1", "action_exit_action_1", offsetof(options_record, action_exit_action_1), -1},
    {PAGE_ACTIONS, GROUP_BEHAVIOUR, "Exit after running any Action", "action_exit_any", offsetof(options_record, action_exit_any), -1},
    {PAGE_ACTIONS, GROUP_APPEARANCE, "Show Action menu title bar", "action_menu_title", offsetof(options_record, action_menu_title), -1},
    {PAGE_ACTIONS, GROUP_APPEARANCE, "Show Action menu application icons", "action_menu_icons", offsetof(options_record, action_menu_icons), -1},
    {PAGE_GRAPHICS, GROUP_NONE, "Disable start-up graphics card warnings", "disable_graphics_card_warning", offsetof(options_record, disable_graphics_card_warning), -1},
    {PAGE_GRAPHICS, GROUP_NONE, "Enhanced graphics", "good_graphics_card", offsetof(options_record, good_graphics_card), -1},
    {PAGE_GRAPHICS, GROUP_NONE, "Page zoom transition", "zoom_transition", offsetof(options_record, zoom_transition), DIALOG_OPTIONS_ZOOM_TRANSITION},
    {PAGE_GRAPHICS, GROUP_NONE, "Page inertia", "floor_inertia", offsetof(options_record, floor_inertia), DIALOG_OPTIONS_FLOOR_INERTIA},
    {PAGE_GRAPHICS, GROUP_NONE, "Draw reflections", "reflections", offsetof(options_record, reflections), DIALOG_OPTIONS_REFLECTIONS},
    {PAGE_GRAPHICS, GROUP_NONE, "Text shadows", "text_shadows", offsetof(options_record, text_shadows), DIALOG_OPTIONS_TEXT_SHADOWS},
    {PAGE_GRAPHICS, GROUP_NONE, "Object transitions", "object_transitions", offsetof(options_record, object_transitions), DIALOG_OPTIONS_OBJECT_TRANSITIONS},
    {PAGE_GRAPHICS, GROUP_NONE, "Object rotation", "object_rotation", offsetof(options_record, object_rotation), DIALOG_OPTIONS_OBJECT_ROTATION},
    {PAGE_GRAPHICS, GROUP_NONE, "Object inertia", "object_inertia", offsetof(options_record, object_inertia), DIALOG_OPTIONS_OBJECT_INERTIA},
    {PAGE_GRAPHICS, GROUP_NONE, "Anti-aliasing", "anti_aliasing", offsetof(options_record, anti_aliasing), DIALOG_OPTIONS_ANTI_ALIASING},
};
constexpr int options_box_total = (int)(sizeof options_boxes / sizeof options_boxes[0]);
// The pages have 8, 5 and 10 boxes. A new row needs this number raised, and a page and group that
// one of the builders picks up, or its pointer in boxes stays null.
static_assert(options_box_total == 23, "every check box of the three pages");

// The offset counts bytes, hence the step through char. The result points into o and is valid as
// long as o is.
int32_t *options_field(options_record *o, const options_box &b)
{
    return reinterpret_cast<int32_t *>(reinterpret_cast<char *>(o) + b.offset);
}

// The colour chooser's own 16 custom colours and last colour, kept for the run.
QColor options_custom_colours[16];
// False until the custom chooser has run once; its custom colours start out white until then.
bool options_custom_colours_set = false;

class dialog_options_window : public QDialog {
public:
    explicit dialog_options_window(dialog_options_state *state);
    void accept() override;

private:
    QWidget *make_general();
    QWidget *make_actions();
    QWidget *make_graphics();
    QCheckBox *add_box(int index, QWidget *parent, QBoxLayout *layout);
    void show_enabling();
    void choose_custom();
    void choose_folder();
    void collect();

    dialog_options_state *s;
    QTabWidget *tabs;
    // Has the same index as options_boxes. The page builders fill it, and the loops in the
    // constructor, show_enabling and collect use the pointers without a null test.
    QCheckBox *boxes[options_box_total] = {};
    QComboBox *colour;
    QSlider *zoom;
    QLineEdit *folder;
};

// The width that shows the field's whole text: its advance, the frame and the text margins,
// at least the 310 pixels of an ordinary field and at most three fifths of the screen.
static int dialog_options_qt_folder_width(QLineEdit *field)
{
    // A path 400 pixels wide in a font with an average character of 7 pixels gives 400 + 14 + 12 =
    // 426.
    const int text = field->fontMetrics().horizontalAdvance(field->text()) + 2 * field->fontMetrics().averageCharWidth() + 12;
    const QScreen *screen = field->screen() ? field->screen() : QGuiApplication::primaryScreen();
    // A screen 1920 pixels wide allows 1152; with no screen known the limit is 1200.
    const int limit = screen ? screen->availableGeometry().width() * 3 / 5 : 1200;
    // The lower bound is applied last and wins: on a screen 500 pixels wide the limit is 300, yet
    // the result is 310.
    return std::max(310, std::min(text, limit));
}

dialog_options_window::dialog_options_window(dialog_options_state *state) : s(state)
{
    setWindowTitle(QStringLiteral("Options"));
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->addTab(make_general(), QStringLiteral("General"));
    tabs->addTab(make_actions(), QStringLiteral("Actions"));
    tabs->addTab(make_graphics(), QStringLiteral("Graphics"));
    enable_xp_theme(tabs);
    auto *buttons = dialog_ok_cancel(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    // Ticked after the three pages are built, since ticking "Enhanced graphics" fires its toggled
    // handler, which walks the dependent boxes on that page. A stored value other than 1 shows as
    // unticked.
    for (int i = 0; i < options_box_total; i++)
        boxes[i]->setChecked(*options_field(&s->edit, options_boxes[i]) == 1);
    // Needed even after the loop: toggled does not fire when "Enhanced graphics" starts unticked,
    // and the anti-aliasing box may have been ticked since the handler ran.
    show_enabling();
}

// Creates the box of one table row and files it under that row's index. The boxes in a layout
// therefore follow the table's order.
QCheckBox *dialog_options_window::add_box(int index, QWidget *parent, QBoxLayout *layout)
{
    auto *box = new QCheckBox(QString::fromUtf8(options_boxes[index].text), parent);
    box->setObjectName(QString::fromUtf8(options_boxes[index].object_name));
    layout->addWidget(box);
    boxes[index] = box;
    return box;
}

QWidget *dialog_options_window::make_general()
{
    auto *page = new QWidget(this);
    auto *pages = new QGroupBox(QStringLiteral("Pages"), page);
    auto *pages_layout = new QVBoxLayout(pages);
    auto *form = new QFormLayout();
    colour = new QComboBox(pages);
    colour->setObjectName(QStringLiteral("colour"));
    for (const char *name : dialog_options_colour_names)
        colour->addItem(QString::fromUtf8(name));
    colour->setCurrentIndex(dialog_options_colour_index(s));
    form->addRow(QStringLiteral("Default page color:"), colour);
    zoom = new QSlider(Qt::Horizontal, pages);
    zoom->setObjectName(QStringLiteral("zoom"));
    // The slider clamps what it is given, so a stored level of 9 is shown as 8 and stored as 8 on
    // OK.
    zoom->setRange(0, 8);
    zoom->setPageStep(1);
    zoom->setTickPosition(QSlider::TicksBelow);
    zoom->setTickInterval(1);
    zoom->setValue(s->edit.initial_zoom_level);
    form->addRow(QStringLiteral("Zoom level:"), zoom);
    pages_layout->addLayout(form);
    for (int i = 0; i < options_box_total; i++)
        if (options_boxes[i].group == GROUP_PAGES)
            add_box(i, pages, pages_layout);
    pages_layout->addWidget(new QLabel(QStringLiteral("Page file folder:"), pages));
    auto *folder_row = new QHBoxLayout();
    folder = new QLineEdit(QString::fromUtf8(s->folder), pages);
    folder->setObjectName(QStringLiteral("folder"));
    folder->setMaxLength(260);
    // The whole path in view: the field is as wide as the path (up to three fifths of the
    // screen), and the tool tip always shows all of it.
    folder->setToolTip(folder->text());
    // Measured once from the initial path; later changes update the tool tip and leave the width
    // alone.
    folder->setMinimumWidth(dialog_options_qt_folder_width(folder));
    connect(folder, &QLineEdit::textChanged, folder, [this](const QString &text) { folder->setToolTip(text); });
    auto *choose = new QToolButton(pages);
    choose->setObjectName(QStringLiteral("choose_folder"));
    choose->setText(QStringLiteral("..."));
    folder_row->addWidget(folder, 1);
    folder_row->addWidget(choose);
    pages_layout->addLayout(folder_row);
    auto *misc = new QGroupBox(QStringLiteral("Miscellaneous"), page);
    auto *misc_layout = new QVBoxLayout(misc);
    for (int i = 0; i < options_box_total; i++)
        if (options_boxes[i].group == GROUP_MISC)
            add_box(i, misc, misc_layout);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(pages);
    layout->addWidget(misc);
    layout->addStretch(1);
    // The activated signal also comes when the user picks the current entry again, so the chooser
    // can be reopened while "Custom" is already selected.
    connect(colour, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        // "Custom" is the last name in the list.
        if (index == DIALOG_OPTIONS_COLOUR_TOTAL - 1)
            choose_custom();
    });
    connect(choose, &QToolButton::clicked, this, [this]() { choose_folder(); });
    return page;
}

QWidget *dialog_options_window::make_actions()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    // The frames appear in this order, and each takes the boxes of its group from the table.
    const struct { int group; const char *title; } groups[] = {{GROUP_BEHAVIOUR, "Behavior"}, {GROUP_APPEARANCE, "Appearance"}};
    for (const auto &g : groups) {
        auto *box = new QGroupBox(QString::fromUtf8(g.title), page);
        auto *inner = new QVBoxLayout(box);
        for (int i = 0; i < options_box_total; i++)
            if (options_boxes[i].group == g.group)
                add_box(i, box, inner);
        layout->addWidget(box);
    }
    layout->addStretch(1);
    return page;
}

QWidget *dialog_options_window::make_graphics()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    // Collected apart and added after the loop, so the dependent boxes come below the others
    // wherever they stand in the table.
    auto *indented = new QVBoxLayout();   // the boxes below "Enhanced graphics"
    indented->setContentsMargins(22, 0, 0, 0);
    for (int i = 0; i < options_box_total; i++) {
        if (options_boxes[i].page != PAGE_GRAPHICS)
            continue;
        QCheckBox *box = add_box(i, page, options_boxes[i].dependent >= 0 ? indented : layout);
        // Recognised by its field and not by its index, so rows can be moved in the table.
        if (options_boxes[i].offset == offsetof(options_record, good_graphics_card))
            connect(box, &QCheckBox::toggled, this, [this](bool ticked) {
                // The state has to know the new setting before show_enabling asks it which boxes
                // are enabled.
                dialog_options_set_enhanced(s, ticked);
                show_enabling();
            });
    }
    layout->addLayout(indented);
    layout->addStretch(1);
    return page;
}

// The Graphics boxes that follow "Enhanced graphics": disabled they keep their ticks, except
// anti-aliasing without multisampling, which is cleared.
void dialog_options_window::show_enabling()
{
    for (int i = 0; i < options_box_total; i++) {
        const int dependent = options_boxes[i].dependent;
        if (dependent < 0)
            continue;
        boxes[i]->setEnabled(dialog_options_dependent_enabled(s, dependent));
        // Unticking matters beyond the display, because collect reads disabled boxes as well and
        // stores 0 for this one.
        if (dependent == DIALOG_OPTIONS_ANTI_ALIASING && !fsaa_possible)
            boxes[i]->setChecked(false);
    }
}

void dialog_options_window::choose_custom()
{
    int rgb[3];
    dialog_options_custom_start(rgb);
    // The chooser's custom colours are this dialog's own: the page colour chooser keeps others.
    QColor saved[16];
    // Qt keeps one set of custom colours for the whole program. It is saved here and replaced by
    // this dialog's set before the chooser is created.
    for (int i = 0; i < 16; i++) {
        saved[i] = QColorDialog::customColor(i);
        QColorDialog::setCustomColor(i, options_custom_colours_set ? options_custom_colours[i] : QColor(Qt::white));
    }
    QColorDialog chooser(QColor(rgb[0], rgb[1], rgb[2]), this);
    chooser.setWindowTitle(QStringLiteral("Custom Page Color"));
    dialog_center_on_parent(&chooser);
    const bool chosen = chooser.exec() == QDialog::Accepted;
    // Runs after a cancel too: the colours the user arranged are kept for the next time, and the
    // shared set is put back in either case.
    for (int i = 0; i < 16; i++) {
        options_custom_colours[i] = QColorDialog::customColor(i);
        QColorDialog::setCustomColor(i, saved[i]);
    }
    options_custom_colours_set = true;
    // After a cancel no colour is passed on, while the list stays on "Custom".
    if (!chosen)
        return;
    const QColor c = chooser.selectedColor();
    const int picked[3] = {c.red(), c.green(), c.blue()};
    dialog_options_custom_chosen(picked);
}

// Starts in page_dir_location, not in the folder typed into the field. The choice goes into the
// field alone and reaches the state through collect.
void dialog_options_window::choose_folder()
{
    QFileDialog chooser(this, QStringLiteral("Choose the folder where Pelmora will store its page files:"),
                        QString::fromUtf8(page_dir_location));
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly, true);
    if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty())
        folder->setText(chooser.selectedFiles().first());
}

// Copies the controls into the state. Disabled boxes are read like the others, so their ticks
// survive while "Enhanced graphics" is off. The colour is stored by the name shown in the list,
// and both texts are bounded by the size of their fields.
void dialog_options_window::collect()
{
    for (int i = 0; i < options_box_total; i++)
        *options_field(&s->edit, options_boxes[i]) = boxes[i]->isChecked() ? 1 : 0;
    s->edit.initial_zoom_level = zoom->value();
    utf8_copy(s->edit.default_page_colour.name, colour->currentText().toUtf8().constData(),
              sizeof s->edit.default_page_colour.name);
    utf8_copy(s->folder, folder->text().toUtf8().constData(), sizeof s->folder);
}

// The controls are collected first, since dialog_options_confirm judges the state and not the
// widgets. When it refuses, the dialog stays open and the next OK collects everything again.
void dialog_options_window::accept()
{
    collect();
    const int result = dialog_options_confirm(s);
    if (result == DIALOG_OPTIONS_FOLDER_INVALID) {
        // The folder field is on this tab, which has to be in front before the field can take the
        // focus.
        tabs->setCurrentIndex(PAGE_GENERAL);
        folder->setFocus();
        return;
    }
    if (result == DIALOG_OPTIONS_STAY)
        return;
    QDialog::accept();
}

}  // namespace

// The window edits the caller's state in place. Cancel goes through QDialog's own reject, so
// collect does not run then.
int dialog_ui_options(dialog_options_state *s)
{
    dialog_options_window window(s);
    return dialog_qt_exec(&window);
}
