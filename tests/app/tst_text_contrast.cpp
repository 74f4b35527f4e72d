#include "Contrast.h"
#include "Form.h"
#include "FormWindow.h"
#include "MonthCalendar.h"
#include "TestSupport.h"
#include "app/frmSplash.h"
#include "app/frmStartup.h"
#include "profile/frmSetup.h"
#include "proposal/frmCreateProposal.h"
#include "proposal/frmShell.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QTextCharFormat>
#include <memory>

namespace {

// A theme chosen on the desktop: Qt hands the new palette to the widgets from its event loop.
void useTheme(const QPalette& palette) {
    QApplication::setPalette(palette);
    settle();
}

// The palettes of the desktops' usual themes, in the colours that text is read against.
QPalette themePalette(const QString& name) {
    if (name == QStringLiteral("light"))
        return QApplication::style()->standardPalette();
    struct Colours {
        const char *window, *text, *base, *button, *highlight;
    };
    // Breeze Dark, and a dark theme whose highlight is a deep blue (as Adwaita's dark one).
    const Colours colours = name == QStringLiteral("dark, light highlight")
                                ? Colours{"#31363b", "#eff0f1", "#232629", "#31363b", "#3daee9"}
                                : Colours{"#353535", "#eeeeec", "#2d2d2d", "#353535", "#15539e"};
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(colours.window));
    palette.setColor(QPalette::WindowText, QColor(colours.text));
    palette.setColor(QPalette::Base, QColor(colours.base));
    palette.setColor(QPalette::AlternateBase, QColor(colours.window));
    palette.setColor(QPalette::Text, QColor(colours.text));
    palette.setColor(QPalette::Button, QColor(colours.button));
    palette.setColor(QPalette::ButtonText, QColor(colours.text));
    palette.setColor(QPalette::Highlight, QColor(colours.highlight));
    palette.setColor(QPalette::HighlightedText, QColor(Qt::white));
    return palette;
}

// What is painted behind a label: the nearest widget that fills its background.
QColor backgroundBehind(const QWidget* widget) {
    while (widget->parentWidget() && !widget->autoFillBackground() && !widget->isWindow())
        widget = widget->parentWidget();
    return widget->palette().color(QPalette::Active, widget->backgroundRole());
}

} // namespace

class TextContrastTest : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    void cleanup() {
        fixture.reset();
        useTheme(QApplication::style()->standardPalette());
    }

    void contrastIsMeasuredAsTheGuidelinesDo_data();
    void contrastIsMeasuredAsTheGuidelinesDo();
    void textIsMadeReadableInItsOwnHue_data();
    void textIsMadeReadableInItsOwnHue();
    void everyLabelReadsOnItsForm_data();
    void everyLabelReadsOnItsForm();
    void theSplashWarningFollowsAThemeChange();

private:
    std::unique_ptr<ProgramFixture> fixture;
};

void TextContrastTest::contrastIsMeasuredAsTheGuidelinesDo_data() {
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<double>("ratio");

    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("the same") << QColor("#777777") << QColor("#777777") << 1.0;
    QTest::newRow("either way round") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    // The splash's dark red on a dark grey, as the desktop gave it.
    QTest::newRow("dark red on dark grey") << QColor(192, 0, 0) << QColor("#353535") << 1.89;
    QTest::newRow("dark red on light grey") << QColor(192, 0, 0) << QColor("#efefef") << 5.63;
    QTest::newRow("mid grey on white") << QColor("#767676") << QColor(Qt::white) << 4.54;
}

void TextContrastTest::contrastIsMeasuredAsTheGuidelinesDo() {
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QFETCH(double, ratio);
    QVERIFY2(qAbs(contrastRatio(first, second) - ratio) < 0.01,
             qPrintable(QString::number(contrastRatio(first, second))));
}

void TextContrastTest::textIsMadeReadableInItsOwnHue_data() {
    QTest::addColumn<QColor>("wanted");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("kept");

    QTest::newRow("dark red on light grey") << QColor(192, 0, 0) << QColor("#efefef") << true;
    QTest::newRow("dark red on dark grey") << QColor(192, 0, 0) << QColor("#353535") << false;
    QTest::newRow("deep blue on dark grey") << QColor("#15539e") << QColor("#353535") << false;
    QTest::newRow("sky blue on light grey") << QColor("#308cc6") << QColor("#efefef") << false;
    QTest::newRow("grey on grey") << QColor("#808080") << QColor("#7a7a7a") << false;
    QTest::newRow("black on black") << QColor(Qt::black) << QColor(Qt::black) << false;
    QTest::newRow("white on white") << QColor(Qt::white) << QColor(Qt::white) << false;
}

