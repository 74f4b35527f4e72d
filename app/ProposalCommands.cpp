#include "ProposalCommands.h"

#include "AppInfo.h"
#include "BookCsv.h"
#include "BookInUse.h"
#include "DataFolder.h"
#include "Desktop.h"
#include "FileReplacement.h"
#include "FileSystem.h"
#include "ProgramSettings.h"
#include "ProposalBook.h"
#include "RuntimeError.h"
#include "printing/PageOutput.h"
#include "printing/PrintRoutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>

namespace {

void sayError(const QString& text) {
    std::fprintf(stderr, "larkspan: %s\n", qPrintable(text));
}

QString describe(const RuntimeError& failure) {
    QString text = failure.description();
    if (!failure.path().isEmpty())
        text += QStringLiteral(": ") + failure.path();
    return text;
}

// One field of a tab-separated line: tabs and line breaks would split it, and a control
// character (an escape sequence pasted into a name) must never reach a terminal.
QString field(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    return text;
}

// The office book, where Larkspan.ini names a server: which book is used is said on stderr,
// so that what goes to stdout stays the same for a script. Nothing for this computer's book.
std::unique_ptr<ProposalBook> openOfficeBook(ProposalBook::Access access) {
    const std::optional<ServerBook::ServerAddress> server = ConfiguredServer();
    // An office server named but not usable: this computer's book is not the one meant.
    if (const QString problem = ConfiguredServerProblem(); !problem.isEmpty())
        throw RuntimeError(RuntimeError::PathFileAccessError,
                           QStringLiteral("Larkspan.ini names an office server that Larkspan "
                                          "cannot use: %1. Nothing was read or changed; correct "
                                          "the Server setting, or choose the book again in the "
                                          "Proposals window (File / Book Location)")
                               .arg(problem),
                           {});
    if (!server)
        return nullptr;
    sayError(QStringLiteral("the proposal book is the office book on %1.").arg(server->uri()));
    // A reading makes nothing on the server; a database without the book is told.
    auto book = std::make_unique<ProposalBook>(*server, access);
    const QString notice = book->takeOpeningNotice();
    if (!notice.isEmpty())
        sayError(notice);
    return book;
}

// The data folder the windows use, for a command. One that must be mended first, or that
// cannot be had, is thrown with the reason. Before the first start has made it: for a
// change, it is made as that start makes it (with the data files it starts with); for a
// reading, nothing is made, and the files that the start will copy in are read where they
// are.
void useCommandDataFolder(bool forChange) {
    const DataFolderPlaces places = dataFolderPlaces();
    const DataFolderChoice choice = decideDataFolder(places);
    if (choice.mendFirst)
        throw RuntimeError(RuntimeError::PermissionDenied, choice.notice, {});
    if (choice.folder.isEmpty())
        throw RuntimeError(
            RuntimeError::PathFileAccessError,
            choice.notice.isEmpty()
                ? QStringLiteral("no folder for the data: the home folder is not set")
                : choice.notice + QStringLiteral("\nNo folder can hold the data."),
            {});
    if (!QFileInfo(choice.folder).isDir()) {
        if (forChange) {
            const QString failure = prepareDataFolder(choice.folder, places, choice.copyFrom);
            if (!failure.isEmpty())
                throw RuntimeError(RuntimeError::PathFileAccessError, failure, choice.folder);
        } else if (!choice.copyFrom.isEmpty()) {
            App::setAppFolder(choice.copyFrom);
            return;
        }
    }
    App::setAppFolder(choice.folder);
}

// The book of the data folder that the windows use, opened for reading only: nothing in
// the data folder is made, moved or written, also while the program has the book open.
std::unique_ptr<ProposalBook> openExistingBook() {
    useCommandDataFolder(false);
    if (std::unique_ptr<ProposalBook> office = openOfficeBook(ProposalBook::Access::ReadOnly))
        return office;
    return std::make_unique<ProposalBook>(ProposalBook::defaultPath(),
                                          ProposalBook::defaultBackupPath(),
                                          ProposalBook::Access::ReadOnly);
}

// The book of the data folder for a change. The program keeps the book open while it runs,
// so a change from the command line waits until it has ended; the single-copy check says.
std::unique_ptr<ProposalBook> openBookToChange() {
    useCommandDataFolder(true);
    // The office server takes changes from every estimator at once.
    if (std::unique_ptr<ProposalBook> office = openOfficeBook(ProposalBook::Access::ReadWrite))
        return office;
    if (App::PrevInstance() || App::InstanceLockBlocked())
        throw RuntimeError(RuntimeError::PermissionDenied,
                           QStringLiteral("Larkspan is running on this data folder, so the book "
                                          "is not changed from the command line. Make the change "
                                          "in its Proposals window, or end Larkspan and try again"),
                           ProposalBook::defaultPath());
    auto book = std::make_unique<ProposalBook>(ProposalBook::defaultPath(),
                                               ProposalBook::defaultBackupPath());
    const QString notice = book->takeOpeningNotice();
    if (!notice.isEmpty())
        sayError(notice);
    return book;
}

// An export or a PDF file is never written among the program's own files.
bool refusedInDataFolder(const QString& path) {
    if (!App::IsDataFolderFile(path))
        return false;
    sayError(QStringLiteral("%1 is a file of the data folder %2, where it could replace the "
                            "program's own files. Name a file in another folder.")
                 .arg(QFileInfo(path).absoluteFilePath(), App::AppFolder()));
    return true;
}

void tellCopyFailure(const BookChange& change, const QString& done) {
    if (!change.copyFollowed())
        sayError(change.copyFailureMessage(done));
}

} // namespace

