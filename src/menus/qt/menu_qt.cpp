// Qt side of the popup menus: a QMenu with our own item measuring and painting (icon
// column, white text area, light blue selection with a blue frame, grey disabled items,
// dark grey titles), the numbered item pictures from the resources, and the menu's own
// loop at the mouse. QMenu keeps the menu on screen, opens submenus and handles the keys;
// disabled items can be selected (and show so) but never chosen; only the left button
// chooses. The menu effects are off while it runs, so a chosen item never lingers.
#include "menus/menu_ui.h"
#include "menus/qt/menu_qt.h"
#include "platform/event_queue.h"
#include "platform/qt/qt_window.h"
#include "platform/sys.h"
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QWindow>
#include <algorithm>
#include <cstring>

// A menu_tree is turned into live QMenu popups, run modally, and the chosen action is turned back
// into a command id. The thread through it all is the item index that menu_qt_create stores as
// each action's data: the style measures by it, the popup paints by it and menu_ui_track reads the
// result by it. The popups borrow the tree and copy nothing from its records for painting, so it
// has to outlive them. Measuring and painting must agree on fonts and indents, so a change to one
// needs the same change in the other.
static QColor menu_qt_colour(uint32_t rgb)
{
    return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// ---- pictures ---------------------------------------------------------------------------

int menu_ui_load_picture(int number, menu_picture *out)
{
    QImage image(QStringLiteral(":/menus/%1.png").arg(number));
    // The size test comes before anything is written, so a refused picture leaves out untouched
    // and the row copies below stay within the picture's largest size.
    if (image.isNull() || image.width() > MENU_PICTURE_MAX_SIDE || image.height() > MENU_PICTURE_MAX_SIDE)
        return 1;
    // This format holds each pixel as one 0xAARRGGBB word without premultiplied alpha, so rows can
    // be copied as they are and key-coloured pixels keep their exact value.
    image = image.convertToFormat(QImage::Format_ARGB32);
    out->bitmap.width = image.width();
    out->bitmap.height = image.height();
    out->bitmap.pixels = out->pixels;
    // Rows are packed at the picture's own width, not at the maximum side: in a 16 pixel wide
    // picture the third row starts at index 32. menu_qt_image relies on this with its width * 4
    // bytes per line.
    for (int y = 0; y < image.height(); y++)
        memcpy(out->pixels + y * image.width(), image.constScanLine(y), (size_t)image.width() * 4);
    return 0;
}

// A QImage over a plain bitmap's pixels (valid while the bitmap lives).
static QImage menu_qt_image(const menu_bitmap *b)
{
    // This constructor wraps the pixels without copying them, so the result may only be used
    // before the bitmap is deleted.
    return QImage(reinterpret_cast<const uchar *>(b->pixels), b->width, b->height, b->width * 4,
                  QImage::Format_ARGB32);
}

// ---- fonts ------------------------------------------------------------------------------

QFont menu_qt_title_font()
{
    QFont font = QApplication::font("QMenu");
    font.setWeight(QFont::Black);
    // Tries 16 down to 7 pixels and stops at the first size that fits; if none does, the font
    // stays at 7.
    for (int px = 16; px > 6; px--) {
        font.setPixelSize(px);
        if (QFontMetrics(font).height() <= 16)
            break;
    }
    return font;
}

// ---- the popup --------------------------------------------------------------------------

class menu_qt_popup : public QMenu {
public:
    menu_qt_popup(const menu_tree *tree, QFont title_font, QWidget *parent)
        : QMenu(parent), tree(tree), title_font(title_font)
    {
        // QMenu would otherwise drop leading and repeated separators. Titles are added as
        // sections, which count as separators here, so a title at the top of a menu would vanish
        // too.
        setSeparatorsCollapsible(false);
    }

    const menu_tree *tree;
    QFont title_font;

    // The record behind an action, or null.
    const menu_item *record(const QAction *a) const
    {
        // An action without data converts to 0, which is also the first item's index; only ok
        // tells the two apart.
        bool ok = false;
        const int i = a ? a->data().toInt(&ok) : -1;
        return ok && i >= 0 && i < tree->item_total ? &tree->item[i] : nullptr;
    }

protected:
    // The style measures items from their records: the action rides along as styleObject.
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override
    {
        // The base call has to come first, because it fills the option from the widget and would
        // overwrite styleObject.
        QMenu::initStyleOption(option, action);
        option->styleObject = const_cast<QAction *>(action);
    }

    void paintEvent(QPaintEvent *) override;

    // Only the left button chooses; a release of another button (the right one that opened
    // the menu, say) does nothing.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton) {
            // The event ends here, so QMenu never sees the release and cannot trigger the item
            // under the mouse.
            e->accept();
            return;
        }
        QMenu::mouseReleaseEvent(e);
    }

