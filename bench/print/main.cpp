// Printing benchmark: the print job of a composed proposal, page drawn and rendered to a
// PDF file through the Qt printer device.
//
// Two kinds of figure, kept apart:
//   first job  the first print job of a fresh process (the printer plug-in, CUPS and the
//              fonts are met for the first time), each in a new child process; beside it
//              the cost of creating the first QPrinter alone, in other fresh processes
//   warm jobs  the same job again and again in one process, after one not counted
// A job that ends with the printer-failure message is reported as failed; its time is
// shown but never judged against a goal.
//
//   bench_print [runs] [--pdf-folder DIR]
//
// runs: warm runs of each case, 30 by default (fresh processes: 10). With --pdf-folder one
// proposal of each payment plan is also written there (down.pdf, infull.pdf,
// multiple.pdf) for a look. Without a DISPLAY it runs on the offscreen platform.

#include "AppInfo.h"
#include "CommonDialog.h"
#include "Desktop.h"
#include "PrintRoutines.h"
#include "Proposal.h"
#include "RecordingDesktop.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <sys/resource.h>
#include <vector>

namespace {

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The body as the terms stage leaves it: the opening, the user's text, the standard clause.
QString typicalBody() {
    return "We hereby propose to furnish the materials and \r\n"
           "perform the labor necessary for the completion of \r\n"
           "a new roof on the detached garage: tear-off of the existing shingles down to the deck, "
           "replacement of damaged decking at the going rate per sheet, ice and water shield along "
           "the "
           "eaves and valleys, synthetic underlayment, drip edge, architectural shingles in the "
           "colour "
           "chosen by the owner, ridge vent, new pipe boots and flashing, and removal of all "
           "debris.\r\n"
           "\r\n"
           "All material is gauranteed to be as specified, and the work to be performed in "
           "accordance "
           "with the drawings and specifications submitted for above work and completed in "
           "substantial "
           "workmanlike manner";
}

// About 30,000 characters of prose in paragraphs of some 500 characters.
QString proseBody(int characters) {
    const QString sentence =
        "The crew replaces the worn boards and seals each joint before the next coat. ";
    QStringList paragraphs;
    for (qsizetype size = 0; size < characters;) {
        QString paragraph;
        while (paragraph.size() < 500)
            paragraph += sentence;
        size += paragraph.size() + 2;
        paragraphs << paragraph;
    }
    return paragraphs.join(QStringLiteral("\r\n"));
}

// Words too long for a line, each broken between characters: 40 lines of 200 characters
// without a space.
QString unbrokenBody() {
    QStringList lines;
    for (int line = 0; line < 40; ++line)
        lines << QStringLiteral("PartNo-4711/").repeated(17).left(200);
    return lines.join(QStringLiteral("\r\n"));
}

Proposal proposalFor(PaymentPlan plan, const QString& body) {
    Proposal proposal;
    proposal.number = 7;
    proposal.date = Today();
    proposal.business.name = QStringLiteral("Ace Roofing Co.");
    proposal.customer = {"Jane Customer", "12 Elm Street", "Springfield", "IL",
                         "62701",         "(217) 555-0100"};
    proposal.body = body;
    proposal.locale = QStringLiteral("en_US");
    proposal.price = Currency::fromCents(1200000);
    proposal.validityDays = QStringLiteral("30");
    proposal.plan = plan;
    switch (plan) {
    case PaymentPlan::DownAndFinal:
        proposal.payments = {{QDate(2026, 12, 20), Currency::fromCents(400000)},
                             {QDate(2027, 1, 15), Currency::fromCents(800000)}};
        break;
    case PaymentPlan::InFull:
        proposal.payments = {{QDate(2027, 1, 15), Currency::fromCents(1200000)}};
        break;
    case PaymentPlan::Schedule:
        for (int month = 1; month <= 8; ++month)
            proposal.payments.append({QDate(2027, month, 1), Currency::fromCents(150000)});
        break;
    }
    return proposal;
}

struct Outcome {
    double medianMs = 0;
    double minMs = 0;
    double maxMs = 0;
    bool printed = false; // every run printed, none ended with the printer-failure message
    qint64 pdfBytes = 0;
};

// One print job and its time in milliseconds; `printed` tells whether it printed.
double timeOneJob(RecordingDesktop& desktop, const Proposal& proposal, bool& printed) {
    QFile::remove(desktop.pdfPath);
    desktop.messages.clear();
    CommonDialog dialog;
    QElapsedTimer timer;
    timer.start();
    const PrintOutcome outcome = PrintProposal(proposal, dialog);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    printed = outcome == PrintOutcome::Printed && desktop.messages.isEmpty() &&
              QFileInfo::exists(desktop.pdfPath);
    return ms;
}

Outcome timeWarmJobs(RecordingDesktop& desktop, const Proposal& proposal, int runs) {
    std::vector<double> times;
    Outcome outcome;
    outcome.printed = true;
    bool printed = false;
    timeOneJob(desktop, proposal, printed); // meets the caches; not counted
    for (int run = 0; run < runs; ++run) {
        times.push_back(timeOneJob(desktop, proposal, printed));
        outcome.printed = outcome.printed && printed;
    }
    outcome.medianMs = median(times);
    outcome.minMs = *std::min_element(times.begin(), times.end());
    outcome.maxMs = *std::max_element(times.begin(), times.end());
    outcome.pdfBytes = QFileInfo(desktop.pdfPath).size();
    return outcome;
}

void report(const char* name, const Outcome& outcome, double goalMs) {
    std::printf("%-44s median %6.2f ms (min %6.2f, max %6.2f)  ", name, outcome.medianMs,
                outcome.minMs, outcome.maxMs);
    if (!outcome.printed) {
        std::printf("FAILED: ended with the printer-failure message, goal not judged\n");
        return;
    }
    std::printf("printed, PDF %lld bytes", static_cast<long long>(outcome.pdfBytes));
    if (goalMs > 0)
        std::printf("; goal < %.0f ms: %s", goalMs, outcome.medianMs < goalMs ? "met" : "NOT met");
    std::printf("\n");
}

// The child's side of the fresh-process figures: one job, or one QPrinter, timed and
// written on standard output as milliseconds ("failed" when the job did not print).
int runFreshChild(const QString& what, RecordingDesktop& desktop) {
    if (what == QLatin1String("printer")) {
        QElapsedTimer timer;
        timer.start();
        QPrinter printer(QPrinter::HighResolution);
        std::printf("%.3f\n", double(timer.nsecsElapsed()) / 1e6);
        return 0;
    }
    bool printed = false;
    const double ms =
        timeOneJob(desktop, proposalFor(PaymentPlan::DownAndFinal, typicalBody()), printed);
    if (printed)
        std::printf("%.3f\n", ms);
    else
        std::printf("failed\n");
    return 0;
}

// Fresh processes of this benchmark, each timing its first job (or its first QPrinter).
// The times of those that printed, and how many did not.
struct FreshTimes {
    std::vector<double> times;
    int failed = 0;
};

FreshTimes timeInFreshProcesses(const char* what, int processes) {
    FreshTimes result;
    for (int i = 0; i < processes; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--fresh"), QLatin1String(what)});
        bool read = false;
        double ms = 0;
        if (child.waitForFinished(60000) && child.exitCode() == 0)
            ms = child.readAllStandardOutput().trimmed().toDouble(&read);
        if (read)
            result.times.push_back(ms);
        else
            ++result.failed;
    }
    return result;
}

void reportFresh(const char* name, const FreshTimes& fresh) {
    std::printf("%-44s", name);
    if (!fresh.times.empty())
        std::printf(" median %6.2f ms (min %6.2f) in %zu fresh processes", median(fresh.times),
                    *std::min_element(fresh.times.begin(), fresh.times.end()), fresh.times.size());
    if (fresh.failed > 0)
        std::printf("  FAILED in %d processes: ended with the printer-failure message or did not "
                    "finish",
                    fresh.failed);
    std::printf("\n");
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    int runs = 30;
    QString pdfFolder, fresh;
    const QStringList arguments = QApplication::arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--pdf-folder") && i + 1 < arguments.size())
            pdfFolder = arguments[++i];
        else if (arguments[i] == QLatin1String("--fresh") && i + 1 < arguments.size())
            fresh = arguments[++i];
        else
            runs = std::max(1, arguments[i].toInt());
    }

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    App::setAppFolder(folder.path());
    RecordingDesktop desktop; // answers the printer dialog with a PDF file
    desktop.printerAnswer = RecordingDesktop::PrinterAnswer::PrintToPdf;
    desktop.pdfPath = folder.filePath(QStringLiteral("bench.pdf"));
    if (!fresh.isEmpty())
        return runFreshChild(fresh, desktop);

