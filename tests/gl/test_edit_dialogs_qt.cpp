// The editing dialogs as Qt widgets, driven while their modal loop runs: the label dialog's
// title, its 50-character line and OK and Cancel; the colour chooser's title, its starting
// colour, and the custom colours it is handed and hands back.
#include <gtest/gtest.h>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <cstring>
#include <functional>
#include <memory>
#include "dialogs/edit_dialogs.h"
#include "platform/event_queue.h"

namespace {

// Runs act on the dialog once its loop runs and it is shown (looked for every 10 ms; on
// some platforms it is not the active modal widget at once). Gives up after 5 s, closing it.
void when_shown(std::function<void(QDialog *)> act)
{
    auto *poll = new QTimer();
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, act] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            poll->stop();
            poll->deleteLater();
            act(dialog);
            if (dialog->isVisible())
                dialog->reject();   // an assertion left it open
            return;
        }
        if (++*tries > 500) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "no dialog was shown";
        }
    });
    poll->start(10);
}

struct label_case {
    const char *what;
    const char *typed;
    int accept;
    int want_result;
    const char *want_text;
};

TEST(EditDialogsQt, LabelDialog)
{
    std::string fifty_five(55, 'x');
    std::string emoji_55, emoji_50;
    for (int i = 0; i < 55; i++)
        emoji_55 += "\xf0\x9f\x98\x80";
    emoji_50 = emoji_55.substr(0, 200);
    const label_case cases[] = {
        {"OK", "Hello", 1, 1, "Hello"},
        {"OK with a long text", fifty_five.c_str(), 1, 1, nullptr},
        {"Cancel", "Hello", 0, 2, ""},
        {"UTF-8", "Gr\xc3\xbc\xc3\x9f" "e", 1, 1, "Gr\xc3\xbc\xc3\x9f" "e"},
        // The limit counts characters: 50 four-byte ones (100 UTF-16 units) fit.
        {"astral characters", emoji_55.c_str(), 1, 1, emoji_50.c_str()},
    };
    for (const label_case &c : cases) {
        SCOPED_TRACE(c.what);
        static QString title, initial;
        static int modal_depth;
        when_shown([&c](QDialog *dialog) {
            title = dialog->windowTitle();
            modal_depth = evq_modal_depth();
            auto *line = dialog->findChild<QLineEdit *>("label_text");
            ASSERT_NE(line, nullptr);
            initial = line->text();
            line->clear();
            // As text input: synthetic key events crash Qt's Wayland client on a seat
            // without a text-input device (headless weston).
            line->insert(QString::fromUtf8(c.typed));
            if (c.accept)
                dialog->accept();
            else
                dialog->reject();
        });
        char out[256] = "unchanged";
        const int result = edit_dialog_label("Label Properties", "Old", out, sizeof out);
        EXPECT_EQ(result, c.want_result);
        EXPECT_EQ(title.toStdString(), "Label Properties");
        EXPECT_EQ(initial.toStdString(), "Old");
        EXPECT_EQ(modal_depth, 1) << "the main window's input waits while the dialog runs";
        EXPECT_EQ(evq_modal_depth(), 0);
        if (c.want_result == 1) {
            const std::string want = c.want_text ? c.want_text : std::string(50, 'x');
            EXPECT_EQ(std::string(out), want);
        }
    }
}

TEST(EditDialogsQt, ColourChooser)
{
    uint32_t custom[EDIT_DIALOG_CUSTOM_COLOURS] = {};
    custom[2] = 0x102030;
    static QString title;
    static QColor started, offered;
    when_shown([](QDialog *dialog) {
        auto *chooser = qobject_cast<QColorDialog *>(dialog);
        ASSERT_NE(chooser, nullptr);
        title = chooser->windowTitle();
        started = chooser->currentColor();
        offered = QColorDialog::customColor(2);
        QColorDialog::setCustomColor(5, QColor(0x40, 0x50, 0x60));   // the user defines one
        chooser->setCurrentColor(QColor(10, 20, 200));
        chooser->accept();
    });
    const int start[3] = {200, 100, 0};
    int out[3] = {};
    ASSERT_EQ(edit_dialog_colour("Custom Page Color", start, out, custom), 1);
    EXPECT_EQ(title.toStdString(), "Custom Page Color");
    EXPECT_EQ(started, QColor(200, 100, 0));
    EXPECT_EQ(offered, QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[1], 20);
    EXPECT_EQ(out[2], 200);
    EXPECT_EQ(custom[5], 0x405060u);
    EXPECT_EQ(custom[2], 0x102030u);

    // Cancelled: nothing chosen, the custom colours defined meanwhile are still kept.
    when_shown([](QDialog *dialog) {
        QColorDialog::setCustomColor(7, QColor(1, 2, 3));
        dialog->reject();
    });
    EXPECT_EQ(edit_dialog_colour("Custom Page Color", start, out, custom), 0);
    EXPECT_EQ(custom[7], 0x010203u);
}

}   // namespace
