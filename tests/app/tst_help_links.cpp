/*
 * Triggers the program's web links and help entries and checks what reaches the desktop seam. A
 * web link writes a small shortcut file in the program's folder, hands its path to the desktop and
 * deletes it, so the tests compare the bytes that the recorder took while the file was there.
 * Where the real opener or help window is needed, a desktop derived from the recorder takes the
 * fixture's place, and a local Restore object puts the fixture's recorder back. Help requests pass
 * through a common dialog that keeps its values between calls, which makes the order of requests
 * matter.
 */
#include "AppFiles.h"
#include "AppInfo.h"
#include "FileTable.h"
#include "Form.h"
#include "FormWindow.h"
#include "HelpWindow.h"
#include "Master.h"
#include "QtDesktop.h"
#include "Settings.h"
#include "TestSupport.h"
#include "app/frmStartup.h"
#include "proposal/frmCreateProposal.h"
#include "proposal/frmShell.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Relative to the program's folder; fx.path turns it into the full path that the desktop is given.
const QString Shortcut = QStringLiteral("\\Temp.url");

// A menu-bar entry of the main menu by its caption, access-key ampersands ignored.
QAction* barEntry(const QString& caption) {
    // Only the bar itself is searched, not the menus below it. Entries inside a menu are reached
    // by their position instead.
    for (QAction* action : frmStartup.window().menuBar()->actions())
        if (action->text().remove(u'&') == caption)
            return action;
    return nullptr;
}

// Compared byte for byte, so the spaces around the equals sign and both CRLF line ends count.
QByteArray shortcutBytes(const QString& address) {
    return QByteArray("[InternetShortcut]\r\nURL = ") + address.toUtf8() + QByteArray("\r\n");
}

// The real help window behind the desktop seam, while everything else is recorded.
class HelpShowingDesktop : public RecordingDesktop {
public:
    // The base class is not called, so helpRequests stays empty on this desktop; tests that use it
    // look at the window itself.
    void showHelp(const QString& helpFile, int command, qint32 context) override {
        QtDesktop().showHelp(helpFile, command, context);
    }
};

// Stands in for the browser: takes the addresses that the desktop's opener hands over.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Qt calls this by its name, given as "open" to setUrlHandler, so it has to stay a slot with
    // one QUrl parameter.
    void open(const QUrl& url) { opened << url; }
};

// The real URL opener behind the desktop seam, while everything else is recorded.
class OpenerDesktop : public RecordingDesktop {
public:
    // The base class records the path and bytes first, while the file still exists. Its own answer
    // is dropped: the result of the real opener decides whether the program reports a failure.
    bool openInternetShortcut(const QString& shortcutPath) override {
        RecordingDesktop::openInternetShortcut(shortcutPath);
        return QtDesktop().openInternetShortcut(shortcutPath);
    }
};

} // namespace

class HelpLinksTest : public QObject {
    Q_OBJECT
private slots:
    // The window is one instance for the whole run; hidden here, it cannot make a later
    // isVisible() check pass by itself.
    void cleanup() { HelpWindow::instance().hide(); }

    void eachWebLinkHandsItsAddressToTheOpener_data();
    void eachWebLinkHandsItsAddressToTheOpener();
    void realOpenerHandsTheAddressToTheBrowser();
    void webAddressesAreDistinctAndFictional();
    void leftOverShortcutIsReplaced();
    void plantedEntryIsNeverWrittenThrough_data();
    void plantedEntryIsNeverWrittenThrough();
    void missingOpenerIsReported_data();
    void missingOpenerIsReported();
    void helpIndexKeepsTheEarlierContext();
    void proposalFormHelpAsksForItsTopic();
    void helpWindowShowsTheAskedPage_data();
    void helpWindowShowsTheAskedPage();
    void missingBookIsReportedByTheHelpWindow();
};

