// Tests of the painted popup menus under Xvfb: the item pictures from the resources, item
// sizes as the menu lays them out, the colours of selected, unselected and disabled items,
// titles and pictures read back from a rendered menu, and choosing through the menu's own
// loop by keys and by the mouse (only the left button chooses), kept on screen.
#include <gtest/gtest.h>

#include "menus/menu.h"
#include "menus/menu_build.h"
#include "menus/menu_ui.h"
#include "menus/qt/menu_qt.h"
#include "app/menus.h"
#include "page/node.h"
#include "platform/event_queue.h"
#include "platform/qt/qt_window.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Paint tests build a menu_tree, turn it into a QMenu, grab the popup into an image and compare
// pixels at offsets from each action's geometry. Choosing tests hand the tree to menu_ui_track
// through track, which schedules the steps on a timer because the call blocks until the menu has
// closed. A QAction's data is an index into tree.item, so the tree must stay as built while its
// menu is examined. object_with fills one shared record, so a later call overwrites what an
// earlier one returned.
struct rgb { int r, g, b; };
bool operator==(rgb a, rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
std::ostream &operator<<(std::ostream &o, rgb c) { return o << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }
// Splits 0xRRGGBB: 0xB7D9F6 becomes 183, 217, 246.
rgb hex(uint32_t c) { return {(int)(c >> 16) & 255, (int)(c >> 8) & 255, (int)c & 255}; }
// Drops the alpha; x and y count the image's own pixels, which differ from widget coordinates when
// the device pixel ratio is not 1.
rgb at(const QImage &img, int x, int y)
{
    QRgb p = img.pixel(x, y);
    return {qRed(p), qGreen(p), qBlue(p)};
}

// Static, because object_with returns a pointer to it and the node points on into test_actions.
node_record test_node;
action_record test_actions[4];

// An object with a title, a command named text and a submenu "Tools" holding "Edit".
const node_record *object_with(const char *title, const char *text)
{
    node_init_node_actions(&test_node);
    test_node.type = NODE_OBJECT;
    snprintf(test_node.name, sizeof test_node.name, "%s", title);
    // "Edit" has owner 1, the index of "Tools" in this list; the other entries have owner 0 and
    // belong to the top level.
    const struct { int type, owner; const char *name; } actions[] = {
        {ACTION_COMMAND, 0, text}, {ACTION_SUBMENU, 0, "Tools"}, {ACTION_SEPARATOR, 0, ""}, {ACTION_COMMAND, 1, "Edit"}};
    for (int i = 0; i < 4; i++) {
        // Clears what the previous call left in fields that are not set below.
        test_actions[i] = {};
        test_actions[i].type = actions[i].type;
        test_actions[i].owner = actions[i].owner;
        snprintf(test_actions[i].name, sizeof test_actions[i].name, "%s", actions[i].name);
        test_node.actions[i] = &test_actions[i];
    }
    test_node.action_total = 4;
    return &test_node;
}

class MenuQt : public ::testing::Test {
protected:
    // Filled anew by each menu_build, so a menu from an earlier shown() must be finished with
    // before the next one is built.
    menu_tree tree;
    menu_page_state state{};
    void SetUp() override
    {
        menu_init();
        state = {};
        state.action_menu_title = 1;
        state.clipboard_filled = 1;
        state.redo_possible = 1;   // Undo is disabled, Redo enabled
        state.page_changed = 1;
    }
    // The menu laid out and shown at (40, 40), its actions by item index.
    std::unique_ptr<QMenu> shown(int kind, const node_record *n)
    {
        // EXPECT, since an ASSERT cannot be used in a function that returns a value; a failed
        // build is reported and the code goes on.
        EXPECT_EQ(menu_build(&tree, kind, n, &state), 0);
        std::unique_ptr<QMenu> menu(menu_qt_create(&tree));
        // popup returns at once, unlike exec, so the test can inspect the open menu; the wait
        // below lets the pending show and layout events run first.
        menu->popup(QPoint(40, 40));
        QTest::qWait(30);
        return menu;
    }
    // Finds an action by the id of its tree item. Separators are passed over even if their id
    // matches, and the result is null when the menu lacks the id.
    QAction *action_for(QMenu *menu, int id)
    {
        for (QAction *a : menu->actions())
            if (tree.item[a->data().toInt()].id == id && tree.item[a->data().toInt()].kind != MENU_ITEM_SEPARATOR)
                return a;
        return nullptr;
    }
    // Makes one entry the selected one, or none when active is null, and renders the menu itself
    // instead of reading the screen.
    QImage grab_with(QMenu *menu, QAction *active)
    {
        menu->setActiveAction(active);
        return menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(MenuQt, PicturesLoadInTheirSizesWithTheKeyColour)
{
    // keyed tells whether the picture must contain at least one pixel of the key colour or none at
    // all.
    struct { const menu_picture *p; int w, h; bool keyed; } cases[] = {
        {&menu_icon[MENU_PIC_PASTE], 15, 15, true},   {&menu_icon[MENU_PIC_COPY], 15, 13, true},
        {&menu_icon[MENU_PIC_UNDO], 15, 15, true},    {&menu_icon[MENU_PIC_DEFAULT_COLOUR], 13, 13, true},
        {&menu_icon[MENU_PIC_SUBMENU], 16, 16, true}, {&menu_icon[MENU_PIC_OPTIONS], 15, 15, true},
        {&col_bmp[0], 13, 13, false},                 {&col_bmp[5], 13, 13, false},
    };
    for (int i = 0; i < MENU_PIC_TOTAL; i++)
        EXPECT_NE(menu_picture_bitmap(&menu_icon[i]), nullptr) << i;
    for (auto &c : cases) {
        const menu_bitmap *b = menu_picture_bitmap(c.p);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->width, c.w);
        EXPECT_EQ(b->height, c.h);
        int keys = 0;
        // The pixels are read as one run of width * height without row padding; the mask ignores
        // the top byte.
        for (int i = 0; i < b->width * b->height; i++)
            keys += (b->pixels[i] & 0xFFFFFF) == MENU_BITMAP_KEY_COLOUR;
        EXPECT_EQ(keys > 0, c.keyed) << c.w << "x" << c.h;
    }
}

TEST_F(MenuQt, ItemSizesAsLaidOut)
{
    struct { const char *text; } cases[] = {{"Go"}, {"A rather long action name that needs more room"}};
    for (auto &c : cases) {
        // The short text tests the minimum width of 120 and the long one the growth with the text.
        auto menu = shown(MENU_ACTIONS, object_with("Title", c.text));
        const QFontMetrics fm(menu->font()), tfm(menu_qt_title_font());
        int widest = 120;
        // "Edit" is left out because it sits in the submenu and does not widen this menu.
        for (const char *t : {c.text, "Tools"})
            widest = std::max(widest, fm.horizontalAdvance(QString::fromUtf8(t)) + 28 + MENU_QT_TEXT_END);
        // The title counts with its bare text width, without the 28 pixels before an entry's text
        // or the space after it.
        widest = std::max(widest, tfm.horizontalAdvance("Title"));
        EXPECT_LE(tfm.height(), 16);
        for (QAction *a : menu->actions()) {
            const menu_item &item = tree.item[a->data().toInt()];
            const QRect r = menu->actionGeometry(a);
            EXPECT_EQ(r.width(), widest) << item.text;
            // The title row is held to the same height as the entries; the check above keeps its
            // font low enough to fit.
            EXPECT_EQ(r.height(), item.kind == MENU_ITEM_SEPARATOR ? 5 : std::max(21, fm.height())) << item.text;
            // One pixel of border on the left, and one on the right, give the + 2 in the menu's
            // width below.
            EXPECT_EQ(r.left(), 1);
        }
        EXPECT_EQ(menu->width(), widest + 2);
        menu->close();
    }
}

TEST_F(MenuQt, PaintedColoursOfSelectedUnselectedAndDisabledItems)
{
    auto menu = shown(MENU_EDIT_FLOOR, nullptr);
    QAction *finish = action_for(menu.get(), MENU_ID_FINISH_EDITING), *undo = action_for(menu.get(), MENU_ID_UNDO);
    QAction *new_object = action_for(menu.get(), MENU_ID_NEW_OBJECT);
    ASSERT_TRUE(finish && undo && new_object);
    EXPECT_FALSE(undo->isEnabled());
    // active is the entry made selected and probe the one whose pixels are read; a row is tested
    // as selected when both are the same.
    struct {
        const char *what;
        QAction *active, *probe;
        uint32_t column, text_area;
        int framed;
        uint32_t frame;
    } cases[] = {
        {"selected", finish, finish, 0xB7D9F6, 0xC0E2FF, 1, 0x3399FF},
        {"selected and disabled", undo, undo, 0xDFDFDF, 0xE9E9E9, 1, 0xC8C8C8},
        {"not selected", finish, new_object, 0xECECEC, 0xFFFFFF, 0, 0},
        {"disabled, not selected", finish, undo, 0xECECEC, 0xFFFFFF, 0, 0},
    };
    for (auto &c : cases) {
        const QImage img = grab_with(menu.get(), c.active);
        const QRect r = menu->actionGeometry(c.probe);
        // right() of a QRect is left + width - 1, so R is the last pixel column inside the row.
        // The offsets serve directly as image coordinates, which holds at a device pixel ratio of
        // 1.
        const int L = r.left(), T = r.top(), R = r.right();
        EXPECT_EQ(at(img, L + 2, T + 19), hex(c.column)) << c.what;
        // This and the next check pin the column's edge: it covers offsets 0 to 24 and the text
        // area starts at 25. In framed rows they read one pixel lower, at T + 2 instead of T + 1.
        EXPECT_EQ(at(img, L + 24, T + 1 + c.framed), hex(c.column)) << c.what;
        EXPECT_EQ(at(img, L + 25, T + 1 + c.framed), hex(c.text_area)) << c.what;
        EXPECT_EQ(at(img, R - 2, T + 10), hex(c.text_area)) << c.what;
        if (c.framed) {
            // A corner and a point on the right, bottom and left edges stand for the whole frame.
            for (QPoint p : {QPoint(L, T), QPoint(R, T + 10), QPoint(L + 60, r.bottom()), QPoint(L, T + 10)})
                EXPECT_EQ(at(img, p.x(), p.y()), hex(c.frame)) << c.what << " frame at " << p.x() << "," << p.y();
        } else {
            // The same edge places without a frame must show the plain backgrounds.
            EXPECT_EQ(at(img, L, T), hex(c.column)) << c.what;
            EXPECT_EQ(at(img, R, T + 10), hex(c.text_area)) << c.what;
        }
        // The text's ink: its darkest pixel is the grey of disabled text, or near black.
        int darkest = 255;
        // Smoothed glyph edges are blends with the lighter background, so the darkest pixel is the
        // one nearest the pure text colour.
        rgb darkest_pixel{};
        for (int y = T + 2; y < T + 19; y++)
            for (int x = L + 28; x < R - 2; x++) {
                rgb p = at(img, x, y);
                // Compares sums with three times the mean: a pixel of 140, 140, 140 gives 420 <
                // 765 and sets darkest to 140; an equal one later changes nothing.
                if (p.r + p.g + p.b < darkest * 3) {
                    darkest = (p.r + p.g + p.b) / 3;
                    darkest_pixel = p;
                }
            }
        if (!c.probe->isEnabled())
            EXPECT_EQ(darkest_pixel, (rgb{140, 140, 140})) << c.what;
        else
            EXPECT_LT(darkest, 60) << c.what;
        // A disabled item's picture is grey on the column; the key green shows nowhere.
        for (int y = T; y <= r.bottom(); y++)
            for (int x = L; x < L + 25; x++) {
                rgb p = at(img, x, y);
                // ASSERT ends the test at the first bad pixel instead of reporting hundreds.
                ASSERT_FALSE(p.r == 0 && p.g == 255 && p.b == 0) << c.what << " key green at " << x << "," << y;
                if (!c.probe->isEnabled()) {
                    ASSERT_TRUE(p.r == p.g && p.g == p.b) << c.what << " colour " << p << " at " << x << "," << y;
                }
            }
    }
    // A separator: column, white, and its grey line from L + 28 on.
    QAction *separator = menu->actions().at(2);
    // Guards the fixed index 2 above in case the order of the entries changes.
    ASSERT_TRUE(separator->isSeparator());
    const QImage img = grab_with(menu.get(), finish);
    img.save("gl-test-menu-edit-floor.png");   // to look at
    const QRect s = menu->actionGeometry(separator);
    // The separator is 5 pixels high, so top + 2 is its middle row; the last check reads the row
    // above to show that the line does not reach up there.
    EXPECT_EQ(at(img, s.left() + 3, s.top() + 2), hex(0xECECEC));
    EXPECT_EQ(at(img, s.left() + 26, s.top() + 2), hex(0xFFFFFF));
    EXPECT_EQ(at(img, s.left() + 28, s.top() + 2), hex(0xC8C8C8));
    EXPECT_EQ(at(img, s.right(), s.top() + 2), hex(0xC8C8C8));
    EXPECT_EQ(at(img, s.left() + 28, s.top() + 1), hex(0xFFFFFF));
    menu->close();
}

TEST_F(MenuQt, TheLongestEntriesKeepRoomBeforeTheRightEdge)
{
    state.page_changed = 1;   // "Revert to saved" is offered
    // The id 0 of the MENU_ACTIONS case is not looked up; its entry is taken by position, after
    // the title.
    struct { int kind; int id; } cases[] = {
        {MENU_EDIT_FLOOR, MENU_ID_SET_PAGE_CENTER}, {MENU_EDIT_FLOOR, MENU_ID_REVERT},
        {MENU_EDIT_NODE, MENU_ID_ALIGN_OBJECT}, {MENU_ACTIONS, 0},
    };
    for (auto &c : cases) {
        auto menu = shown(c.kind, c.kind == MENU_ACTIONS ? object_with("T", "A long name that sets the width") : object_with("T", "x"));
        QAction *a = c.kind == MENU_ACTIONS ? menu->actions().at(1) : action_for(menu.get(), c.id);
        ASSERT_NE(a, nullptr) << c.id;
        // Without a selected entry the background stays light, so a brightness limit can tell ink
        // from background.
        const QImage img = grab_with(menu.get(), nullptr);
        const QRect r = menu->actionGeometry(a);
        // The rightmost pixel of the text's ink (anything darker than the light background),
        // in the picture's device pixels.
        const double ratio = img.devicePixelRatio();
        // Converts the text area to device pixels, right being the entry's last column. For an
        // entry from 1 to 120 this gives 29 and 120 at ratio 1, and 58 and 241 at ratio 2.
        const int left = (int)((r.left() + 28) * ratio), right = (int)((r.right() + 1) * ratio) - 1;
        int ink_right = -1;
        for (int y = (int)((r.top() + 1) * ratio); y < (int)(r.bottom() * ratio); y++)
            for (int x = left; x < right; x++) {
                rgb p = at(img, x, y);
                // Ink is a pixel whose mean is below 200; the column grey 0xECECEC, with a mean of
                // 236, does not count.
                if (p.r + p.g + p.b < 3 * 200 && x > ink_right)
                    ink_right = x;
            }
        // ink_right is still -1 when no ink was found, which would otherwise pass the distance
        // check below.
        ASSERT_GT(ink_right, left) << a->text().toStdString();
        // Back in logical pixels: at ratio 2 with right at 241, the ink may reach 217 at most, as
        // (241 - 217) / 2 = 12.
        EXPECT_GE((right - ink_right) / ratio, 12) << a->text().toStdString() << ": the text ends at " << ink_right
                                                   << ", the entry at " << right << " (device pixels)";
        menu->close();
    }
}

TEST_F(MenuQt, TitleIsDarkGreyWithLightText)
{
    auto menu = shown(MENU_ACTIONS, object_with("Übersicht", "Go"));
    QAction *title = menu->actions().at(0);
    // Another entry is the active one, so the title is seen in its ordinary colours.
    const QImage img = grab_with(menu.get(), menu->actions().at(1));
    img.save("gl-test-menu-actions.png");   // to look at
    const QRect r = menu->actionGeometry(title);
    EXPECT_EQ(at(img, r.left(), r.top()), hex(0x767676));
    EXPECT_EQ(at(img, r.right(), r.bottom()), hex(0x767676));
    int light = 0, other = 0;
    for (int y = r.top(); y <= r.bottom(); y++)
        for (int x = r.left(); x <= r.right(); x++) {
            rgb p = at(img, x, y);
            light += p == hex(0xC8C8C8);
            // A blend of two greys is a grey between them, so anything coloured or outside 0x76 to
            // 0xC8 is foreign to the title.
            other += !(p.r == p.g && p.g == p.b) || p.r < 0x76 || p.r > 0xC8;
        }
    EXPECT_GT(light, 10);
    EXPECT_EQ(other, 0) << "only the fill, the text colour and their blends";
    menu->close();
}

// Runs menu_ui_track with the steps done inside its loop; returns its answer.
// A menu the steps failed to close is closed after two seconds, so a fault fails the test
// instead of hanging it.
int track(const menu_tree *tree, QPoint at, std::function<void()> steps)
{
    // Fires inside the menu's own loop, since menu_ui_track below does not return before the menu
    // closes; the delay leaves time for it to open.
    QTimer::singleShot(80, steps);
    // Being local, the guard is destroyed on return and cannot fire during a later menu.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        ADD_FAILURE() << "the menu was still open";
        // Loops because an open submenu is a popup of its own above its parent.
        while (QWidget *w = QApplication::activePopupWidget())
            w->close();
    });
    guard.start(2000);
    return menu_ui_track(tree, at.x(), at.y());
}

