#include "ProposalCommands.h"

#include "AppInfo.h"
#include "DataFolder.h"
#include "FileSystem.h"
#include "ProposalBook.h"
#include "RuntimeError.h"
#include "printing/PageOutput.h"
#include "printing/PrintRoutines.h"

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

// The book of the data folder that the windows use, opened for reading only: nothing in
// the data folder is made, moved or written, also while the program has the book open.
std::unique_ptr<ProposalBook> openExistingBook() {
    App::setAppFolder(chooseDataFolder(dataFolderPlaces()));
    return std::make_unique<ProposalBook>(ProposalBook::defaultPath(),
                                          ProposalBook::defaultBackupPath(),
                                          ProposalBook::Access::ReadOnly);
}

} // namespace

int listProposals() {
    try {
        const std::unique_ptr<ProposalBook> book = openExistingBook();
        for (const ProposalSummary& summary : book->list()) {
            const QStringList fields{
                QString::number(summary.number), summary.date.toString(Qt::ISODate),
                field(summary.customer.name),
                summary.price ? summary.price->plainText() : QString(), statusName(summary.status)};
            std::printf("%s\n", fields.join(u'\t').toUtf8().constData());
        }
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
                         .arg(ProposalBook::defaultPath()));
            return 1;
        }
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
