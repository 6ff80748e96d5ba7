// Edit boxes limited to a number of characters (see dialog_limit_qt.h).
#include "dialogs/qt/dialog_limit_qt.h"
#include "support/utf8.h"
#include <QByteArray>
#include <QLineEdit>
#include <QValidator>

namespace {

// Qt hands the validator the edit's text after a change, with the cursor behind what was
// typed or pasted; what passes the limit is cut from the end of that insertion.
class dialog_limit_validator : public QValidator {
public:
    dialog_limit_validator(int max_chars, QObject *parent)
        : QValidator(parent), limit(max_chars), allowance(max_chars)
    {
    }
    State validate(QString &input, int &pos) const override
    {
        const QByteArray text = input.toUtf8();
        const size_t cursor = (size_t)QStringView(input).left(pos).toUtf8().size();
        size_t from;
        if (utf8_overflow_before(text.constData(), (size_t)text.size(), cursor, (size_t)allowance, &from)) {
            const QByteArray kept = text.left((qsizetype)from) + text.mid((qsizetype)cursor);
            input = QString::fromUtf8(kept);
            pos = (int)QString::fromUtf8(text.left((qsizetype)from)).size();
        }
        return Acceptable;
    }
    // A longer text set by the dialog stays whole; the edit then takes no more than it.
    void allow(const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        const int chars = (int)utf8_count(bytes.constData(), (size_t)bytes.size());
        allowance = chars > limit ? chars : limit;
    }

private:
    int limit;
    int allowance;
};

}   // namespace

void dialog_limit_edit(QLineEdit *line, int max_chars)
{
    auto *validator = new dialog_limit_validator(max_chars, line);
    validator->allow(line->text());
    line->setMaxLength(32767);   // Qt's most; it counts UTF-16 units, the validator characters
    line->setValidator(validator);
}

void dialog_limited_set_text(QLineEdit *line, const char *text)
{
    const QString value = QString::fromUtf8(text);
    if (auto *validator = dynamic_cast<dialog_limit_validator *>(const_cast<QValidator *>(line->validator())))
        validator->allow(value);
    line->setText(value);
}
