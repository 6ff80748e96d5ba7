// The dialog windows driven with real Qt events under Xvfb: the model preview draws (floor,
// model, mirror image) in its own context and frees its display lists; the object dialog's
// OK writes the node and Cancel leaves it; the tree's edge cases through the widgets; the
// page dialog's checks keep it open; the options dialog's folder path and Graphics rules;
// the About box and the splash screen. Each dialog is also saved as a picture.
#include "app/dialogs.h"
#include "dialogs/qt/dialog_qt.h"
#include "dialogs/splash_screen.h"
#include "gl/vorn_gl.h"
#include "gl_harness.h"
#include "models/model.h"
#include "models/model_draw.h"
#include "models/object_files.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "support/paths.h"
#include "test_files.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Saves a widget's picture: into PELMORA_SCREENSHOTS when set (the README's pictures),
// else beside the other GL test pictures.
void save_picture(QWidget *w, const char *name)
{
    const char *folder = getenv("PELMORA_SCREENSHOTS");
    std::string path = folder ? std::string(folder) + "/" + name + ".png" : std::string("gl-test-dialog-") + name + ".png";
    w->grab().save(QString::fromStdString(path));
}

template <class T> T *child(QWidget *dialog, const char *name)
{
    T *w = dialog->findChild<T *>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Runs user inside the next modal dialog's own loop (with its window shown and painted).
void as_user(std::function<void(QDialog *)> user)
{
    QTimer::singleShot(0, [user]() {
        QDialog *d = nullptr;
        for (int i = 0; i < 200 && !d; i++) {
            d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d)
                pump(10);
        }
        ASSERT_NE(d, nullptr) << "no dialog came up";
        (void)QTest::qWaitForWindowExposed(d);   // on a compositor without exposure the checks below tell
        pump(100);
        user(d);
        // A user who stopped half-way (a failed assertion) must not leave the dialog open.
        if (d->isVisible()) {
            ADD_FAILURE() << "the dialog was left open";
            d->done(QDialog::Rejected);
        }
    });
}

// The name editor the tree opened (found by sight: on Wayland an inactive window has no focus).
QLineEdit *tree_editor(QTreeWidget *tree)
{
    for (QLineEdit *e : tree->findChildren<QLineEdit *>())
        if (e->isVisible())
            return e;
    return nullptr;
}

bool on_wayland()
{
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

// Qt 6.4's Wayland client crashes drawing a focused line edit's cursor when the compositor
// offers no keyboard (the headless weston of the tests): the dialogs with text fields are
// driven on X11 only.
#define SKIP_TEXT_FIELDS_ON_WAYLAND()                                                         \
    do {                                                                                      \
        if (on_wayland())                                                                     \
            GTEST_SKIP() << "no keyboard on the headless compositor: Qt cannot draw a focused text field"; \
    } while (0)

std::string tree_rows(QTreeWidget *tree)
{
    std::string out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (!out.empty())
            out += " ";
        if ((*it)->parent())
            out += ">";
        out += (*it)->text(0).toStdString();
    }
    return out;
}

void select_row(QTreeWidget *tree, const char *text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == QString::fromUtf8(text)) {
            tree->setCurrentItem(*it);
            return;
        }
    ADD_FAILURE() << "no row " << text;
}

void click(QWidget *dialog, const char *name)
{
    QPushButton *b = child<QPushButton>(dialog, name);
    if (b)
        QTest::mouseClick(b, Qt::LeftButton);
}

class DialogsQt : public ::testing::Test {
protected:
    test_temp_folder dir{"pelmora-dialogs-qt"};
    void SetUp() override
    {
        gl_test_reset_scene(0.07f, 0.13f, 0.19f);
        pelmora_options.anti_aliasing = 0;
        object_files_init();
        dialog_object_init();
        dialog_page_init();
        std::filesystem::create_directories(dir.path + "/pages");
        snprintf(page_dir_location, sizeof page_dir_location, "%s/pages/", dir.path.c_str());
        snprintf(local_data_location, sizeof local_data_location, "%s/data", dir.path.c_str());
        template_object.absent = 1;
        str_copy(scene_page_file_name, "home.pelm", sizeof scene_page_file_name);
    }
    void TearDown() override { gl_window_make_current(); }
    int add_object(const char *name)
    {
        int id = gl_test_add_object(0, 0, 0);
        str_copy(node[id].name, name, sizeof node[id].name);
        return id;
    }
    void add_action(int id, int type, int owner, const char *name, const char *command = "")
    {
        node_record &n = node[id];
        action_allocate_action(&n.actions[n.action_total]);
        action_record *a = n.actions[n.action_total++];
        *a = action_record();
        a->type = type;
        a->owner = owner;
        str_copy(a->name, name, sizeof a->name);
        a->command = command;
    }
};

