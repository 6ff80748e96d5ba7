// Qt object properties dialog: the "Details" tab (name, description, the model chooser with
// its preview) and the "Actions" tab (the action tree with in-place renaming and its
// context menu, type, command, Browse, Test, New, Delete, Up, Down). Every edit goes to the
// working copy in dialog_object_state; the tree is rebuilt from it after each change.
#include "dialogs/dialog_object.h"
#include "dialogs/qt/dialog_limit_qt.h"
#include "dialogs/dialog_ui.h"
#include "dialogs/qt/dialog_qt.h"
#include "support/utf8.h"
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

// Edits the working copy in a dialog_object_state through two tab pages and passes it to
// dialog_object_confirm on OK. The tree is a view of s->actions: an item carries its action's
// tree_id, and the handlers change the record through the action_tree functions, then refresh one
// item or rebuild the tree. The type and command boxes show the selected action, so keep_edits has
// to store them before the selection or the order changes. The rebuilding flag separates changes
// made by the code from those made by the user.
constexpr int DIALOG_OBJECT_TREE_ID = Qt::UserRole;

// Name editing in the tree: at most 60 characters; the editor open is remembered so that OK
// and Cancel can end it instead of the dialog.
class dialog_object_name_delegate : public QStyledItemDelegate {
public:
    // Qt emits closeEditor as well when Enter, Escape or a loss of focus ends the edit. Forgetting
    // the editor then makes the next end_edit return 0, so OK and Cancel act on the dialog again.
    explicit dialog_object_name_delegate(QObject *parent) : QStyledItemDelegate(parent)
    {
        connect(this, &QAbstractItemDelegate::closeEditor, this, [this]() { editor = nullptr; });
    }
    // Mutable because createEditor is const. The QPointer turns null by itself if Qt destroys the
    // editor without the signal.
    mutable QPointer<QLineEdit> editor;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(w)) {
            // The editor is still empty here, so the limit starts at the plain maximum; Qt fills
            // in the name afterwards.
            dialog_limit_edit(line, ACTION_TREE_NAME_MAX);
            editor = line;
        }
        return w;
    }
    // Ends a running edit: keeping the text, or discarding it. 1 when one was running.
    int end_edit(bool keep)
    {
        if (!editor)
            return 0;
        QLineEdit *line = editor;
        // Cleared before the signals go out, while line still holds the editor, so a call to
        // end_edit from within the commit finds nothing left to end.
        editor = nullptr;
        // The commit writes the text into the item, which raises itemChanged and so stores the
        // name in the record. It has to come before closeEditor, which gives up the editor and its
        // text.
        if (keep)
            emit commitData(line);
        emit closeEditor(line, QAbstractItemDelegate::NoHint);
        return 1;
    }
};

// The window borrows the state from its caller and writes to it directly. Its widgets belong to
// their Qt parents; the picker is held by the unique_ptr.
class dialog_object_window : public QDialog {
public:
    explicit dialog_object_window(dialog_object_state *state);
    void accept() override;
    void reject() override;

private:
    QWidget *make_details();
    QWidget *make_actions();
    void rebuild_tree();
    void show_controls();
    void keep_edits();
    void select_from_tree();
    void change_type(int type);
    void new_action();
    void delete_action();
    void move(int down);
    void browse();
    void test();
    void context_menu(const QPoint &at);
    QTreeWidgetItem *item_of(int tree_id);

    dialog_object_state *s;
    QTabWidget *tabs;
    QLineEdit *name, *description, *command;
    std::unique_ptr<dialog_model_picker> picker;
    QTreeWidget *tree;
    dialog_object_name_delegate *delegate;
    QComboBox *type;
    QLabel *type_label, *command_label;
    QPushButton *browse_button, *test_button, *new_button, *delete_button, *up_button, *down_button;
    // True while the code itself changes tree items; the itemChanged handler and select_from_tree
    // return at once then.
    bool rebuilding = false;
};

