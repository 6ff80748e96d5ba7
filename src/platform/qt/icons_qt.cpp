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

static QIcon icons_qt_named(const char *theme_name)
{
    if (!theme_name || !theme_name[0])
        return QIcon();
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

static int icons_qt_pixels(const QIcon &icon, platform_icon *out)
{
    if (icon.isNull())
        return 1;
    QPixmap pixmap = icon.pixmap(QSize(PLATFORM_ICON_SIZE, PLATFORM_ICON_SIZE));
    if (pixmap.isNull())
        return 1;
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.width() != PLATFORM_ICON_SIZE || image.height() != PLATFORM_ICON_SIZE)
        image = image.scaled(PLATFORM_ICON_SIZE, PLATFORM_ICON_SIZE, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int y = 0; y < PLATFORM_ICON_SIZE; y++) {
        const QRgb *row = (const QRgb *)image.constScanLine(y);
        for (int x = 0; x < PLATFORM_ICON_SIZE; x++)
            out->pixels[y * PLATFORM_ICON_SIZE + x] = (uint32_t)row[x];
    }
    return 0;
}

int platform_icon_lookup(const char *theme_name, const char *file_path, platform_icon *out)
{
    if (!qApp)
        return 1;
    if (icons_qt_pixels(icons_qt_named(theme_name), out) == 0)
        return 0;
    return icons_qt_pixels(icons_qt_for_file(file_path), out);
}