// ---- model preview ---------------------------------------------------------------------------

struct preview_counts { int white, floor, model, mirror, see_through; };

// White background, the textured floor in the lower part, and the model in the middle.
preview_counts count_preview(const QImage &img)
{
    preview_counts c = {0, 0, 0, 0, 0};
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            QColor p = img.pixelColor(x, y);
            if (p.alpha() != 255)
                c.see_through++;
            const bool white = p.red() > 248 && p.green() > 248 && p.blue() > 248;
            const bool grey = std::abs(p.red() - p.green()) < 12 && std::abs(p.green() - p.blue()) < 16 &&
                              p.red() > 120;   // the light tiles, seen over white
            if (white)
                c.white++;
            else if (grey)
                c.floor++;
            else if (y < h * 0.62)
                c.model++;
            else
                c.mirror++;
        }
    return c;
}

TEST_F(DialogsQt, ThePreviewDrawsFloorModelAndMirrorImage)
{
    // Inside a window, as the dialogs hold it: the window composes the preview's picture.
    QWidget host;
    host.setFixedSize(300, 220);
    auto *viewer_ptr = new model_viewer_widget(&host);
    model_viewer_widget &viewer = *viewer_ptr;
    viewer.setGeometry(20, 20, 260, 180);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const int model = model_return_model_id("clock.obj");
    ASSERT_GT(model, 0);
    struct row { int reflections; };
    preview_counts seen[2];
    for (int reflections = 0; reflections < 2; reflections++) {
        pelmora_options.good_graphics_card = 1;
        pelmora_options.reflections = reflections;
        pelmora_options.object_rotation = 0;   // standing still: the two pictures compare
        viewer.set_model(model);
        viewer.motion.angle = 30;
        pump(150);
        // What the screen shows, as the window system composed it (Wayland lets no client
        // read the screen: there the widget's own picture stands in).
        QImage img = on_wayland() ? viewer.grab().toImage()
                                  : host.screen()->grabWindow(host.winId(), 20, 20, 260, 180).toImage();
        // Device pixels: twice as many at a pixel ratio of 2, the preview filling them all.
        ASSERT_EQ(img.width(), (int)std::lround(260 * viewer.devicePixelRatioF()));
        seen[reflections] = count_preview(img);
        // The widget's own picture (what a grab or a compositor gets) is opaque and the same.
        const preview_counts own = count_preview(viewer.grab().toImage());
        EXPECT_EQ(own.see_through, 0);
        EXPECT_NEAR(own.floor, seen[reflections].floor, seen[reflections].floor / 10);
        if (reflections)
            save_picture(&viewer, "preview");
        // The corners are the white background.
        EXPECT_EQ(img.pixelColor(2, 2), QColor(255, 255, 255));
        EXPECT_EQ(img.pixelColor(img.width() - 3, 2), QColor(255, 255, 255));
        EXPECT_GT(seen[reflections].floor, 2000) << reflections;
        EXPECT_EQ(seen[reflections].see_through, 0) << reflections;   // composed as an opaque picture
        EXPECT_GT(seen[reflections].model, 1500) << reflections;
    }
    // The mirror image lies below the floor line, seen through the translucent floor.
    EXPECT_GT(seen[1].mirror, seen[0].mirror + 300);
    // The preview compiled the model's lists in its own context.
    EXPECT_EQ(models[model].display_list_built, 1);
    // The main window's picture redrawn behind the dialog compiles the same model in the
    // main context (after another one, so its list numbers differ): the preview still shows it.
    gl_window_make_current();
    const int other = model_return_model_id("camera.obj");
    ASSERT_GT(other, 0);
    models[other].display_list_built = 0;
    model_draw(&models[other]);
    models[model].display_list_built = 0;
    model_draw(&models[model]);
    pump(150);
    const QImage after = on_wayland() ? viewer.grab().toImage()
                                      : host.screen()->grabWindow(host.winId(), 20, 20, 260, 180).toImage();
    EXPECT_GT(count_preview(after).model, seen[1].model * 9 / 10);
    // Model -1 stops all drawing.
    viewer.set_model(-1);
    pump(50);
    const int frames = viewer.frames_drawn;
    pump(150);
    EXPECT_EQ(viewer.frames_drawn, frames);
    host.close();
}