dialog_object_window::dialog_object_window(dialog_object_state *state) : s(state)
{
    // A node_id of 0 or more is an existing object; a negative one means that a new object is
    // being made.
    setWindowTitle(s->node_id >= 0 ? QStringLiteral("Object Properties") : QStringLiteral("New Object"));
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    // The two page builders create the widgets that the tab handler, show_selection and
    // rebuild_tree use, so they have to run before those.
    tabs->addTab(make_details(), QStringLiteral("Details"));
    tabs->addTab(make_actions(), QStringLiteral("Actions"));
    enable_xp_theme(tabs);
    auto *buttons = dialog_ok_cancel(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            name->setFocus();
        else
            tree->setFocus();
    });
    picker->show_selection();
    rebuild_tree();
    name->setFocus();
}

QWidget *dialog_object_window::make_details()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    name = new QLineEdit(QString::fromUtf8(s->name), page);
    name->setObjectName(QStringLiteral("name"));
    // Called when the edit already has its text, since a stored name longer than the limit raises
    // the allowance. With a limit of 10 and a stored name of 12 characters the edit takes up to
    // 12.
    dialog_limit_edit(name, NODE_NAME_MAX);
    description = new QLineEdit(QString::fromUtf8(s->description), page);
    description->setObjectName(QStringLiteral("description"));
    dialog_limit_edit(description, NODE_DESCRIPTION_MAX);
    form->addRow(QStringLiteral("Name:"), name);
    form->addRow(QStringLiteral("Description:"), description);
    // The picker works on s->models itself, so accept has no model choice to collect.
    picker = std::make_unique<dialog_model_picker>(page, form, &s->models);
    return page;
}

QWidget *dialog_object_window::make_actions()
{
    auto *page = new QWidget(this);
    tree = new QTreeWidget(page);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setHeaderHidden(true);
    // A click on the item already selected or the platform's edit key starts renaming; a double
    // click is not among the triggers.
    tree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    delegate = new dialog_object_name_delegate(tree);
    tree->setItemDelegate(delegate);
    new_button = new QPushButton(QStringLiteral("New"), page);
    delete_button = new QPushButton(QStringLiteral("Delete"), page);
    up_button = new QPushButton(QStringLiteral("Up"), page);
    down_button = new QPushButton(QStringLiteral("Down"), page);
    type_label = new QLabel(QStringLiteral("Type:"), page);
    type = new QComboBox(page);
    type->setObjectName(QStringLiteral("type"));
    command_label = new QLabel(QStringLiteral("Enter the name of a program, folder, document, or Internet resource: "), page);
    command = new QLineEdit(page);
    command->setObjectName(QStringLiteral("command"));
    dialog_limit_edit(command, ACTION_TREE_COMMAND_MAX);
    browse_button = new QPushButton(QStringLiteral("Browse..."), page);
    test_button = new QPushButton(QStringLiteral("Test"), page);
    // Both arrays are in the same order, as the loop pairs them by index.
    const char *names[] = {"new", "delete", "up", "down", "browse", "test"};
    QPushButton *all[] = {new_button, delete_button, up_button, down_button, browse_button, test_button};
    for (int i = 0; i < 6; i++) {
        all[i]->setObjectName(QString::fromUtf8(names[i]));
        // Keeps Enter in the command edit from pressing one of these buttons instead of OK.
        all[i]->setAutoDefault(false);
    }
    auto *side = new QVBoxLayout();
    for (QPushButton *b : {new_button, delete_button, up_button, down_button})
        side->addWidget(b);
    side->addStretch(1);
    auto *grid = new QGridLayout(page);
    grid->addWidget(tree, 0, 0);
    grid->addLayout(side, 0, 1);
    auto *type_row = new QHBoxLayout();
    type_row->addWidget(type_label);
    type_row->addWidget(type, 1);
    grid->addLayout(type_row, 1, 0);
    grid->addWidget(command_label, 2, 0, 1, 2);
    auto *command_row = new QHBoxLayout();
    command_row->addWidget(command, 1);
    command_row->addWidget(browse_button);
    command_row->addWidget(test_button);
    grid->addLayout(command_row, 3, 0, 1, 2);

    connect(tree, &QTreeWidget::currentItemChanged, this, [this]() { select_from_tree(); });
    connect(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        // Setting an item's text, icon, data or flags from code raises this signal too, and the
        // displayed text must not be stored as the action's name then.
        if (rebuilding)
            return;
        const int id = item->data(0, DIALOG_OBJECT_TREE_ID).toInt();
        // The record may show the name differently from what was typed, so the item's text is
        // taken back from it. The flag is up meanwhile, because that setText raises itemChanged
        // once more.
        action_tree_set_name(&s->actions, id, item->text(0).toUtf8().constData());
        if (action_record *a = action_tree_find(&s->actions, id)) {
            rebuilding = true;
            item->setText(0, QString::fromUtf8(action_tree_item_text(a)));
            rebuilding = false;
        }
    });
    connect(tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &at) { context_menu(at); });
    connect(type, QOverload<int>::of(&QComboBox::activated), this, [this](int index) { change_type(index); });
    connect(new_button, &QPushButton::clicked, this, [this]() { new_action(); });
    connect(delete_button, &QPushButton::clicked, this, [this]() { delete_action(); });
    connect(up_button, &QPushButton::clicked, this, [this]() { move(0); });
    connect(down_button, &QPushButton::clicked, this, [this]() { move(1); });
    connect(browse_button, &QPushButton::clicked, this, [this]() { browse(); });
    connect(test_button, &QPushButton::clicked, this, [this]() { test(); });
    return page;
}