int listProposals() {
    try {
        const std::unique_ptr<ProposalBook> book = openExistingBook();
        // Each line goes out as it is read: the first ones show while the rest are read.
        const QDate today = Today();
        book->eachListed([&today](const ProposalSummary& summary) {
            const QStringList fields{QString::number(summary.number),
                                     summary.date.toString(Qt::ISODate),
                                     field(summary.customer.name),
                                     summary.price ? summary.price->plainText() : QString(),
                                     followUpName(summary.followUp(today))};
            std::printf("%s\n", fields.join(u'\t').toUtf8().constData());
        });
        return 0;
    } catch (const RuntimeError& failure) {
        sayError(describe(failure));
        return 1;
    }
}

int writeProposalPdf(int number, const QString& pdfPath) {
    try {
        const std::unique_ptr<ProposalBook> book = openExistingBook();
        const std::optional<Proposal> proposal = book->load(number);
        if (!proposal) {
            sayError(QStringLiteral("there is no proposal %1 in the proposal book %2.")
                         .arg(number)
                         .arg(book->path()));
            return 1;
        }
        const QString problem = PageCannotBeMade(*proposal);
        if (!problem.isEmpty()) {
            sayError(
                QStringLiteral("proposal %1 cannot be written as a PDF file. %2 Open it in the "
                               "program (File / Proposals, Open) to shorten it.")
                    .arg(number)
                    .arg(problem));
            return 1;
        }
        if (refusedInDataFolder(pdfPath))
            return 1;
        const QString target = QFileInfo(pdfPath).absoluteFilePath();
        if (!QFileInfo(QFileInfo(target).absolutePath()).isDir()) {
            sayError(QStringLiteral("the PDF file %1 cannot be written: its folder does not exist.")
                         .arg(target));
            return 1;
        }
        try {
            WriteProposalPdf(*proposal, target);
        } catch (const RuntimeError& failure) {
            sayError(QStringLiteral("the PDF file %1 cannot be written (%2).")
                         .arg(target, failure.description()));
            return 1;
        }
        return 0;
    } catch (const RuntimeError& failure) {
        sayError(describe(failure));
        return 1;
    }
}

int markProposal(int number, const QString& word) {
    const std::optional<FollowUp> wanted = followUpFromName(word);
    if (!wanted || (*wanted != FollowUp::Accepted && *wanted != FollowUp::Declined &&
                    *wanted != FollowUp::Open)) {
        sayError(
            QStringLiteral("'%1' is not a status to mark: accepted, declined or open.").arg(word));
        return 1;
    }
    try {
        const std::unique_ptr<ProposalBook> book = openBookToChange();
        const std::optional<Proposal> before = book->load(number);
        if (!before) {
            sayError(QStringLiteral("there is no proposal %1 in the proposal book %2.")
                         .arg(number)
                         .arg(book->path()));
            return 1;
        }
        const ProposalStatus status = *wanted == FollowUp::Accepted   ? ProposalStatus::Accepted
                                      : *wanted == FollowUp::Declined ? ProposalStatus::Declined
                                                                      : ProposalStatus::Printed;
        tellCopyFailure(book->setStatus(number, status, Today()),
                        QStringLiteral("Proposal %1 has been marked %2").arg(number).arg(word));
        // What changed: "Proposal 6: declined (was accepted)".
        const QString was =
            followUpName(followUpOf(before->status, before->validThrough(), Today()));
        std::printf("%s\n", qPrintable(QStringLiteral("Proposal %1: %2 (%3)")
                                           .arg(number)
                                           .arg(word, was == word ? QStringLiteral("as it was")
                                                                  : QStringLiteral("was ") + was)));
        return 0;
    } catch (const RuntimeError& failure) {
        sayError(describe(failure));
        return 1;
    }
}