TEST_F(DialogsQt, ThePreviewTurnsFlingsAndFreesItsListsWhenItGoes)
{
    pelmora_options.good_graphics_card = 1;
    pelmora_options.object_rotation = 1;
    pelmora_options.floor_inertia = 1;
    const int model = model_return_model_id("clock.obj");
    {
        model_viewer_widget viewer;
        viewer.resize(260, 180);
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        viewer.set_model(model);
        pump(100);
        const float before = viewer.motion.angle;
        pump(200);
        EXPECT_NE(viewer.motion.angle, before);   // turning at -0.55 a frame
        // A quick drag to the right and a release: a fling to the right.
        QTest::mousePress(&viewer, Qt::LeftButton, {}, QPoint(100, 90));
        for (int x = 104; x <= 140; x += 6) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, 90), viewer.mapToGlobal(QPointF(x, 90)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&viewer, &move);
        }
        QTest::mouseRelease(&viewer, Qt::LeftButton, {}, QPoint(140, 90));
        EXPECT_FLOAT_EQ(viewer.motion.speed, MODEL_VIEWER_SPEED);
        EXPECT_GT(viewer.motion.inertia, 0.0f);
        EXPECT_LE(viewer.motion.inertia, MODEL_VIEWER_INERTIA_MAX);
        EXPECT_EQ(viewer.cursor().shape(), Qt::BitmapCursor);
        pump(100);
        EXPECT_EQ(models[model].display_list_built, 1);
    }
    // Gone with its context: nothing built is left for the main window's context.
    for (int i = 0; i < models_total; i++)
        EXPECT_EQ(models[i].display_list_built, 0) << i;
    // Without rotation the standard arrow.
    pelmora_options.object_rotation = 0;
    model_viewer_widget still;
    EXPECT_EQ(still.cursor().shape(), Qt::ArrowCursor);
}

// ---- object dialog ---------------------------------------------------------------------------

TEST_F(DialogsQt, ObjectDialogOkWritesTheNodeAndCancelLeavesIt)
{
    SKIP_TEXT_FIELDS_ON_WAYLAND();
    const int id = add_object("Tools");
    add_action(id, ACTION_SUBMENU, 0, "A");
    add_action(id, ACTION_COMMAND, 1, "in A", "/bin/true");
    add_action(id, ACTION_SEPARATOR, 0, "");
    add_action(id, ACTION_COMMAND, 0, "last", "/bin/false");

    // Cancel after edits of every kind.
    as_user([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Object Properties"));
        child<QLineEdit>(d, "name")->setText(QStringLiteral("Renamed"));
        child<QTabWidget>(d, "tabs")->setCurrentIndex(1);
        QTreeWidget *tree = child<QTreeWidget>(d, "tree");
        EXPECT_EQ(tree_rows(tree), "A >in A <Separator> last");
        select_row(tree, "last");
        click(d, "up");
        click(d, "new");
        pump(50);
        save_picture(d, "object-actions");
        // Cancel while the name is edited ends the edit, discarding it; the dialog stays.
        QLineEdit *editor = tree_editor(tree);
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("typed away"));
        d->reject();
        pump(20);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(tree_rows(tree), "A >in A last New action <Separator>");
        click(d, "cancel");
    });
    EXPECT_EQ(dialog_node_properties(id), 0);
    EXPECT_STREQ(node[id].name, "Tools");
    ASSERT_EQ(node[id].action_total, 4);
    EXPECT_STREQ(node[id].actions[3]->name, "last");

    // OK: the name typed, "last" moved into A, the submenu collapsed, a command edited.
    as_user([](QDialog *d) {
        child<QLineEdit>(d, "name")->setText(QStringLiteral("Renamed"));
        save_picture(d, "object-details");
        child<QTabWidget>(d, "tabs")->setCurrentIndex(1);
        QTreeWidget *tree = child<QTreeWidget>(d, "tree");
        select_row(tree, "in A");
        child<QLineEdit>(d, "command")->setText(QStringLiteral("/usr/bin/env"));
        select_row(tree, "last");
        click(d, "up");
        click(d, "up");   // just below the submenu: into it as its last item
        EXPECT_EQ(tree_rows(tree), "A >in A >last <Separator>");
        tree->topLevelItem(0)->setExpanded(false);
        click(d, "ok");
    });
    EXPECT_EQ(dialog_node_properties(id), 1);
    EXPECT_STREQ(node[id].name, "Renamed");
    ASSERT_EQ(node[id].action_total, 4);
    const char *names[] = {"A", "in A", "last", ""};
    const int owners[] = {0, 1, 1, 0};
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(node[id].actions[i]->name, names[i]) << i;
        EXPECT_EQ(node[id].actions[i]->owner, owners[i]) << i;
    }
    EXPECT_STREQ(node[id].actions[1]->command.c_str(), "/usr/bin/env");
}

