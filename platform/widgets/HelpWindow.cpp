/*
 * Shows one help book at a time in a single shared window. A request enters through showBook,
 * which has readBook load the map of topic numbers to page names, then gives the browser a page
 * and brings the window to the front. The browser finds pages through the search path that
 * readBook sets, so the book must be read before a page is opened. The Contents button goes back
 * to the contents page stored by the same reading.
 */
#include "HelpWindow.h"

#include "Accessibility.h"
#include "AppInfo.h"
#include "FormWindow.h"
#include "TextDecoding.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

HelpWindow& HelpWindow::instance() {
    // Made on the first call and never deleted. Closing the window only hides it, so the next
    // request finds it again.
    static HelpWindow* window = new HelpWindow;
    return *window;
}

HelpWindow::HelpWindow() : m_browser(new QTextBrowser(this)) {
    installAccessibility();
    setWindowTitle(App::Title() + QStringLiteral(" Help"));
    setObjectName(QStringLiteral("HelpWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 6, 6, 6);
    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    back->setEnabled(false);
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(m_browser);

    m_browser->setOpenExternalLinks(false);
    connect(contents, &QPushButton::clicked, this, [this] {
        // The name is empty until a book has been read, and again after one fails to open; the
        // button then does nothing.
        if (!m_contentsPage.isEmpty())
            m_browser->setSource(QUrl(m_contentsPage));
    });
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    // A screen reader calls the page by its title, as the reader's eye finds it.
    m_browser->setAccessibleName(QStringLiteral("Help page"));
    connect(m_browser, &QTextBrowser::textChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        m_browser->setAccessibleName(title.isEmpty() ? QStringLiteral("Help page") : title);
    });
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    resize(560, 480);
    centreOnScreen(*this);
}

bool HelpWindow::readBook(const QString& bookFile) {
    m_bookFile = bookFile;
    m_topics.clear();
    m_contentsPage.clear();
    QFile file(bookFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = decodeFileText(file.readAll()).split(u'\n');
    for (const QString& line : lines) {
        const QStringList parts = line.trimmed().split(u' ', Qt::SkipEmptyParts);
        bool isNumber = false;
        // A blank line gives an empty string here, which is no number, so it is skipped. "400
        // proposal.html Creating a proposal" gives context 400 and the page proposal.html; the
        // words after it are not used.
        const qint32 context = parts.value(0).toInt(&isNumber);
        if (parts.size() < 2 || !isNumber)
            continue;
        // A number listed twice keeps its later page, while the contents page stays that of the
        // first usable line.
        m_topics.insert(context, parts[1]);
        if (m_contentsPage.isEmpty())
            m_contentsPage = parts[1];
    }
    m_browser->setSearchPaths({QFileInfo(bookFile).absolutePath()});
    // A file that opens but holds no usable line counts as a failure too.
    return !m_contentsPage.isEmpty();
}

void HelpWindow::showBook(const QString& bookFile, int command, qint32 context) {
    // Start from an empty page so that a note from an earlier request never stays.
    m_browser->setHtml(QString());
    if (!readBook(bookFile)) {
        m_browser->setPlainText(QStringLiteral("The help book could not be opened:\n") + bookFile);
    } else if (command == 1 && m_topics.contains(context)) {
        m_browser->setSource(QUrl(m_topics.value(context)));
    } else {
        m_browser->setSource(QUrl(m_contentsPage));
        // Only a topic that was asked for and not found gets the note. It must go in after
        // setSource, which replaces the whole document.
        if (command == 1) {
            QTextCursor cursor(m_browser->document());
            cursor.movePosition(QTextCursor::Start);
            cursor.insertHtml(
                QStringLiteral(
                    "<p><i>Topic %1 is not in this help book; here are its contents.</i></p>")
                    .arg(context));
        }
    }
    // Back walks the pages of this request only.
    m_browser->clearHistory();
    show();
    raise();
    activateWindow();
}

QString HelpWindow::currentPage() const {
    return m_browser->source().toString();
}

QString HelpWindow::shownText() const {
    return m_browser->toPlainText();
}
