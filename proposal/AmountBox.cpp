#include "AmountBox.h"

#include "Currency.h"
#include "Desktop.h"
#include "RuntimeError.h"
#include "TextBox.h"

#include <limits>

namespace {

bool isDecimalMark(QChar c) {
    return c == u'.' || QString(c) == moneyLocale().decimalPoint();
}

enum class Fit { Fits, TooLarge, NotAnAmount };

Fit fitOf(const QString& text) {
    try {
        Currency::parse(text);
        return Fit::Fits;
    } catch (const RuntimeError& failure) {
        return failure.number() == RuntimeError::Overflow ? Fit::TooLarge : Fit::NotAnAmount;
    }
}

// Whether the text still fits the currency type; text that is not an amount yet (a group
// half typed) is judged by its digits and decimal mark alone.
bool fitsCurrency(const QString& text) {
    Fit fit = fitOf(text);
    if (fit == Fit::NotAnAmount) {
        QString ungrouped;
        for (QChar c : text)
            if (!isGroupSeparator(c))
                ungrouped += c;
        fit = fitOf(ungrouped);
    }
    return fit != Fit::TooLarge;
}

} // namespace

void FilterAmountKey(TextBox& box, int& keyAscii) {
    if (keyAscii == 8)
        return;
    if (box.Text() == QStringLiteral("00"))
        box.setText(QString());
    const QChar key(keyAscii);
    const QString after = box.TextWithKey(key);
    const QString point = moneyLocale().decimalPoint();
    if (QString(key) == point || key == u'.') {
        // Where points group the digits ("1.234,50"), a point may come again.
        const bool pointsGroup = point != QLatin1String(".") && isGroupSeparator(u'.');
        if (key == u'.' && pointsGroup)
            return;
        // One decimal mark: the locale's, or a point standing for it.
        const qsizetype marks =
            after.count(point) +
            (point != QLatin1String(".") && !pointsGroup ? after.count(u'.') : 0);
        if (marks > 1)
            keyAscii = 0;
        return;
    }
    if (isGroupSeparator(key))
        return;
    if (keyAscii < '0' || keyAscii > '9' || !fitsCurrency(after))
        keyAscii = 0;
}

bool AmountBoxIsReadable(TextBox& box) {
    if (box.text().isEmpty())
        return true;
    // A lone decimal mark is no amount at all: it stands for zero.
    if (box.text().size() == 1 && isDecimalMark(box.text()[0]))
        box.setText(QStringLiteral("0"));
    const QString text = box.text();
    const QString example =
        QStringLiteral("1250") + moneyLocale().decimalPoint() + QStringLiteral("50");
    QString problem;
    try {
        Currency::parseCents(text);
        return true;
    } catch (const RuntimeError& failure) {
        problem =
            failure.number() == RuntimeError::Overflow
                ? QStringLiteral("\"%1\" is too large an amount.\r\nType at most %2.")
                      .arg(text,
                           Currency::fromTenThousandths(std::numeric_limits<int64_t>::max() - 50)
                               .format())
                : QStringLiteral("\"%1\" is not an amount.\r\nType the amount in digits, with one "
                                 "decimal mark before the cents, for example %2.")
                      .arg(text, example);
    }
    MsgBox(problem, QStringLiteral("Amount Error"));
    box.setFocus(Qt::OtherFocusReason);
    box.selectAll();
    return false;
}