// The edit boxes count characters: 30 CJK or astral characters fit a name, an insertion
// past the limit keeps what fits and never leaves a letter without its accent, and a
// command longer than the typing limit that the page had is shown and kept whole.
TEST_F(DialogsQt, EditBoxesCountCharactersAndKeepLongCommandsWhole)
{
    SKIP_TEXT_FIELDS_ON_WAYLAND();
    const int id = add_object("Tools");
    const std::string long_command = "/usr/bin/printf " + std::string(270, 'x') + "/only-this-file";
    add_action(id, ACTION_COMMAND, 0, "run", long_command.c_str());
    as_user([&](QDialog *d) {
        QLineEdit *name = child<QLineEdit>(d, "name");
        QLineEdit *description = child<QLineEdit>(d, "description");
        const struct { QString typed; QString kept; } cases[] = {
            {QString(31, QChar(0x6F22)), QString(30, QChar(0x6F22))},
            {QString::fromUtf8("\xf0\x9f\x98\x80").repeated(31), QString::fromUtf8("\xf0\x9f\x98\x80").repeated(30)},
            {QString(29, 'a') + QString::fromUtf8("e\xcc\x81"), QString(29, 'a')},
            {QString(28, 'a') + QString::fromUtf8("e\xcc\x81") + "b", QString(28, 'a') + QString::fromUtf8("e\xcc\x81")},
        };
        for (const auto &c : cases) {
            name->clear();
            name->insert(c.typed);   // as a paste: one insertion
            EXPECT_EQ(name->text(), c.kept) << c.typed.toStdString();
        }
        name->clear();
        for (int i = 0; i < 32; i++) {   // typed one by one
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x0418)));
            QApplication::sendEvent(name, &press);
        }
        EXPECT_EQ(name->text(), QString(30, QChar(0x0418)));
        description->clear();
        description->insert(QString(60, QChar(0x05D0)));
        EXPECT_EQ(description->text(), QString(50, QChar(0x05D0)));

        child<QTabWidget>(d, "tabs")->setCurrentIndex(1);
        select_row(child<QTreeWidget>(d, "tree"), "run");
        QLineEdit *command = child<QLineEdit>(d, "command");
        EXPECT_EQ(command->text().toStdString(), long_command);
        command->insert(QStringLiteral("more"));   // no longer than the page had it
        EXPECT_EQ(command->text().size(), (qsizetype)long_command.size());
        command->setText(QString::fromStdString(long_command));
        click(d, "ok");
    });
    EXPECT_EQ(dialog_node_properties(id), 1);
    EXPECT_EQ(utf8_count(node[id].name, strlen(node[id].name)), 30u);
    EXPECT_EQ(node[id].actions[0]->command, long_command);
}