void TextContrastTest::textIsMadeReadableInItsOwnHue() {
    QFETCH(QColor, wanted);
    QFETCH(QColor, background);
    QFETCH(bool, kept);

    const QColor shown = readableOn(wanted, background);
    QVERIFY2(contrastRatio(shown, background) >= 4.5,
             qPrintable(shown.name() + QStringLiteral(" on ") + background.name()));
    QCOMPARE(shown == wanted, kept);
    if (!kept && wanted.hslSaturation() > 0)
        QVERIFY2(qAbs(shown.hslHue() - wanted.hslHue()) <= 2, qPrintable(shown.name()));
}

void TextContrastTest::everyLabelReadsOnItsForm_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("form");
    for (const char* theme : {"light", "dark, light highlight", "dark, deep highlight"})
        for (const char* form :
             {"frmSplash", "frmStartup", "frmSetup", "frmShell", "frmCreateProposal"})
            QTest::addRow("%s, %s", theme, form)
                << QString::fromLatin1(theme) << QString::fromLatin1(form);
}

// Every text on the forms keeps 4.5 to 1 against what is behind it, the texts that the
// program colours itself (the splash's notices, the profile's hint) included.
void TextContrastTest::everyLabelReadsOnItsForm() {
    QFETCH(QString, theme);
    QFETCH(QString, form);

    Form* shown = nullptr;
    for (Form* candidate :
         QList<Form*>{&frmSplash, &frmStartup, &frmSetup, &frmShell, &frmCreateProposal})
        if (candidate->name() == form)
            shown = candidate;
    QVERIFY(shown);
    // A change of theme while the program runs, and a form made under the theme.
    shown->Load();
    useTheme(themePalette(theme));
    if (form == QStringLiteral("frmSplash")) {
        shown->Unload();
        shown->Load();
    }
    int coloured = 0;
    for (QLabel* label : shown->window().findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue; // a picture
        const QColor text = label->palette().color(QPalette::Active, label->foregroundRole());
        const QColor background = backgroundBehind(label);
        if (text != QApplication::palette().color(QPalette::WindowText))
            ++coloured;
        QVERIFY2(contrastRatio(text, background) >= 4.5,
                 qPrintable(QStringLiteral("%1: %2 on %3 is %4 to 1")
                                .arg(label->objectName(), text.name(), background.name())
                                .arg(contrastRatio(text, background), 0, 'f', 2)));
    }
    // The splash's two notices are its own colours, under every theme.
    if (form == QStringLiteral("frmSplash"))
        QCOMPARE(coloured, 2);
    // The calendar's weekend days, red on its grid.
    if (form == QStringLiteral("frmCreateProposal")) {
        MonthCalendar* calendar = frmCreateProposal.Calendar1;
        for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
            const QColor red = calendar->weekdayTextFormat(day).foreground().color();
            const QColor grid = calendar->palette().color(QPalette::Base);
            QCOMPARE(red.hslHue(), 0);
            QVERIFY2(contrastRatio(red, grid) >= 4.5,
                     qPrintable(red.name() + QStringLiteral(" on ") + grid.name()));
        }
    }
}

void TextContrastTest::theSplashWarningFollowsAThemeChange() {
    frmSplash.Load();
    auto* rights = frmSplash.window().findChild<QLabel*>(QStringLiteral("lblWarning"));
    auto* running = frmSplash.window().findChild<QLabel*>(QStringLiteral("lblRunning"));
    QVERIFY(rights && running);
    // As designed where it reads: the dark red on a light window.
    useTheme(themePalette(QStringLiteral("light")));
    QCOMPARE(running->palette().color(QPalette::WindowText), QColor(192, 0, 0));
    // On a dark window, a light red; the highlight of the theme where it reads.
    useTheme(themePalette(QStringLiteral("dark, light highlight")));
    const QColor red = running->palette().color(QPalette::WindowText);
    QCOMPARE(red.hslHue(), 0);
    QVERIFY2(red.lightness() > 128, qPrintable(red.name()));
    QCOMPARE(rights->palette().color(QPalette::WindowText), QColor("#3daee9"));
    // And back.
    useTheme(themePalette(QStringLiteral("light")));
    QCOMPARE(running->palette().color(QPalette::WindowText), QColor(192, 0, 0));
}

LARKSPAN_TEST_MAIN(TextContrastTest)
#include "tst_text_contrast.moc"
