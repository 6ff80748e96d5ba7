// A drag source for the end-to-end drop test: a small window titled "pelmora drag source"
// that, when the left button is pressed on it, drags its arguments as a text/uri-list
// (local paths as file URLs, anything else as given). When the drag is over it prints
// "dropped" when the target accepted it as a copy, else "refused", and ends 5 seconds later:
// the target asks the source for the data after the drop, so the source must still answer.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

static QList<QUrl> drag_source_urls;

class drag_source_window : public QWidget {
protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        QDrag *drag = new QDrag(this);
        QMimeData *data = new QMimeData;
        data->setUrls(drag_source_urls);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        printf("%s\n", done == Qt::CopyAction ? "dropped" : "refused");
        fflush(stdout);
        const int status = done == Qt::CopyAction ? 0 : 1;
        QTimer::singleShot(5000, [status] { QApplication::exit(status); });
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    for (int i = 1; i < argc; i++) {
        const QString item = QString::fromUtf8(argv[i]);
        drag_source_urls << (item.startsWith('/') ? QUrl::fromLocalFile(item) : QUrl(item));
    }
    drag_source_window window;
    window.setWindowTitle("pelmora drag source");
    window.resize(160, 120);
    window.move(0, 0);
    window.show();
    return app.exec();
}