private:
    void paint_title(QPainter &p, const QRect &r, const menu_item *item);
    void paint_separator(QPainter &p, const QRect &r);
    void paint_text_item(QPainter &p, const QRect &r, const menu_item *item, int selected);
};

// The style reports this width to QMenu with all margins at 0, so the items fill everything inside
// a one-pixel ring, and paintEvent draws its border in that ring.
static const int MENU_QT_PANEL = 1;   // the menu's one-pixel border
static const uint32_t MENU_QT_BORDER = 0x8C8C8C;

class menu_qt_style : public QProxyStyle {
public:
    // A fixed base style keeps whatever is not overridden below independent of the desktop's
    // style.
    menu_qt_style() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        case PM_MenuPanelWidth: return MENU_QT_PANEL;
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuDesktopFrameWidth:
        case PM_MenuTearoffHeight:
            return 0;
        case PM_SubMenuOverlap: return 0;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        switch (hint) {
        // Lets a disabled item become the active one, which is how paint_text_item comes to be
        // called with both selected and disabled set.
        case SH_Menu_AllowActiveAndDisabled: return 1;
        // Titles are then laid out like plain separators, and their size comes from
        // sizeFromContents.
        case SH_Menu_SupportsSections: return 0;
        case SH_Menu_FlashTriggeredItem: return 0;
        case SH_Menu_FadeOutOnHide: return 0;
        case SH_Menu_MouseTracking: return 1;
        case SH_Menu_Scrollable: return 1;
        case SH_Menu_SpaceActivatesItem: return 1;
        default: return QProxyStyle::styleHint(hint, option, widget, data);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        // menu_qt_popup has no Q_OBJECT macro, so qobject_cast cannot be used for it. Other
        // widgets give null and get the base style's size.
        const auto *menu = dynamic_cast<const menu_qt_popup *>(widget);
        if (type != CT_MenuItem || !menu || !option)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        const menu_item *item = menu->record(qobject_cast<const QAction *>(option->styleObject));
        if (!item)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        // The record's text is measured, not the action's, whose doubled "&" would make the entry
        // too wide.
        const QString text = QString::fromUtf8(item->text);
        const QFontMetrics fm(item->kind == MENU_ITEM_TITLE ? menu->title_font : menu->font());
        int w, h;
        menu_item_measure(item->kind, fm.horizontalAdvance(text), fm.height(), &w, &h);
        // The room after the text that the desktop's own menus keep (and where a submenu's
        // arrow sits), so the longest entry does not touch the right edge.
        if (item->kind == MENU_ITEM_TEXT && w < fm.horizontalAdvance(text) + MENU_TEXT_INDENT + MENU_QT_TEXT_END)
            w = fm.horizontalAdvance(text) + MENU_TEXT_INDENT + MENU_QT_TEXT_END;
        return QSize(w, h);
    }
};

static menu_qt_style *menu_qt_the_style()
{
    static menu_qt_style *style = nullptr;
    if (!style) {
        style = new menu_qt_style();
        // QWidget::setStyle takes no ownership, so the one style all popups share is given to the
        // application object to delete.
        style->setParent(qApp);
    }
    return style;
}

void menu_qt_popup::paint_title(QPainter &p, const QRect &r, const menu_item *item)
{
    p.fillRect(r, menu_qt_colour(MENU_TITLE_FILL));
    p.setFont(title_font);
    p.setPen(menu_qt_colour(MENU_TITLE_TEXT));
    const QFontMetrics fm(title_font);
    const QString text = QString::fromUtf8(item->text);
    // Centres the text: with left 1, width 200 and a text 80 wide, x is 1 + 100 - 40 = 61. A text
    // wider than the item starts left of it and is clipped at both ends.
    const int x = r.left() + r.width() / 2 - fm.horizontalAdvance(text) / 2;
    const int y = r.top() + r.height() / 2 - fm.height() / 2;
    p.setClipRect(r);
    p.drawText(x, y + fm.ascent(), text);
    p.setClipping(false);
}