// An item without an id reads as 0 through toInt, so the null test keeps the "No actions defined"
// line from being taken for the action with tree_id 0. A tree_id not in the tree, such as -1 for
// no selection, gives null.
QTreeWidgetItem *dialog_object_window::item_of(int tree_id)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, DIALOG_OBJECT_TREE_ID).toInt() == tree_id && !(*it)->data(0, DIALOG_OBJECT_TREE_ID).isNull())
            return *it;
    return nullptr;
}

// The tree from the working copy: submenus at the top level with their items, all expanded
// except the submenus the user collapsed; the selection as the working copy has it.
void dialog_object_window::rebuild_tree()
{
    // A name being edited is kept first, as when its editor loses the focus.
    delegate->end_edit(true);
    // Remembered by tree_id because clear destroys the items. An item without children is left
    // out: a submenu that was empty until now should open when it gets its first child.
    QSet<int> collapsed;
    for (int i = 0; i < tree->topLevelItemCount(); i++) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        if (item->childCount() > 0 && !item->isExpanded())
            collapsed.insert(item->data(0, DIALOG_OBJECT_TREE_ID).toInt());
    }
    // Clearing the tree and adding items can move the current item. Without the flag
    // select_from_tree would run in between and overwrite the selection that is to be restored
    // below.
    rebuilding = true;
    tree->clear();
    if (s->actions.total == 0) {
        auto *none = new QTreeWidgetItem(tree, QStringList(QStringLiteral("No actions defined")));
        // Without flags the line can be neither selected nor renamed, and it carries no tree_id
        // for the handlers to act on.
        none->setFlags(Qt::NoItemFlags);
    }
    QTreeWidgetItem *submenu = nullptr;
    // The order array has a submenu's actions behind the submenu, so an owned action goes below
    // the last submenu seen. For the order A, S, x, y, B with x and y owned by S, the top level
    // becomes A, S, B, and x and y hang below S.
    for (int p = 0; p < s->actions.total; p++) {
        const action_record *a = action_tree_find(&s->actions, s->actions.order[p]);
        QTreeWidgetItem *item = a->owner != -1 && submenu ? new QTreeWidgetItem(submenu) : new QTreeWidgetItem(tree);
        if (a->type == ACTION_SUBMENU)
            submenu = item;
        item->setText(0, QString::fromUtf8(action_tree_item_text(a)));
        item->setIcon(0, dialog_tree_icon(a->type));
        item->setData(0, DIALOG_OBJECT_TREE_ID, a->tree_id);
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        // A separator shows a fixed text in place of a name, so it gets no editor.
        if (a->type != ACTION_SEPARATOR)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
    }
    for (int i = 0; i < tree->topLevelItemCount(); i++) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        // New items start collapsed, so the open ones have to be expanded again as well.
        item->setExpanded(!collapsed.contains(item->data(0, DIALOG_OBJECT_TREE_ID).toInt()));
    }
    // With nothing selected, or a selection that is not in the tree, there is no item to make
    // current.
    if (QTreeWidgetItem *selected = item_of(s->actions.selected)) {
        tree->setCurrentItem(selected);
        tree->scrollToItem(selected);
    }
    // select_from_tree was held back during the rebuild, so the controls are brought up to date by
    // the explicit call that follows.
    rebuilding = false;
    show_controls();
}