// "Compare Features" occurs three times in the same menu, so a caption alone cannot pick an entry
// and the position is given too. An empty menu name means that the entry sits on the bar itself,
// and its -1 is never read.
void HelpLinksTest::eachWebLinkHandsItsAddressToTheOpener_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("address");

    const QString update = QStringLiteral("Update");
    QTest::newRow("to Ferntide") << update << 0 << "to Ferntide" << Settings::FerntidePurchasePage;
    QTest::newRow("Compare Features, Ferntide")
        << update << 1 << "Compare Features" << Settings::FerntideFeaturesPage;
    QTest::newRow("to Coinroost") << update << 2 << "to Coinroost"
                                  << Settings::CoinroostPurchasePage;
    QTest::newRow("Compare Features, Coinroost")
        << update << 3 << "Compare Features" << Settings::CoinroostFeaturesPage;
    QTest::newRow("to Dayloom") << update << 4 << "to Dayloom" << Settings::DayloomPurchasePage;
    QTest::newRow("Compare Features, Dayloom")
        << update << 5 << "Compare Features" << Settings::DayloomFeaturesPage;
    QTest::newRow("Visit Us") << update << 6 << "Visit Us" << Settings::MakerHomePage;
    QTest::newRow("Order Supplies")
        << QString() << -1 << "Order Supplies" << Settings::SuppliesPage;
}

void HelpLinksTest::eachWebLinkHandsItsAddressToTheOpener() {
    QFETCH(QString, menu);
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(QString, address);

    ProgramFixture fx;
    frmStartup.Show();
    // value() gives null for a position past the end, which the next check catches; the caption
    // check then shows that the position is the intended one.
    QAction* entry =
        menu.isEmpty() ? barEntry(caption) : barEntry(menu)->menu()->actions().value(position);
    QVERIFY(entry);
    QCOMPARE(entry->text(), caption);
    // The shortcut goes on file number 1, not on the number kept in FileNum.
    FileNum = 7;

    // The whole path runs inside this call: write, open, delete. On return the file must be gone
    // and file number 1 closed.
    entry->trigger();

    QCOMPARE(fx.desktop.openedShortcuts.size(), 1);
    QCOMPARE(fx.desktop.openedShortcuts[0].path, fx.path(Shortcut));
    QCOMPARE(fx.desktop.openedShortcuts[0].bytes, shortcutBytes(address));
    QVERIFY(!fx.exists(Shortcut));
    QVERIFY(!FileTable::IsOpen(1));
    // The cast is there because QCOMPARE wants both sides of the same type. Still 7 means that the
    // link did not borrow the shared number.
    QCOMPARE(FileNum, uint8_t(7));
    QVERIFY(fx.desktop.messages.isEmpty());
    QVERIFY(frmStartup.IsVisible());
}

void HelpLinksTest::realOpenerHandsTheAddressToTheBrowser() {
    ProgramFixture fx;
    // Must come before opener: locals go in reverse order, so the fixture's recorder is
    // reinstalled after opener is destroyed and before fx is.
    struct Restore {
        RecordingDesktop& recording;
        ~Restore() { installDesktop(&recording); }
    } restore{fx.desktop};
    // Constructing a recording desktop also puts it in place, so no installDesktop call is needed
    // here.
    OpenerDesktop opener;
    BrowserStandIn browser;
    // With a handler for https, Qt passes the address to this object and starts no browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    frmStartup.Show();

    frmStartup.mnuCompare->trigger();
    // Unset before the first check, because a failed QCOMPARE leaves the function and would skip
    // this line.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    // The recordings are on opener, the desktop in place during the click, and not on fx.desktop.
    QCOMPARE(opener.openedShortcuts.size(), 1);
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(Settings::FerntideFeaturesPage)});
    QVERIFY(!fx.exists(Shortcut));
    QVERIFY(opener.messages.isEmpty());
}

