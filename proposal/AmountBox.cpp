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

bool hasDecimalMark(const QString& text) {
    return text.contains(u'.') || text.contains(moneyLocale().decimalPoint());
}

bool fitsCurrency(const QString& text) {
    try {
        Currency::parse(text);
        return true;
    } catch (const RuntimeError& failure) {
        return failure.number() != RuntimeError::Overflow;
    }
}

} // namespace

void FilterAmountKey(TextBox& box, int& keyAscii) {
    if (keyAscii == 8)
        return;
    if (box.Text() == QStringLiteral("00"))
        box.setText(QString());
    const QChar key(keyAscii);
    if (isDecimalMark(key)) {
        if (hasDecimalMark(box.Text()))
            keyAscii = 0;
        return;
    }
    if (keyAscii < '0' || keyAscii > '9' || !fitsCurrency(box.TextWithKey(key)))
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