// Loads the controls from the record for the selected action. It overwrites the type and command
// boxes, so what the user entered there is lost unless keep_edits ran before.
void dialog_object_window::show_controls()
{
    action_tree_controls c;
    action_tree_get_controls(&s->actions, &c);
    // With actions present the tree stays usable whatever the record says, so that one of them can
    // be selected.
    tree->setEnabled(c.tree_enabled || s->actions.total > 0);
    delete_button->setEnabled(c.delete_enabled);
    up_button->setEnabled(c.up_enabled);
    down_button->setEnabled(c.down_enabled);
    new_button->setEnabled(c.new_enabled);
    command->setEnabled(c.command_enabled);
    browse_button->setEnabled(c.command_enabled);
    test_button->setEnabled(c.command_enabled);
    // Set through the limit module so that a stored command longer than the limit is shown whole
    // and not cut by the validator.
    dialog_limited_set_text(command, c.command);
    // The list is built anew because "Submenu" is offered just when the record allows three
    // choices. Neither clear nor setCurrentIndex emits activated, so change_type does not run from
    // here.
    type->clear();
    type->addItems({QStringLiteral("Action"), QStringLiteral("Separator")});
    if (c.type_choice_total == 3)
        type->addItem(QStringLiteral("Submenu"));
    type->setCurrentIndex(c.type_index);
    type->setEnabled(c.type_enabled);
    type_label->setEnabled(c.type_enabled);
    command_label->setEnabled(!c.command_label_grey);
}

// Writes the two boxes into the action that s->actions.selected names at this moment. With no such
// action there is nothing to store and the call does nothing.
void dialog_object_window::keep_edits()
{
    if (action_tree_find(&s->actions, s->actions.selected))
        action_tree_keep_edits(&s->actions, type->currentIndex(), command->text().toUtf8().constData());
}

// The old action's edits are stored while s->actions.selected still names it. Going from action 3
// to action 7, the command on screen is written to 3, then 7 becomes the selection and
// show_controls loads its command; the other order would give 7 the command of 3.
void dialog_object_window::select_from_tree()
{
    if (rebuilding)
        return;
    keep_edits();
    QTreeWidgetItem *item = tree->currentItem();
    // The -1 stands for no selection, when the tree has no current item or that item carries no
    // id.
    s->actions.selected = item && !item->data(0, DIALOG_OBJECT_TREE_ID).isNull()
                              ? item->data(0, DIALOG_OBJECT_TREE_ID).toInt() : -1;
    // A separator's name was emptied by keeping its edits: the item says so.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (const action_record *a = action_tree_find(&s->actions, (*it)->data(0, DIALOG_OBJECT_TREE_ID).toInt())) {
            rebuilding = true;
            (*it)->setText(0, QString::fromUtf8(action_tree_item_text(a)));
            rebuilding = false;
        }
    show_controls();
}

// A nonzero result from action_tree_set_type leaves the tree and the controls as they are. After a
// success just the one item is refreshed, which keeps the expansion and the scroll position.
void dialog_object_window::change_type(int new_type)
{
    if (action_tree_set_type(&s->actions, new_type) != 0)
        return;
    const action_record *a = action_tree_find(&s->actions, s->actions.selected);
    if (QTreeWidgetItem *item = item_of(a->tree_id)) {
        // The text, the icon and the flags each raise itemChanged; with the flag down the
        // separator's display text would be stored as its name.
        rebuilding = true;
        item->setText(0, QString::fromUtf8(action_tree_item_text(a)));
        item->setIcon(0, dialog_tree_icon(a->type));
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (a->type != ACTION_SEPARATOR)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        rebuilding = false;
    }
    show_controls();
}

// The edits are kept first because the new action becomes the selection and rebuild_tree reloads
// the controls. The editor is opened last, as rebuild_tree ends a running edit and replaces the
// items.
void dialog_object_window::new_action()
{
    keep_edits();
    if (action_tree_new(&s->actions) < 0)
        return;
    rebuild_tree();
    if (QTreeWidgetItem *item = item_of(s->actions.selected)) {
        // The rebuild leaves a submenu closed if the user had closed it, and the name editor needs
        // a visible item.
        if (item->parent())
            item->parent()->setExpanded(true);
        tree->setFocus();
        tree->editItem(item);
    }
}