void HelpLinksTest::webAddressesAreDistinctAndFictional() {
    const QStringList addresses{Settings::FerntidePurchasePage,  Settings::FerntideFeaturesPage,
                                Settings::CoinroostPurchasePage, Settings::CoinroostFeaturesPage,
                                Settings::DayloomPurchasePage,   Settings::DayloomFeaturesPage,
                                Settings::MakerHomePage,         Settings::SuppliesPage};
    // A set drops duplicates: the eight addresses must still be eight, and two equal ones would
    // leave seven.
    QCOMPARE(QSet<QString>(addresses.begin(), addresses.end()).size(), addresses.size());
    for (const QString& address : addresses) {
        // Strict mode rejects a malformed address, where Qt's default mode would try to repair it.
        const QUrl url(address, QUrl::StrictMode);
        QVERIFY2(url.isValid() && url.scheme() == QStringLiteral("https"), qPrintable(address));
        // Reserved for examples: no real third party is ever reached.
        QVERIFY2(url.host().endsWith(QStringLiteral(".example")), qPrintable(address));
    }
}

void HelpLinksTest::leftOverShortcutIsReplaced() {
    ProgramFixture fx;
    // Longer than the new content, so that writing over it without cutting it off first would
    // leave a tail and fail the byte comparison.
    fx.writeFile(Shortcut,
                 "[InternetShortcut]\r\nURL = https://left.over.example/from/an/earlier/run/that/"
                 "was/much/longer/than/the/new/one\r\n");
    frmStartup.Show();

    frmStartup.mnuVist->trigger();

    QCOMPARE(fx.desktop.openedShortcuts.size(), 1);
    QCOMPARE(fx.desktop.openedShortcuts[0].bytes, shortcutBytes(Settings::MakerHomePage));
    QVERIFY(!fx.exists(Shortcut));
}

void HelpLinksTest::plantedEntryIsNeverWrittenThrough_data() {
    QTest::addColumn<QString>("planted");
    QTest::addColumn<bool>("refused");

    // An empty folder can be removed without losing anything, so it is cleared away like a link;
    // of these rows only the folder that holds a file is refused.
    QTest::newRow("an empty folder") << "folder" << false;
    QTest::newRow("a folder with a file in it") << "full folder" << true;
    QTest::newRow("a link to a file elsewhere") << "link" << false;
    QTest::newRow("a dangling link") << "dangling link" << false;
    QTest::newRow("a link to a folder") << "folder link" << false;
}

// Whatever has the shortcut's name is cleared away and the shortcut made anew: nothing is
// ever written through a link, and a folder with files in it is left alone and refused.
void HelpLinksTest::plantedEntryIsNeverWrittenThrough() {
    QFETCH(QString, planted);
    QFETCH(bool, refused);

    ProgramFixture fx;
    QTemporaryDir elsewhere;
    // Lies outside the program's folder and is created only in the "link" row. In the others its
    // absence at the end is the proof.
    const QString victim = elsewhere.filePath(QStringLiteral("victim.txt"));
    const QString shortcut = fx.path(Shortcut);
    if (planted == QStringLiteral("folder")) {
        QVERIFY(QDir().mkdir(shortcut));
    } else if (planted == QStringLiteral("full folder")) {
        QVERIFY(QDir().mkdir(shortcut));
        fx.writeFile(Shortcut + QStringLiteral("\\kept.txt"), "kept");
    } else if (planted == QStringLiteral("link")) {
        QFile file(victim);
        // 9 is the length of "untouched"; a shorter write would make the final comparison
        // meaningless.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("untouched") == 9);
        file.close();
        QVERIFY(QFile::link(victim, shortcut));
    } else if (planted == QStringLiteral("dangling link")) {
        // The target does not exist, so writing through the link would create it, and the last
        // checks would find it.
        QVERIFY(QFile::link(victim, shortcut));
    } else {
        // Here the link points at the folder itself: clearing it away has to remove the link and
        // leave the folder standing.
        QVERIFY(QFile::link(elsewhere.path(), shortcut));
    }
    frmStartup.Show();

    frmStartup.mnuSupplies->trigger();

    if (refused) {
        // Refused means that the opener is never asked. The single message names both the path in
        // the way and the web address, and the file in the folder keeps its content.
        QVERIFY(fx.desktop.openedShortcuts.isEmpty());
        QCOMPARE(fx.desktop.messages.size(), 1);
        const QString text = fx.desktop.messages[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("Run-time error '75':")), qPrintable(text));
        QVERIFY2(text.contains(shortcut), qPrintable(text));
        QVERIFY2(text.contains(Settings::SuppliesPage), qPrintable(text));
        QCOMPARE(fx.readFile(Shortcut + QStringLiteral("\\kept.txt")), QByteArray("kept"));
    } else {
        QCOMPARE(fx.desktop.openedShortcuts.size(), 1);
        QCOMPARE(fx.desktop.openedShortcuts[0].bytes, shortcutBytes(Settings::SuppliesPage));
        QVERIFY(fx.desktop.messages.isEmpty());
        // exists() follows a link and is false for a dangling one, so isSymLink() is needed to
        // show that the link itself is gone.
        QVERIFY(!QFileInfo(shortcut).exists() && !QFileInfo(shortcut).isSymLink());
    }
    // Nothing elsewhere was written or made.
    QFile file(victim);
    if (planted == QStringLiteral("link")) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("untouched"));
    } else {
        QVERIFY(!file.exists());
    }
    QVERIFY(QFileInfo(elsewhere.path()).isDir());
    // Holds on both paths: a refused shortcut must not leave file number 1 open either.
    QVERIFY(!FileTable::IsOpen(1));
    QCOMPARE(fx.desktop.programEnds, 0);
}