void menu_qt_popup::paint_separator(QPainter &p, const QRect &r)
{
    menu_item_look look;
    menu_item_look_for(MENU_ITEM_SEPARATOR, 0, 0, &look);
    // R is one past the last pixel, unlike QRect::right(), so R - L is the full width.
    const int L = r.left(), T = r.top(), R = r.left() + r.width();
    p.fillRect(QRect(L, T, MENU_COLUMN_WIDTH, MENU_SEPARATOR_HEIGHT), menu_qt_colour(look.column));
    p.fillRect(QRect(L + MENU_COLUMN_WIDTH, T, R - L - MENU_COLUMN_WIDTH, MENU_SEPARATOR_HEIGHT),
               menu_qt_colour(look.text_area));
    p.fillRect(QRect(L + MENU_TEXT_INDENT, T + 2, R - L - MENU_TEXT_INDENT, 1), menu_qt_colour(MENU_SEPARATOR_LINE));
}

void menu_qt_popup::paint_text_item(QPainter &p, const QRect &r, const menu_item *item, int selected)
{
    const int disabled = item->disabled;
    menu_item_look look;
    menu_item_look_for(item->kind, selected, disabled, &look);
    const int L = r.left(), T = r.top(), W = r.width(), H = r.height();
    p.fillRect(QRect(L, T, MENU_COLUMN_WIDTH, H), menu_qt_colour(look.column));
    const QRect text_area(L + MENU_COLUMN_WIDTH, T, W - MENU_COLUMN_WIDTH, H);
    p.fillRect(text_area, menu_qt_colour(look.text_area));
    // The frame goes on after both fills, which would otherwise cover it, and is made of filled
    // strips so that it is exactly one pixel wide on each side.
    if (look.framed) {
        const QColor frame = menu_qt_colour(look.frame);
        p.fillRect(QRect(L, T, W, 1), frame);
        p.fillRect(QRect(L, T + H - 1, W, 1), frame);
        p.fillRect(QRect(L, T, 1, H), frame);
        p.fillRect(QRect(L + W - 1, T, 1, H), frame);
    }
    // The palette's Active group is named outright, so the ink does not depend on whether the
    // popup's window counts as active.
    const QColor ink = look.system_text ? palette().color(QPalette::Active, QPalette::Text) : menu_qt_colour(look.text);
    p.setFont(font());
    p.setPen(ink);
    p.setClipRect(text_area);
    const QFontMetrics fm(font());
    p.drawText(L + MENU_TEXT_INDENT, T + 3 + fm.ascent(), QString::fromUtf8(item->text));
    p.setClipping(false);
    if (item->submenu >= 0) {   // the arrow of an entry that opens a submenu
        // The arrow is four columns of height 7, 5, 3 and 1. With L = 1 and W = 200 they stand at
        // x = 192 to 195, inside the room that MENU_QT_TEXT_END keeps free of text.
        const int cx = L + W - 9, cy = T + H / 2;
        for (int i = 0; i < 4; i++)
            p.fillRect(QRect(cx + i, cy - 3 + i, 1, 7 - 2 * i), ink);
    }
    if (item->image_kind == MENU_IMAGE_BITMAP) {
        // The picture is handed over for this one paint and deleted after drawing, never before,
        // since the QImage only borrows its pixels. An item's icon, in the branch below, stays
        // with the item.
        if (menu_bitmap *shown = menu_item_picture(item, selected, disabled)) {
            int x, y;
            menu_item_bitmap_origin(L, T, shown->width, shown->height, &x, &y);
            p.drawImage(x, y, menu_qt_image(shown));
            menu_bitmap_delete(shown);
        }
    } else if (item->image_kind == MENU_IMAGE_ICON && item->icon) {
        int x, y;
        menu_item_icon_origin(L, T, &x, &y);
        p.drawImage(x, y, menu_qt_image(item->icon));
    }
}

void menu_qt_popup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), menu_qt_colour(0xFFFFFF));
    p.setPen(menu_qt_colour(MENU_QT_BORDER));
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the -1 on
    // the right and bottom.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    for (QAction *a : actions()) {
        const menu_item *item = record(a);
        const QRect r = actionGeometry(a);
        if (!item || r.isEmpty())
            continue;
        if (item->kind == MENU_ITEM_TITLE)
            paint_title(p, r, item);
        else if (item->kind == MENU_ITEM_SEPARATOR)
            paint_separator(p, r);
        else
            paint_text_item(p, r, item, a == activeAction());
    }
}