// The selected action is about to go, so its edits are not kept. Any result but 0 leaves the tree
// as it was.
void dialog_object_window::delete_action()
{
    if (dialog_object_delete_selected(s) == 0)
        rebuild_tree();
}

// The edits are kept before the move, since rebuild_tree ends with show_controls, which would put
// the stored command over a typed one. A nonzero result means no rebuild is needed.
void dialog_object_window::move(int down)
{
    keep_edits();
    if ((down ? action_tree_move_down(&s->actions) : action_tree_move_up(&s->actions)) != 0)
        return;
    rebuild_tree();
    if (QTreeWidgetItem *item = item_of(s->actions.selected)) {
        if (item->parent())
            item->parent()->setExpanded(true);
        // The rebuild scrolled before the submenu was opened, so the item's place in the view may
        // have changed.
        tree->scrollToItem(item);
    }
}

void dialog_object_window::browse()
{
    // Each buffer holds 260 bytes and the terminator. The arguments split off the command here are
    // handed to dialog_object_browse_result with the chosen file.
    char start[261], arguments[261];
    dialog_object_browse_start(command->text().toUtf8().constData(), start, arguments);
    QFileDialog chooser(this, QStringLiteral("Browse"), QString::fromUtf8(start));
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setNameFilters({QStringLiteral("All Files (*)"),
                            QStringLiteral("Programs (*.desktop *.sh *.AppImage *.py *.bin *.run)"),
                            QStringLiteral("Documents (*.odt *.ods *.doc *.docx *.txt *.rtf *.pdf *.md *.html)")});
    // A file is preselected just when the command names an existing one.
    if (QFileInfo(QString::fromUtf8(start)).isFile())
        chooser.selectFile(QString::fromUtf8(start));
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    char text[261];
    dialog_object_browse_result(chooser.selectedFiles().first().toUtf8().constData(), arguments, text);
    // This changes the edit alone; the record gets the text at the next keep_edits.
    command->setText(QString::fromUtf8(text));
}

// Takes the command and the name as they stand on screen, whether or not they have been stored in
// the working copy.
void dialog_object_window::test()
{
    dialog_object_test(command->text().toUtf8().constData(), name->text().toUtf8().constData());
}

void dialog_object_window::context_menu(const QPoint &at)
{
    QTreeWidgetItem *item = tree->itemAt(at);
    if (s->actions.total == 0 || !item || item->data(0, DIALOG_OBJECT_TREE_ID).isNull())
        return;
    // Making the item current runs select_from_tree, which keeps the former action's edits and
    // makes this one the selection that delete_action works on.
    tree->setCurrentItem(item);
    QMenu menu(this);
    QAction *rename = menu.addAction(QStringLiteral("Rename"));
    QAction *remove = menu.addAction(QStringLiteral("Delete"));
    // The result is null when the menu is dismissed, which matches neither entry.
    QAction *chosen = menu.exec(tree->viewport()->mapToGlobal(at));
    if (chosen == rename && (item->flags() & Qt::ItemIsEditable))
        tree->editItem(item);
    else if (chosen == remove)
        delete_action();
}

// While a name is being edited the first OK just stores that name, and the next one closes the
// dialog. The name and description are copied into the state here, and keep_edits adds the type
// and command of the selected action, so dialog_object_confirm sees complete data. A negative
// result keeps the dialog open.
void dialog_object_window::accept()
{
    if (delegate->end_edit(true))
        return;
    utf8_copy_field(s->name, sizeof s->name, name->text().toUtf8().constData(), NODE_NAME_MAX);
    utf8_copy_field(s->description, sizeof s->description, description->text().toUtf8().constData(),
                    NODE_DESCRIPTION_MAX);
    keep_edits();
    if (dialog_object_confirm(s) < 0)
        return;
    QDialog::accept();
}

// Escape comes here too. During a name edit it drops the typed name and leaves the dialog open.
void dialog_object_window::reject()
{
    if (delegate->end_edit(false))
        return;
    QDialog::reject();
}

}  // namespace

// The window works on the caller's state in place, so the caller finds the edits there after the
// modal loop ends.
int dialog_ui_object(dialog_object_state *s)
{
    dialog_object_window window(s);
    return dialog_qt_exec(&window);
}