void key(Qt::Key k)
{
    // Looked up for each key, as an opened submenu becomes the active popup and must get the keys
    // that follow.
    QWidget *w = QApplication::activePopupWidget();
    // A failure leaves only this function; the caller's loop still goes on to its next key.
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, k);
    QTest::qWait(20);
}

TEST_F(MenuQt, ChoosingByKeys)
{
    // The first Down in the object's menu lands on "Go", passing the title. In the third case the
    // second Down reaches "Tools", Right opens it and Return takes "Edit", the action at index 3.
    // In the last case Return must leave the menu open, so Escape is needed to end it.
    struct {
        int kind;
        bool empty_object;
        std::vector<Qt::Key> keys;
        int expected;
    } cases[] = {
        {MENU_EDIT_FLOOR, false, {Qt::Key_Down, Qt::Key_Return}, MENU_ID_FINISH_EDITING},
        {MENU_EDIT_FLOOR, false, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, MENU_ID_CENTER_PAGE},
        {MENU_ACTIONS, false, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Return}, 2003},
        {MENU_ACTIONS, false, {Qt::Key_Down, Qt::Key_Escape}, -1},
        {MENU_ACTIONS, true, {Qt::Key_Down, Qt::Key_Return, Qt::Key_Escape}, -1},   // disabled: never chosen
    };
    for (auto &c : cases) {
        // An object without actions; it lives until the end of the turn and so outlasts the menu
        // built from it.
        node_record empty{};
        empty.type = NODE_OBJECT;
        ASSERT_EQ(menu_build(&tree, c.kind, c.empty_object ? &empty : object_with("Box", "Go"), &state), 0);
        const int modal_before = evq_modal_depth();
        // Stays -1 if the steps never ran, which the check after the menu then reports.
        int depth_inside = -1;
        const int chosen = track(&tree, QPoint(30, 30), [&] {
            depth_inside = evq_modal_depth();
            for (Qt::Key k : c.keys)
                key(k);
        });
        EXPECT_EQ(chosen, c.expected) << c.kind << " " << c.keys.size();
        // The menu's loop must count as exactly one modal level while open and give it back on
        // closing.
        EXPECT_EQ(depth_inside, modal_before + 1);
        EXPECT_EQ(evq_modal_depth(), modal_before);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

TEST_F(MenuQt, OnlyTheLeftButtonChoosesAndTheMenuStaysOnScreen)
{
    ASSERT_EQ(menu_build(&tree, MENU_FLOOR, nullptr, &state), 0);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWindow *main = qt_main_window();
    ASSERT_NE(main, nullptr);
    // Window points of the screen's lower right corner and far beyond it.
    const QPoint corner = main->mapFromGlobal(screen.bottomRight() - QPoint(3, 3));
    // The first two points would push the menu off the screen; the third leaves it room.
    for (QPoint at : {corner, corner + QPoint(500, 500), QPoint(10, 10)}) {
        QRect where;
        bool open_after_right = false;
        const int chosen = track(&tree, at, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // Returns from the steps only; the menu then stays open until the guard in track
            // closes it.
            ASSERT_NE(menu, nullptr);
            where = menu->geometry();
            QAction *center = menu->actions().at(1);
            const QPoint p = menu->actionGeometry(center).center();
            QTest::mouseMove(menu, p);
            // The right click goes to the very spot the left click uses next, so only the button
            // can explain the different outcome.
            QTest::mouseClick(menu, Qt::RightButton, {}, p);
            QTest::qWait(30);
            open_after_right = QApplication::activePopupWidget() == menu;
            QTest::mouseClick(menu, Qt::LeftButton, {}, p);
        });
        EXPECT_TRUE(open_after_right);
        EXPECT_EQ(chosen, MENU_ID_CENTER_PAGE);
        EXPECT_TRUE(screen.contains(where)) << where.x() << "," << where.y() << " " << where.width() << "x"
                                            << where.height();
        // 4 * 21 + 5 + 2 = 91, which presumes a menu font no higher than 21 pixels.
        EXPECT_EQ(where.height(), 4 * 21 + 5 + 2);   // four items, a separator, the border
    }
}

}   // namespace
