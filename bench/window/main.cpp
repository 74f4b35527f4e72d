// Proposal book window benchmark: a realistic book of 100,000 proposals (BookGenerator), the
// Proposals window opened (the book read, the table filled, the window shown and painted), its
// search's index made, and searches typed into it key by key and erased again (each key's
// filter and the table painted again), timed run by run, with the memory each step takes.
//
//   bench_window [proposals] [runs]
//
// proposals: the size of the book, 100,000 by default; runs: timed openings, 9 by default.
// Without a DISPLAY it runs on the offscreen platform.

#include "AppInfo.h"
#include "BookGenerator.h"
#include "BookInUse.h"
#include "CheckAhead.h"
#include "Desktop.h"
#include "Fonts.h"
#include "FormWindow.h"
#include "Master.h"
#include "ProposalBook.h"
#include "RecordingDesktop.h"
#include "app/frmStartup.h"
#include "desk/ProposalTableModel.h"
#include "desk/ProposalsWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSysInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The process's resident memory, in MB, as the system counts it.
double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

QString cpuName() {
    QFile info(QStringLiteral("/proc/cpuinfo"));
    if (info.open(QIODevice::ReadOnly))
        for (const QByteArray& line : info.readAll().split('\n'))
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
    return QStringLiteral("unknown processor");
}

double percentile(std::vector<double> values, int percent) {
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, (values.size() * size_t(percent) + 99) / 100 - 1);
    return values[at];
}

QString percentiles(const std::vector<double>& values) {
    return QStringLiteral("median %1 ms, 95th percentile %2 ms, worst %3 ms")
        .arg(median(values), 0, 'f', 1)
        .arg(percentile(values, 95), 0, 'f', 1)
        .arg(*std::max_element(values.begin(), values.end()), 0, 'f', 1);
}

