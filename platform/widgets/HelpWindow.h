#pragma once

#include <QMap>
#include <QWidget>

class QTextBrowser;

// The help viewer: a modeless window showing a help book, a folder of HTML pages with a
// map file that numbers its topics ("400 proposal.html Creating a proposal"). Esc closes it.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    static HelpWindow& instance();

    // Command 15 shows the contents, command 1 the topic numbered `context`.
    void showBook(const QString& bookFile, int command, qint32 context);
    QString currentPage() const;
    QString shownText() const;

private:
    HelpWindow();
    bool readBook(const QString& bookFile);

    QTextBrowser* m_browser;
    QString m_bookFile;
    QString m_contentsPage;
    QMap<qint32, QString> m_topics;
};