    constexpr int FreshProcesses = 10;
    reportFresh("first job in a fresh process", timeInFreshProcesses("job", FreshProcesses));
    reportFresh("  of it, creating the first QPrinter",
                timeInFreshProcesses("printer", FreshProcesses));

    std::printf("warm jobs, %d runs per case in one process; peak memory before them: %ld KiB\n",
                runs, peakResidentKilobytes());
    report("full proposal, down payment",
           timeWarmJobs(desktop, proposalFor(PaymentPlan::DownAndFinal, typicalBody()), runs), 50);
    report("full proposal, eight payments",
           timeWarmJobs(desktop, proposalFor(PaymentPlan::Schedule, typicalBody()), runs), 50);
    report("8,000 characters in 40 unbroken words",
           timeWarmJobs(desktop, proposalFor(PaymentPlan::DownAndFinal, unbrokenBody()), runs),
           200);
    report("15,000-character body of prose",
           timeWarmJobs(desktop, proposalFor(PaymentPlan::DownAndFinal, proseBody(15000)), runs),
           200);
    report("30,000-character body of prose",
           timeWarmJobs(desktop, proposalFor(PaymentPlan::DownAndFinal, proseBody(30000)), runs),
           200);
    std::printf("peak memory: %ld KiB\n", peakResidentKilobytes());

    if (!pdfFolder.isEmpty()) {
        QDir().mkpath(pdfFolder);
        const std::pair<PaymentPlan, const char*> plans[] = {
            {PaymentPlan::DownAndFinal, "down.pdf"},
            {PaymentPlan::InFull, "infull.pdf"},
            {PaymentPlan::Schedule, "multiple.pdf"}};
        for (const auto& [plan, name] : plans) {
            desktop.pdfPath = QDir(pdfFolder).filePath(QLatin1String(name));
            CommonDialog dialog;
            PrintProposal(proposalFor(plan, typicalBody()), dialog);
            std::printf("wrote %s\n", qPrintable(desktop.pdfPath));
        }
    }
    return 0;
}