double elapsedMs(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Timing {
    std::vector<double> times;
    double first = 0;
};

void report(const char* name, const Timing& timing, double goalMs) {
    const double med = median(timing.times);
    const double worst = *std::max_element(timing.times.begin(), timing.times.end());
    std::printf("%-40s median %7.2f ms, worst %7.2f ms, first %7.2f ms  goal %5.0f ms: %s\n", name,
                med, worst, timing.first, goalMs,
                worst < goalMs ? "MET (every run)"
                : med < goalMs ? "MET by the median, NOT by the worst run"
                               : "NOT MET");
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallProgramNavigation();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 9;

    QTemporaryDir folder;
    App::setAppFolder(folder.path());
    RecordingDesktop desktop; // no box waits for an answer
    QElapsedTimer fill;
    fill.start();
    const GeneratedBook book =
        generateBook(ProposalBook::defaultPath(), ProposalBook::defaultBackupPath(), count);
    std::printf("Proposals window on a book of %d proposals, %d customers, bodies of %.0f "
                "characters on average, %.1f MB (%s platform); book made in %.0f ms\n",
                count, book.customers, book.averageBodyLength, double(book.bytes) / 1e6,
                qPrintable(QGuiApplication::platformName()), elapsedMs(fill));

    std::printf("machine: %s, %d cores, %s\n", qPrintable(cpuName()), QThread::idealThreadCount(),
                qPrintable(QSysInfo::prettyProductName()));
    QWidget& owner = frmStartup.window();
    // The book's files checked ahead, as the program does while the user looks at the main
    // menu after Continue, on a thread at the lowest priority.
    QElapsedTimer checking;
    checking.start();
    CheckTheBookAhead();
    while (SqliteBook::isCheckingAhead())
        QThread::msleep(2);
    std::printf("book and copy checked ahead, on a thread while the main menu waits %7.2f ms\n",
                elapsedMs(checking));
    // The book file opened, as the window's first opening in a run does it, taking the check
    // made ahead.
    QElapsedTimer bookOpening;
    bookOpening.start();
    TheBook();
    const double bookOpenMs = elapsedMs(bookOpening);
    std::printf("book opened, its check made ahead        %7.2f ms (goal, with the window's "
                "first opening below: 150 ms)\n",
                bookOpenMs);
    // The main menu's memory: what making the book left behind given back first, as the
    // program at its main menu never made one.
    {
        // What the window's opening asks of the book: every proposal without its text.
        Timing listing;
        for (int run = 0; run < 7; ++run) {
            QElapsedTimer timer;
            timer.start();
            int listed = 0;
            TheBook().eachForTable([&listed](const Proposal&) { ++listed; });
            listing.times.push_back(elapsedMs(timer));
        }
        listing.first = listing.times.front();
        std::printf("  the book's list without texts (no window): median %.1f ms, best %.1f ms\n",
                    median(listing.times),
                    *std::min_element(listing.times.begin(), listing.times.end()));
    }
    malloc_trim(0);
    QCoreApplication::processEvents();
    const double menuMb = residentMb();
    double openMb = 0;
    Timing opening;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        ProposalsWindow& window = ProposalsWindow::showOver(&owner);
        QCoreApplication::processEvents();
        window.repaint(); // painted, rows and all
        const double ms = elapsedMs(timer);
        if (run == 0) {
            opening.first = ms; // opens the book file too
            // The rest of the rows, read while the window waits.
            QElapsedTimer rest;
            rest.start();
            while (static_cast<ProposalTableModel*>(
                       static_cast<ProposalFilter*>(window.table->model())->sourceModel())
                       ->isReadingRest())
                QCoreApplication::processEvents();
            std::printf("every row read, while the window waits, %.0f ms after it was shown\n",
                        elapsedMs(rest));
            openMb = residentMb();
        } else
            opening.times.push_back(ms);
        if (run < runs)
            delete &window;
    }
    report("window shown (its first rows read, painted)", opening, 150);

    ProposalsWindow& opened = *ProposalsWindow::current();
    auto* filter = static_cast<ProposalFilter*>(opened.table->model());
    // A word typed at once after the opening, at a brisk typist's pace (a key every 150 ms):
    // each key searches what the index holds so far, and the rest is searched while the
    // window waits, the table filtered again as more is found.
    {
        const QString word = QStringLiteral("smith");
        Timing keys;
        double longestWait = 0;
        QElapsedTimer sinceFirstKey;
        sinceFirstKey.start();
        for (qsizetype length = 1; length <= word.size(); ++length) {
            QElapsedTimer timer;
            timer.start();
            opened.txtSearch->setText(word.left(length));
            opened.table->viewport()->repaint();
            keys.times.push_back(elapsedMs(timer));
            if (length == word.size())
                break;
            QElapsedTimer pace;
            pace.start();
            while (elapsedMs(pace) < 150) {
                QElapsedTimer wait;
                wait.start();
                QCoreApplication::processEvents();
                longestWait = std::max(longestWait, elapsedMs(wait));
            }
        }
        const bool searching = filter->searchState() == ProposalFilter::SearchState::Searching;
        while (filter->searchState() == ProposalFilter::SearchState::Searching) {
            QElapsedTimer wait;
            wait.start();
            QCoreApplication::processEvents();
            longestWait = std::max(longestWait, elapsedMs(wait));
        }
        const double doneMs = elapsedMs(sinceFirstKey);
        std::printf("\"%s\" typed at once after the opening, a key every 150 ms, each to the "
                    "table painted again: %s (goal: median 16 ms, 95th percentile 50 ms): %s; "
                    "%s; every proposal searched %.0f ms after the first key (%d shown), the "
                    "longest wait between events meanwhile %.1f ms\n",
                    qPrintable(word), qPrintable(percentiles(keys.times)),
                    median(keys.times) < 16 && percentile(keys.times, 95) < 50 ? "MET" : "NOT MET",
                    searching ? "the search went on after the last key"
                              : "the search was done by the last key",
                    doneMs, filter->rowCount(), longestWait);
        opened.txtSearch->clear();
    }
    // As a user opens the window and reads it before typing: the index made between events.
    {
        delete &opened;
        ProposalsWindow& again = ProposalsWindow::showOver(&owner);
        QElapsedTimer timer;
        timer.start();
        auto* made = static_cast<ProposalFilter*>(again.table->model());
        QElapsedTimer longest;
        double longestMs = 0;
        while (!made->searchIndexComplete()) {
            longest.start();
            QCoreApplication::processEvents();
            longestMs = std::max(longestMs, elapsedMs(longest));
        }
        std::printf("the search's index made while the window waits: %.0f ms, in parts of at "
                    "most %.1f ms (a key typed meanwhile waits at most that)\n",
                    elapsedMs(timer), longestMs);
        filter = made;
    }
    ProposalsWindow& typing = *ProposalsWindow::current();
    const double indexedMb = residentMb();
    // Typed key by key, then erased key by key: a word that many proposals hold, one that
    // none holds, and the backspaces that erase them.
    struct Word {
        const char* what;
        QString text;
    };
    const Word words[] = {{"a word in most proposals", QStringLiteral("shingles")},
                          {"a customer's name", QStringLiteral("smith")},
                          {"a word in none", QStringLiteral("zyzzyva")},
                          {"words of one sentence", QStringLiteral("the roof meets")},
                          {"a telephone as written", QStringLiteral("(217) 555-0142")}};
    Timing typed, erased, all;
    std::printf("keys typed in Search, each to the table painted again (goal: median 16 ms, "
                "95th percentile 50 ms), 3 rounds:\n");
    for (const Word& word : words) {
        Timing wordTyped, wordErased, wordSearched;
        int shown = 0;
        for (int round = 0; round < 3; ++round) {
            for (int length = 1; length <= word.text.size(); ++length) {
                QElapsedTimer timer;
                timer.start();
                typing.txtSearch->setText(word.text.left(length));
                typing.table->viewport()->repaint();
                wordTyped.times.push_back(elapsedMs(timer));
            }
            // A search that reads texts on while the window waits, waited for.
            QElapsedTimer searched;
            searched.start();
            while (filter->searchState() == ProposalFilter::SearchState::Searching)
                QCoreApplication::processEvents();
            wordSearched.times.push_back(elapsedMs(searched));
            shown = filter->rowCount();
            for (int length = int(word.text.size()) - 1; length >= 0; --length) {
                QElapsedTimer timer;
                timer.start();
                typing.txtSearch->setText(word.text.left(length));
                typing.table->viewport()->repaint();
                wordErased.times.push_back(elapsedMs(timer));
            }
        }
        std::printf("  %-26s \"%s\" (%d shown, every text searched %.0f ms after the last "
                    "key): typed %s; erased %s\n",
                    word.what, qPrintable(word.text), shown, median(wordSearched.times),
                    qPrintable(percentiles(wordTyped.times)),
                    qPrintable(percentiles(wordErased.times)));
        for (const Timing* part : {&wordTyped, &wordErased})
            all.times.insert(all.times.end(), part->times.begin(), part->times.end());
    }
    const double allMedian = median(all.times), all95 = percentile(all.times, 95);
    std::printf("  every key: %s: %s\n", qPrintable(percentiles(all.times)),
                allMedian < 16 && all95 < 50 ? "MET" : "NOT MET");
    std::printf("memory with the window open and its search's index made: %+.1f MB above the "
                "main menu, goal +30 MB: %s\n",
                indexedMb - menuMb, indexedMb - menuMb < 30 ? "MET" : "NOT MET");
    ProposalsWindow& window = typing;
    delete &window;
    QCoreApplication::processEvents();
    const double closedMb = residentMb();
    std::printf("memory at the main menu %.1f MB; window open (first time, before its search's "
                "index) %+.1f MB, goal +30 MB: "
                "%s; window closed %+.1f MB, goal within 5 MB: %s\n",
                menuMb, openMb - menuMb, openMb - menuMb < 30 ? "MET" : "NOT MET",
                closedMb - menuMb, closedMb - menuMb < 5 ? "MET" : "NOT MET");
    closeTheBook();
    return 0;
}
