// A small program that keeps proposals in a book of a given folder, for the tests that
// need the book in a process of its own: one killed in the middle of a save, one run as
// another user.
//   book_tool save FOLDER COUNT   keeps COUNT proposals, saying "kept N" after each
//   book_tool open FOLDER         opens the book, says what opening told and the numbers
//   book_tool save-office ADDRESS COUNT
//                                 keeps COUNT proposals in the office book on a server
//                                 (postgresql://...), saying "kept N" after each
#include "ProposalBook.h"
#include "RuntimeError.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

Proposal sample(int index) {
    Proposal proposal;
    proposal.date = QDate(2026, 12, 15);
    proposal.locale = QStringLiteral("en_US");
    proposal.customer = {QStringLiteral("Customer %1").arg(index),
                         QStringLiteral("12 Elm Street"),
                         QStringLiteral("Springfield"),
                         QStringLiteral("IL"),
                         QStringLiteral("62704"),
                         QStringLiteral("(217) 555-0100")};
    proposal.body = QStringLiteral("Replace the roof, part %1.").arg(index);
    proposal.price = Currency::fromCents(150000 + index);
    proposal.validityDays = QStringLiteral("30");
    proposal.payments = {{QDate(2026, 12, 20), Currency::fromCents(50000)},
                         {QDate(2027, 1, 15), Currency::fromCents(100000 + index)}};
    return proposal;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: book_tool save FOLDER COUNT | open FOLDER\n", stderr);
        return 2;
    }
    if (arguments[1] == QLatin1String("save-office")) {
        const std::optional<ServerBook::ServerAddress> server =
            ServerBook::ServerAddress::fromUri(arguments[2]);
        if (!server) {
            std::fputs("book_tool: not a server's address\n", stderr);
            return 2;
        }
        try {
            ProposalBook book(*server);
            const int count = arguments.value(3).toInt();
            for (int i = 0; i < count; ++i) {
                Proposal proposal = sample(i);
                (void)book.save(proposal);
                std::printf("kept %d\n", proposal.number);
            }
            return 0;
        } catch (const RuntimeError& failure) {
            std::fprintf(stderr, "%s\n", qPrintable(failure.message()));
            return 1;
        }
    }
    const QString folder = arguments[2];
    // The data folder is there before the program keeps anything in it.
    QDir().mkpath(folder);
    try {
        ProposalBook book(folder + QStringLiteral("/Proposals.db"),
                          folder + QStringLiteral("/Backup/Proposals.db"));
        const QString notice = book.takeOpeningNotice();
        if (!notice.isEmpty())
            std::printf("notice: %s\n", qPrintable(notice));
        if (arguments[1] == QLatin1String("save")) {
            const int count = arguments.value(3).toInt();
            for (int i = 0; i < count; ++i) {
                Proposal proposal = sample(i);
                const BookChange kept = book.save(proposal);
                std::printf("kept %d%s\n", proposal.number,
                            kept.copyFollowed() ? "" : " (the copy failed)");
                std::fflush(stdout);
            }
        } else {
            QStringList numbers;
            for (const ProposalSummary& summary : book.list())
                numbers << QString::number(summary.number);
            std::printf("numbers: %s\nnext: %d\n", qPrintable(numbers.join(u' ')),
                        book.nextNumber());
        }
        return 0;
    } catch (const RuntimeError& failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.message()));
        return 1;
    }
}