TEST_F(DialogsQt, ObjectDialogTreeEdgeCases)
{
    SKIP_TEXT_FIELDS_ON_WAYLAND();
    test_temp_folder out{"pelmora-test-command"};
    const int id = add_object("Box");
    add_action(id, ACTION_SUBMENU, 0, "Menu");
    add_action(id, ACTION_COMMAND, 1, "one");
    add_action(id, ACTION_COMMAND, 1, "two");
    static std::string command;
    command = "/usr/bin/touch " + out.path + "/$NAME";
    as_user([](QDialog *d) {
        child<QTabWidget>(d, "tabs")->setCurrentIndex(1);
        QTreeWidget *tree = child<QTreeWidget>(d, "tree");
        // A submenu holding items keeps its type; an item inside has no "Submenu".
        select_row(tree, "Menu");
        EXPECT_FALSE(child<QComboBox>(d, "type")->isEnabled());
        select_row(tree, "one");
        EXPECT_EQ(child<QComboBox>(d, "type")->count(), 2);
        // Test substitutes the name typed on the Details page, before any OK.
        child<QLineEdit>(d, "name")->setText(QStringLiteral("typed"));
        child<QLineEdit>(d, "command")->setText(QString::fromStdString(command));
        click(d, "test");
        // New renames in place; OK first ends the edit keeping the text, and stays open.
        click(d, "new");
        pump(50);
        QLineEdit *editor = tree_editor(tree);
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("three"));
        d->accept();   // OK while editing ends the edit keeping the text; the dialog stays
        pump(50);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(tree_rows(tree), "Menu >one >three >two");
        // Up to 50 actions: New goes off at the 50th.
        QPushButton *add = child<QPushButton>(d, "new");
        while (add->isEnabled() && tree->topLevelItemCount() + 10 < 60) {
            click(d, "new");   // also ends the previous name edit, keeping it
            pump(5);
        }
        EXPECT_FALSE(add->isEnabled());
        int rows = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            rows++;
        EXPECT_EQ(rows, MAX_ACTIONS);
        // Deleting the filled submenu asks once (the unattended box answers Yes).
        select_row(tree, "Menu");
        click(d, "delete");
        click(d, "ok");
    });
    EXPECT_EQ(dialog_node_properties(id), 1);
    EXPECT_EQ(node[id].action_total, 0);   // everything was inside the submenu
    bool made = false;
    for (int i = 0; i < 200 && !made; i++) {
        made = std::filesystem::exists(out.path + "/typed");
        if (!made)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(made);
    // No actions: the single "No actions defined" row, and New still on.
    as_user([](QDialog *d) {
        QTreeWidget *tree = child<QTreeWidget>(d, "tree");
        EXPECT_EQ(tree_rows(tree), "No actions defined");
        EXPECT_TRUE(child<QPushButton>(d, "new")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(d, "delete")->isEnabled());
        click(d, "cancel");
    });
    EXPECT_EQ(dialog_node_properties(id), 0);
}

TEST_F(DialogsQt, ModelListIsInTheOrderOfItsShownNames)
{
    SKIP_TEXT_FIELDS_ON_WAYLAND();
    as_user([](QDialog *d) {
        QComboBox *models = child<QComboBox>(d, "model");
        ASSERT_GT(models->count(), 2);
        for (int i = 1; i < models->count(); i++)
            EXPECT_LE(QString::compare(models->itemText(i - 1), models->itemText(i), Qt::CaseInsensitive), 0)
                << models->itemText(i - 1).toStdString() << " before " << models->itemText(i).toStdString();
        // The last chosen as a user does; ">" past it comes round to the first, "<" back.
        const int last = models->count() - 1;
        models->setCurrentIndex(last);
        emit models->activated(last);
        click(d, "next");
        EXPECT_EQ(models->currentIndex(), 0);
        click(d, "previous");
        EXPECT_EQ(models->currentIndex(), last);
        click(d, "cancel");
    });
    EXPECT_EQ(dialog_new_object(GL_TEST_WIDTH / 2, GL_TEST_HEIGHT / 2), DIALOG_CANCEL);
}

TEST_F(DialogsQt, NewObjectAtTheRightClick)
{
    SKIP_TEXT_FIELDS_ON_WAYLAND();
    pelmora_options.remember_last_model = 0;
    as_user([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("New Object"));
        EXPECT_EQ(child<QComboBox>(d, "model")->currentText(), QStringLiteral("Default"));
        EXPECT_EQ(child<QComboBox>(d, "model")->count(), object_files_total);
        child<QLineEdit>(d, "name")->setText(QStringLiteral("Fresh"));
        click(d, "next");
        click(d, "ok");
    });
    const int before = node_total;
    EXPECT_EQ(dialog_new_object(GL_TEST_WIDTH / 2, GL_TEST_HEIGHT / 2), DIALOG_OK);
    ASSERT_EQ(node_total, before + 1);
    EXPECT_STREQ(node[before].name, "Fresh");
    // ">" chose the model whose shown name follows "Default".
    dialog_models every{};
    dialog_models_default(&every);
    dialog_models_step(&every, 1);
    EXPECT_STREQ(node[before].model_file, object_files[dialog_models_entry(&every)].file_name);
}

// ---- page dialog -----------------------------------------------------------------------------

