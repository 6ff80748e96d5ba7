// Qt platform icons: a name from the freedesktop icon theme (QIcon::fromTheme) or a
// picture file, else the icon of the file's MIME type (QMimeDatabase), else the generic
// file or folder icon of the style (QFileIconProvider), scaled to 16 x 16 plain pixels.
#include "platform/icons.h"
#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPixmap>
#include <QString>
#include <cstring>

// Where the desktop names no icon theme (a bare window manager, a session Qt does not
// know), names resolve in hicolor alone, which holds applications' icons but not the
// folders', documents' and tools' ones: the first installed of the common full themes
// stands in behind it.
static void icons_qt_choose_fallback_theme()
{
    static int chosen = 0;
    if (chosen)
        return;
    chosen = 1;
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != "hicolor")
        return;
    static const char *const themes[] = {"Adwaita", "breeze", "Papirus", "elementary", "gnome", "oxygen", "Tango"};
    for (const char *theme : themes)
        for (const QString &folder : QIcon::themeSearchPaths())
            if (QFileInfo(folder + "/" + theme + "/index.theme").isFile()) {
                QIcon::setFallbackThemeName(theme);
                return;
            }
}

static QIcon icons_qt_named(const char *theme_name)
{
    if (!theme_name || !theme_name[0])
        return QIcon();
    icons_qt_choose_fallback_theme();
    QString name = QString::fromUtf8(theme_name);
    if (name.startsWith('/'))
        return QFileInfo(name).isFile() ? QIcon(name) : QIcon();
    return QIcon::fromTheme(name);
}

static QIcon icons_qt_for_file(const char *file_path)
{
    if (!file_path || !file_path[0])
        return QIcon();
    QString path = QString::fromUtf8(file_path);
    QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    // The style's file icons need the widgets application.
    if (icon.isNull() && qobject_cast<QApplication *>(qApp))
        icon = QFileIconProvider().icon(QFileInfo(path));
    return icon;
}

// The icon drawn for size x size pixels into pixels; fit: keep the picture's shape,
// centred on clear pixels (else stretched to the square, as the menus have always had it).
static int icons_qt_pixels(const QIcon &icon, int size, int fit, uint32_t *pixels)
{
    if (icon.isNull())
        return 1;
    // A tile asks for device pixels, whatever the screen's ratio; the menus take the
    // screen's picture and scale it to their size.
    QPixmap pixmap = fit ? icon.pixmap(QSize(size, size), 1.0) : icon.pixmap(QSize(size, size));
    if (pixmap.isNull())
        return 1;
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.width() != size || image.height() != size) {
        Qt::AspectRatioMode mode = fit ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio;
        QImage scaled = image.scaled(size, size, mode, Qt::SmoothTransformation);
        image = QImage(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        int x0 = (size - scaled.width()) / 2, y0 = (size - scaled.height()) / 2;
        for (int y = 0; y < scaled.height(); y++)
            memcpy(image.scanLine(y0 + y) + 4 * x0, scaled.constScanLine(y), 4 * (size_t)scaled.width());
    }
    for (int y = 0; y < size; y++) {
        const QRgb *row = (const QRgb *)image.constScanLine(y);
        for (int x = 0; x < size; x++)
            pixels[y * size + x] = (uint32_t)row[x];
    }
    return 0;
}

int platform_icon_exists(const char *theme_name)
{
    return qApp && !icons_qt_named(theme_name).isNull();
}

int platform_icon_picture(const char *theme_name, int size, uint32_t *pixels)
{
    if (!qApp || size <= 0)
        return 1;
    return icons_qt_pixels(icons_qt_named(theme_name), size, 1, pixels);
}

int platform_icon_lookup(const char *theme_name, const char *file_path, platform_icon *out)
{
    if (!qApp)
        return 1;
    if (icons_qt_pixels(icons_qt_named(theme_name), PLATFORM_ICON_SIZE, 0, out->pixels) == 0)
        return 0;
    return icons_qt_pixels(icons_qt_for_file(file_path), PLATFORM_ICON_SIZE, 0, out->pixels);
}

static void icons_qt_put(const QString &text, char *out, int cap)
{
    const QByteArray bytes = text.toUtf8();
    if (cap <= 0)
        return;
    if (bytes.size() >= cap) {
        out[0] = 0;   // a cut name would name another type or icon
        return;
    }
    memcpy(out, bytes.constData(), (size_t)bytes.size() + 1);
}

int platform_file_type(const char *path, char *mime, int mime_cap, char *icon, int icon_cap)
{
    icons_qt_put(QString(), mime, mime_cap);
    icons_qt_put(QString(), icon, icon_cap);
    if (!path || !path[0])
        return 1;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromUtf8(path));
    if (!type.isValid())
        return 1;
    icons_qt_choose_fallback_theme();
    QString name = type.iconName();
    if (!QIcon::hasThemeIcon(name))
        name = type.genericIconName();
    icons_qt_put(type.name(), mime, mime_cap);
    icons_qt_put(name, icon, icon_cap);
    return 0;
}