void HelpLinksTest::missingOpenerIsReported_data() {
    QTest::addColumn<bool>("realDesktop");

    QTest::newRow("no opener (recorded)") << false;
    // The offscreen desktop has no URL opener: Qt's own answer is false.
    QTest::newRow("no opener on this desktop") << true;
}

void HelpLinksTest::missingOpenerIsReported() {
    QFETCH(bool, realDesktop);

    ProgramFixture fx;
    struct Restore {
        RecordingDesktop& recording;
        ~Restore() { installDesktop(&recording); }
    } restore{fx.desktop};
    // Built in both rows, and in place as soon as it is built; the recorded row therefore has to
    // install fx.desktop again below.
    OpenerDesktop opener;
    // The cast gives both branches one type, so that the reference binds to the desktop itself and
    // the checks read the one in use.
    RecordingDesktop& desktop = realDesktop ? static_cast<RecordingDesktop&>(opener) : fx.desktop;
    if (!realDesktop) {
        installDesktop(&fx.desktop);
        fx.desktop.openerWorks = false;
    }
    frmStartup.Show();

    frmStartup.mnuVist->trigger();

    // The opener was asked and said no, so the attempt is recorded as well as the message. The
    // shortcut is deleted after a failure just as after a success.
    QCOMPARE(desktop.openedShortcuts.size(), 1);
    QCOMPARE(desktop.messages.size(), 1);
    const QString text = desktop.messages[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("The web page could not be opened")), qPrintable(text));
    QVERIFY2(text.contains(Settings::MakerHomePage), qPrintable(text));
    QVERIFY(!fx.exists(Shortcut));
    QCOMPARE(desktop.programEnds, 0);
    QVERIFY(frmStartup.IsVisible());
}

void HelpLinksTest::helpIndexKeepsTheEarlierContext() {
    ProgramFixture fx;
    frmStartup.Show();

    QCOMPARE(barEntry(QStringLiteral("Help"))->menu()->actions().value(0), frmStartup.mnuIndex);
    // The three requests come out as 15 with 0, 1 with 400 and 15 with 400. The index entry sets
    // the command but leaves the context alone, so the topic's 400 is still there the third time.
    frmStartup.mnuIndex->trigger();
    ShowHelpTopic(QStringLiteral("400"));
    frmStartup.mnuIndex->trigger();

    QCOMPARE(fx.desktop.helpRequests.size(), 3);
    const auto& first = fx.desktop.helpRequests[0];
    QCOMPARE(first.helpFile, Settings::HelpFile);
    QCOMPARE(first.command, 15);
    QCOMPARE(first.context, 0);
    const auto& topic = fx.desktop.helpRequests[1];
    QCOMPARE(topic.command, 1);
    QCOMPARE(topic.context, 400);
    const auto& index = fx.desktop.helpRequests[2];
    QCOMPARE(index.helpFile, Settings::HelpFile);
    QCOMPARE(index.command, 15);
    QCOMPARE(index.context, 400);
}