TEST_F(DialogsQt, PageDialogChecksKeepItOpenAndOkMakesThePage)
{
    SKIP_TEXT_FIELDS_ON_WAYLAND();
    add_object("Taken");
    as_user([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("New Page"));
        EXPECT_FALSE(child<QLineEdit>(d, "file_name")->isEnabled());
        child<QLineEdit>(d, "name")->setText(QStringLiteral("Taken"));
        click(d, "ok");
        pump(20);
        EXPECT_TRUE(d->isVisible());   // refused: the name is in use
        child<QCheckBox>(d, "link")->setChecked(true);
        EXPECT_TRUE(child<QLineEdit>(d, "file_name")->isEnabled());
        child<QLineEdit>(d, "name")->setText(QStringLiteral("Garden Shed"));
        click(d, "ok");
        pump(20);
        EXPECT_TRUE(d->isVisible());   // refused: no file given
        child<QCheckBox>(d, "link")->setChecked(false);
        save_picture(d, "page");
        click(d, "ok");
    });
    EXPECT_EQ(dialog_new_page(100, 100), DIALOG_OK);
    const int id = node_total - 1;
    EXPECT_STREQ(node[id].name, "Garden Shed");
    EXPECT_STREQ(node[id].actions[0]->command.c_str(), "Garden_Shed.pelm");
    EXPECT_TRUE(std::filesystem::exists(dir.path + "/pages/Garden_Shed.pelm"));
    EXPECT_STREQ(node[id].model_file, "page_pelmora.obj");
    // Editing it: the file controls are off; Cancel leaves it.
    as_user([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Page Properties"));
        EXPECT_FALSE(child<QCheckBox>(d, "link")->isEnabled());
        EXPECT_FALSE(child<QLineEdit>(d, "file_name")->isEnabled());
        child<QLineEdit>(d, "name")->setText(QStringLiteral("Other"));
        click(d, "cancel");
    });
    EXPECT_EQ(dialog_node_properties(id), 0);
    EXPECT_STREQ(node[id].name, "Garden Shed");
}

// ---- options dialog --------------------------------------------------------------------------