// ---- building and tracking --------------------------------------------------------------

// Item text as QMenu reads it: an "&" stays a letter, never a mnemonic.
static QString menu_qt_action_text(const char *text)
{
    // "Cut & paste" becomes "Cut && paste". Painting uses the record's own text, so the doubling
    // is never drawn.
    return QString::fromUtf8(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

QMenu *menu_qt_create(const menu_tree *tree)
{
    if (!tree || tree->popup_total < 1)
        return nullptr;
    const QFont title_font = menu_qt_title_font();
    // Indexed by the tree's popup numbers, so popup_total has to stay within MENU_POPUP_MAX.
    QMenu *popups[MENU_POPUP_MAX] = {};
    for (int i = 0; i < tree->popup_total; i++) {
        // All popups exist before any item is added, because an item may open a popup with a
        // higher number. The later ones are children of popup 0, so deleting that one frees them
        // all.
        popups[i] = new menu_qt_popup(tree, title_font, i == 0 ? nullptr : popups[0]);
        popups[i]->setStyle(menu_qt_the_style());
    }
    for (int i = 0; i < tree->item_total; i++) {
        const menu_item *item = &tree->item[i];
        if (item->popup < 0 || item->popup >= tree->popup_total)
            continue;
        QMenu *menu = popups[item->popup];
        QAction *a;
        if (item->kind == MENU_ITEM_SEPARATOR)
            a = menu->addSeparator();
        else if (item->kind == MENU_ITEM_TITLE)
            a = menu->addSection(menu_qt_action_text(item->text));
        else if (item->submenu > 0 && item->submenu < tree->popup_total)
            a = menu->addMenu(popups[item->submenu]);
        else
            a = menu->addAction(menu_qt_action_text(item->text));
        // Needed for submenu entries: addMenu returns the submenu's own action, which has no title
        // yet.
        a->setText(menu_qt_action_text(item->text));
        a->setEnabled(!item->disabled);
        // The index is stored rather than the command id, because measuring and painting need the
        // whole record.
        a->setData(i);
    }
    return popups[0];
}

static int menu_qt_choice_shift = 0;

int menu_ui_choice_shift()
{
    return menu_qt_choice_shift;
}

int menu_ui_track(const menu_tree *tree, int x, int y)
{
    // Cleared before the early returns, so a menu that never opened or was left without a choice
    // reports no Shift.
    menu_qt_choice_shift = 0;
    if (!qApp || sys_signalled())
        return -1;
    QMenu *menu = menu_qt_create(tree);
    if (!menu)
        return -1;
    QPoint at(x, y);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (QWindow *main = qt_main_window()) {
        at = main->mapToGlobal(at);
        qt_window_parent_dialog(menu);
        screen = main->screen();
    }
    // The screen under the point wins over the window's own, which matters when the window spans
    // two screens.
    if (QScreen *under = QGuiApplication::screenAt(at))
        screen = under;
    // A point off every screen (a window partly beyond the desktop's edge) is moved onto the
    // window's screen; QMenu then keeps the whole menu on that screen.
    if (screen) {
        const QRect area = screen->availableGeometry();
        // QRect's right() and bottom() are the last pixels inside: on an area from 0 to 1919, x =
        // -40 becomes 0 and x = 2000 becomes 1919.
        at = QPoint(std::clamp(at.x(), area.left(), area.right()), std::clamp(at.y(), area.top(), area.bottom()));
    }
    // These effects are settings of the whole application, so their values are saved here and put
    // back once the menu closes.
    const bool fade = QApplication::isEffectEnabled(Qt::UI_FadeMenu);
    const bool animate = QApplication::isEffectEnabled(Qt::UI_AnimateMenu);
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    // Must be paired with evq_modal_leave right after exec, or the main window's input would go on
    // being dropped.
    evq_modal_enter(EVQ_MODAL_DROP_INPUT);
    QPointer<QAction> chosen = menu->exec(at);
    evq_modal_leave();
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, fade);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, animate);
    int id = -1;
    // A signal that arrived while the menu was open counts as leaving it, even if an item was
    // chosen.
    if (chosen && !sys_signalled()) {
        const int i = chosen->data().toInt();
        if (i >= 0 && i < tree->item_total && !tree->item[i].disabled)
            id = tree->item[i].id;
        menu_qt_choice_shift = (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
    }
    // The chosen action belongs to the menu or one of its submenus, so its data is read before
    // this.
    delete menu;
    return id;
}