void HelpLinksTest::proposalFormHelpAsksForItsTopic() {
    ProgramFixture fx;
    // Starting from customer entry reaches the proposal form without loading the main menu.
    frmShell.Show();
    QTest::mouseClick(frmShell.cmdSchedule, Qt::LeftButton);
    QVERIFY(frmCreateProposal.IsVisible());
    // Checked beforehand, so that finding the menu loaded after the help request shows that the
    // request loaded it.
    QVERIFY(!frmStartup.IsLoaded());

    frmCreateProposal.mnuHelp->trigger();

    QCOMPARE(fx.desktop.helpRequests.size(), 1);
    QCOMPARE(fx.desktop.helpRequests[0].helpFile, Settings::HelpFile);
    QCOMPARE(fx.desktop.helpRequests[0].command, 1);
    QCOMPARE(fx.desktop.helpRequests[0].context, 400);
    // The main menu was loaded for its common dialog, and stays hidden.
    QVERIFY(frmStartup.IsLoaded());
    QVERIFY(!frmStartup.IsVisible());
    QVERIFY(frmCreateProposal.IsVisible());
}

// A topic the book lacks, negative ones included, falls back to the contents page with a note that
// names the number asked for.
void HelpLinksTest::helpWindowShowsTheAskedPage_data() {
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("noteOfMissingTopic");

    QTest::newRow("the proposal form's topic") << "400"
                                               << "proposal.html" << false;
    QTest::newRow("a number the book does not hold") << "9999"
                                                     << "contents.html" << true;
    QTest::newRow("a negative number") << "-1"
                                       << "contents.html" << true;
}

void HelpLinksTest::helpWindowShowsTheAskedPage() {
    QFETCH(QString, topic);
    QFETCH(QString, page);
    QFETCH(bool, noteOfMissingTopic);

    ProgramFixture fx;
    // The fixture's recorder comes back when this test ends, before the fixture goes.
    struct Restore {
        RecordingDesktop& recording;
        ~Restore() { installDesktop(&recording); }
    } restore{fx.desktop};
    // In place from here on, so the requests below reach the real window.
    HelpShowingDesktop helpShowing;

    // An earlier request for a missing topic leaves no note behind.
    ShowHelpTopic(QStringLiteral("12345"));
    // The second request reuses the same window, so a note about 12345 would still show if the
    // text were not replaced.
    ShowHelpTopic(topic);

    HelpWindow& window = HelpWindow::instance();
    QVERIFY(window.isVisible());
    QVERIFY2(window.currentPage().endsWith(page), qPrintable(window.currentPage()));
    const QString text = window.shownText();
    QVERIFY(!text.contains(QStringLiteral("12345")));
    // The number alone proves nothing, as a page may contain it by chance; only together with the
    // phrase does it count as the note. For 400 the result must be false.
    QCOMPARE(text.contains(topic) && text.contains(QStringLiteral("not in this help book")),
             noteOfMissingTopic);
    // The page itself is there, not only a note.
    QVERIFY2(text.size() > 200, qPrintable(text));
}

// Calls the window directly, without a fixture or a desktop, as no form is involved.
void HelpLinksTest::missingBookIsReportedByTheHelpWindow() {
    QTemporaryDir folder;
    // Never created: the new folder is empty, so opening the book has to fail.
    const QString book = folder.filePath(QStringLiteral("no such book.txt"));

    HelpWindow::instance().showBook(book, 15, 0);

    // The failure is shown in the window itself, which therefore comes up even without a book and
    // names the path it tried.
    QVERIFY(HelpWindow::instance().isVisible());
    const QString text = HelpWindow::instance().shownText();
    QVERIFY2(text.contains(book), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("could not be opened")), qPrintable(text));
}

LARKSPAN_TEST_MAIN(HelpLinksTest)
#include "tst_help_links.moc"