TEST_F(DialogsQt, OptionsDialogGraphicsRulesFolderAndCancel)
{
    SKIP_TEXT_FIELDS_ON_WAYLAND();
    options_set_defaults();
    pelmora_options.anti_aliasing = 0;
    const options_record before = pelmora_options;
    static std::string missing;
    missing = dir.path + "/no such folder";
    as_user([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Options"));
        save_picture(d, "options-general");
        QTabWidget *tabs = child<QTabWidget>(d, "tabs");
        tabs->setCurrentIndex(1);
        pump(30);
        save_picture(d, "options-actions");
        tabs->setCurrentIndex(2);
        pump(30);
        save_picture(d, "options-graphics");
        QCheckBox *enhanced = child<QCheckBox>(d, "good_graphics_card");
        const char *dependents[] = {"reflections", "object_rotation", "zoom_transition", "object_transitions",
                                    "floor_inertia", "object_inertia", "text_shadows"};
        enhanced->setChecked(false);
        for (const char *name : dependents)
            EXPECT_FALSE(child<QCheckBox>(d, name)->isEnabled()) << name;
        EXPECT_FALSE(child<QCheckBox>(d, "anti_aliasing")->isEnabled());
        enhanced->setChecked(true);
        for (const char *name : dependents)
            EXPECT_TRUE(child<QCheckBox>(d, name)->isEnabled()) << name;
        EXPECT_EQ(child<QCheckBox>(d, "anti_aliasing")->isEnabled(), fsaa_possible == 1);
        // A folder that does not exist: the dialog stays, on General with the edit focused.
        child<QLineEdit>(d, "folder")->setText(QString::fromStdString(missing));
        child<QSlider>(d, "zoom")->setValue(7);
        click(d, "ok");
        pump(30);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(tabs->currentIndex(), 0);
        if (!on_wayland()) {   // an inactive window on Wayland gives no widget the focus
            EXPECT_TRUE(child<QLineEdit>(d, "folder")->hasFocus());
        }
        click(d, "cancel");
    });
    EXPECT_EQ(dialog_options(), DIALOG_CANCEL);
    // Only the General boxes were taken over by the refused OK; the rest is as it was.
    EXPECT_EQ(pelmora_options.initial_zoom_level, before.initial_zoom_level);
    EXPECT_STREQ(pelmora_options.page_folder, before.page_folder);
    EXPECT_EQ(memcmp(&pelmora_options, &before, sizeof before), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/data/Pelmora/options.xml"));

    // OK with the zoom moved: the page on screen takes it at once and the file is written.
    as_user([](QDialog *d) {
        child<QSlider>(d, "zoom")->setValue(6);
        click(d, "ok");
    });
    EXPECT_EQ(dialog_options(), DIALOG_OK);
    EXPECT_EQ(pelmora_options.initial_zoom_level, 6);
    EXPECT_EQ(scene_floor.zoom_level, 6);
    EXPECT_TRUE(std::filesystem::exists(dir.path + "/data/Pelmora/options.xml"));
}

TEST_F(DialogsQt, OptionsDialogShowsTheWholePageFolderPath)
{
    SKIP_TEXT_FIELDS_ON_WAYLAND();
    options_set_defaults();
    static std::string deep;
    deep = dir.path + "/a rather long folder name/with another long folder name below it/Pelmora Pages/";
    std::filesystem::create_directories(deep);
    str_copy(page_dir_location, deep.c_str(), sizeof page_dir_location);
    as_user([](QDialog *d) {
        QLineEdit *folder = child<QLineEdit>(d, "folder");
        ASSERT_EQ(folder->text().toStdString(), deep);
        EXPECT_GE(folder->width(), folder->fontMetrics().horizontalAdvance(folder->text()) + 8)
            << "the field is " << folder->width() << " wide";
        EXPECT_EQ(folder->toolTip(), folder->text());
        save_picture(d, "options-long-folder");
        folder->setText(QStringLiteral("/elsewhere"));
        EXPECT_EQ(folder->toolTip(), QStringLiteral("/elsewhere"));
        click(d, "cancel");
    });
    EXPECT_EQ(dialog_options(), DIALOG_CANCEL);
}

// ---- About box and splash screen ----------------------------------------------------------------

TEST_F(DialogsQt, AboutBoxShowsTheMainWindowsGlStrings)
{
    gl_window_make_current();
    const QString renderer = QString::fromUtf8(reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
    as_user([renderer](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("About Pelmora"));
        EXPECT_EQ(child<QLabel>(d, "version")->text(), QString::fromUtf8("Pelmora\u2122 v1.4.1"));
        EXPECT_EQ(child<QLabel>(d, "renderer")->text(), renderer);
        auto *link = static_cast<dialog_hyperlink *>(child<QLabel>(d, "link"));
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(link, &enter);
        EXPECT_TRUE(link->underlined());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        EXPECT_FALSE(link->underlined());
        int clicks = 0;
        link->on_click = [&clicks]() { clicks++; };   // instead of starting a browser
        QTest::mouseClick(link, Qt::LeftButton);
        EXPECT_EQ(clicks, 1);
        EXPECT_TRUE(d->isVisible());
        save_picture(d, "about");
        click(d, "ok");
    });
    dialog_about();
}

TEST_F(DialogsQt, SplashScreenIsCentredAndGoesAfterItsTime)
{
    QElapsedTimer t;
    t.start();
    splash_screen_display();
    EXPECT_GE(t.elapsed(), 480);   // start-up's pause, with the splash painted meanwhile
    ASSERT_TRUE(splash_screen_visible());
    QWidget *w = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("splash"))
            w = top;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->size(), QSize(SPLASH_WIDTH, SPLASH_HEIGHT));
    const QRect screen = w->screen()->geometry();
    if (!on_wayland()) {   // where the compositor places windows, centring is only a request
        EXPECT_EQ(w->geometry().center().x() / 2, screen.center().x() / 2);
    }
    save_picture(w, "splash");
    while (splash_screen_visible() && t.elapsed() < 4000)
        pump(20);
    EXPECT_FALSE(splash_screen_visible());
    EXPECT_GE(t.elapsed(), 1700);
    EXPECT_LT(t.elapsed(), 2500);
    // Hidden at once when asked (before a start-up box), and when any message box shows.
    splash_screen_display();
    splash_screen_hide();
    pump(20);
    EXPECT_FALSE(splash_screen_visible());
    splash_screen_display();
    ASSERT_TRUE(splash_screen_visible());
    QMessageBox box(QMessageBox::Information, QStringLiteral("Pelmora"), QStringLiteral("a start-up box"));
    box.show();
    pump(20);
    EXPECT_FALSE(splash_screen_visible());
    box.close();
}

}  // namespace