int listPaymentsDue() {
    try {
        const std::unique_ptr<ProposalBook> book = openExistingBook();
        const QDate today = Today();
        for (const DuePayment& payment : book->paymentsDue()) {
            const QStringList fields{payment.due.toString(Qt::ISODate),
                                     QString::number(payment.number),
                                     field(payment.customer),
                                     payment.left().plainText(),
                                     QString::number(payment.daysPastDue(today)),
                                     currencyOf(payment.locale)};
            std::printf("%s\n", fields.join(u'\t').toUtf8().constData());
        }
        return 0;
    } catch (const RuntimeError& failure) {
        sayError(describe(failure));
        return 1;
    }
}

int exportBook(const QString& path) {
    try {
        const std::unique_ptr<ProposalBook> book = openExistingBook();
        if (refusedInDataFolder(path))
            return 1;
        // The file the user named: a link there is the user's own.
        if (const std::optional<QString> texts = BookCsv::writeExport(*book, path, Today()))
            std::printf("saved texts exported to %s\n",
                        qPrintable(QDir::toNativeSeparators(*texts)));
        return 0;
    } catch (const RuntimeError& failure) {
        sayError(describe(failure));
        return 1;
    }
}

int importBook(const QString& path) {
    // Read a part at a time, never whole: a book of a hundred thousand proposals is some
    // 200 MB of text.
    QFile proposals(path);
    if (!proposals.open(QIODevice::ReadOnly)) {
        sayError(QStringLiteral("the file %1 cannot be read (%2).")
                     .arg(QFileInfo(path).absoluteFilePath(), proposals.errorString()));
        return 1;
    }
    std::optional<QByteArray> texts;
    try {
        texts = BookCsv::readTextsBeside(path);
    } catch (const RuntimeError& failure) {
        sayError(failure.description());
        return 1;
    }
    try {
        const std::unique_ptr<ProposalBook> book = openBookToChange();
        const BookCsv::ImportResult result = BookCsv::importInto(
            *book, proposals, texts, QFileInfo(BookCsv::savedTextsPath(path)).absoluteFilePath(),
            MeasurePageFit);
        if (!result.refusal.isEmpty()) {
            sayError(QStringLiteral("nothing was imported from %1: %2.")
                         .arg(QFileInfo(path).absoluteFilePath(), result.refusal));
            return 1;
        }
        for (const auto& [inFile, given] : result.renumbered)
            std::printf("proposal %d of the file is kept as proposal %d\n", inFile, given);
        std::printf("%s imported\n",
                    qPrintable(result.imported == 1
                                   ? QStringLiteral("1 proposal")
                                   : QStringLiteral("%1 proposals").arg(result.imported)));
        if (result.textsAdded > 0)
            std::printf("%s imported\n",
                        qPrintable(result.textsAdded == 1
                                       ? QStringLiteral("1 saved text")
                                       : QStringLiteral("%1 saved texts").arg(result.textsAdded)));
        for (const QString& name : result.textsKeptAsTheyWere)
            std::printf("the saved text \"%s\" is already in the book with another text; the "
                        "book's is kept\n",
                        qPrintable(name));
        // A few named; a book of thousands may hold many.
        constexpr int Named = 10;
        for (const QString& warning : result.warnings.mid(0, Named))
            sayError(warning + QStringLiteral(". Open it to shorten it."));
        if (result.warnings.size() > Named)
            sayError(QStringLiteral("and %1 more proposals whose text runs past its room on the "
                                    "page.")
                         .arg(result.warnings.size() - Named));
        tellCopyFailure(result.change,
                        QStringLiteral("%1 proposals have been imported").arg(result.imported));
        return 0;
    } catch (const RuntimeError& failure) {
        sayError(describe(failure));
        return 1;
    }
}

int setUpOfficeBook() {
    try {
        useCommandDataFolder(false);
        if (const QString problem = ConfiguredServerProblem(); !problem.isEmpty()) {
            sayError(QStringLiteral("Larkspan.ini names an office server that Larkspan cannot "
                                    "use: %1. Correct the Server setting, or choose the server "
                                    "in the Proposals window (File / Book Location)")
                         .arg(problem));
            return 1;
        }
        const std::optional<ServerBook::ServerAddress> server = ConfiguredServer();
        if (!server) {
            sayError(QStringLiteral("Larkspan.ini names no office server, so there is no office "
                                    "book to set up. Choose the server in the Proposals window "
                                    "(File / Book Location), or set [Book] Server in %1")
                         .arg(QDir::toNativeSeparators(ProgramSettings::path())));
            return 1;
        }
        ProposalBook book(*server, ProposalBook::Access::SetUp);
        std::printf("%s\n", qPrintable(book.takeOpeningNotice()));
        return 0;
    } catch (const RuntimeError& failure) {
        sayError(describe(failure));
        return 1;
    }
}
