// Proposal book window benchmark: a realistic book of 10,000 proposals (BookGenerator), the
// Proposals window opened (the book read, the table filled, the window shown and painted) and a
// search typed into it key by key (each key's filter and the table painted again), timed run by
// run.
//
//   bench_window [proposals] [runs]
//
// proposals: the size of the book, 10,000 by default; runs: timed openings, 15 by default.
// Without a DISPLAY it runs on the offscreen platform.

#include "AppInfo.h"
#include "BookGenerator.h"
#include "Desktop.h"
#include "Fonts.h"
#include "FormWindow.h"
#include "Master.h"
#include "ProposalBook.h"
#include "RecordingDesktop.h"
#include "app/frmStartup.h"
#include "book/ProposalsWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QTemporaryDir>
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
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 15;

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

    QWidget& owner = frmStartup.window();
    // The book file opened and examined, as the window's first opening in a run does it.
    QElapsedTimer opened;
    opened.start();
    TheBook();
    const double bookOpenMs = elapsedMs(opened);
    std::printf("book opened and examined                 %7.2f ms\n", bookOpenMs);
    // The main menu's memory: what making the book left behind given back first, as the
    // program at its main menu never made one.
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
            openMb = residentMb();
        } else
            opening.times.push_back(ms);
        if (run < runs)
            delete &window;
    }
    report("window shown (book read, table painted)", opening, 150);

    ProposalsWindow& window = *ProposalsWindow::current();
    const QString search = QStringLiteral("smith");
    Timing keys;
    Timing filtering; // the filter alone, without the table's repaint
    int shownAtEnd = 0;
    for (int round = 0; round < 4; ++round) {
        // Typed key by key, then erased key by key.
        QStringList steps;
        for (int length = 1; length <= search.size(); ++length)
            steps << search.left(length);
        for (int length = search.size() - 1; length >= 0; --length)
            steps << search.left(length);
        for (const QString& text : steps) {
            QElapsedTimer timer;
            timer.start();
            window.txtSearch->setText(text);
            filtering.times.push_back(elapsedMs(timer));
            window.table->viewport()->repaint();
            const double ms = elapsedMs(timer);
            if (round == 0 && keys.first == 0)
                keys.first = ms;
            keys.times.push_back(ms);
            if (text == search)
                shownAtEnd = window.table->model()->rowCount();
        }
    }
    report("each keystroke's filter (and repaint)", keys, 16);
    filtering.first = keys.first;
    report("  of which the filter alone", filtering, 16);
    std::printf("  \"%s\" shows %d of %d proposals; %zu keystrokes timed\n", qPrintable(search),
                shownAtEnd, count, keys.times.size());
    delete &window;
    QCoreApplication::processEvents();
    const double closedMb = residentMb();
    std::printf("memory at the main menu %.1f MB; window open (first time) %+.1f MB, goal +30 MB: "
                "%s; window closed %+.1f MB, goal within 5 MB: %s\n",
                menuMb, openMb - menuMb, openMb - menuMb < 30 ? "MET" : "NOT MET",
                closedMb - menuMb, closedMb - menuMb < 5 ? "MET" : "NOT MET");
    closeTheBook();
    return 0;
}
