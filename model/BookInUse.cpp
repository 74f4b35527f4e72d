#include "BookInUse.h"

#include "CheckAhead.h"
#include "FileSystem.h"
#include "ProgramSettings.h"
#include "RuntimeError.h"

#include <QElapsedTimer>
#include <QSet>
#include <algorithm>
#include <memory>

namespace {

// The book in use, and what TheBook() knows of the office server.
struct BookInUse {
    std::unique_ptr<ProposalBook> book;
    // Larkspan.ini's [Book] Server as read for the data folder `settingsOf`.
    QString settingsOf;
    std::optional<ServerBook::ServerAddress> server;
    QString settingProblem; // a Server setting that is no address, told once
    // While the office server cannot be reached: when it was last tried, and whether the
    // user has been told.
    QElapsedTimer lastTry;
    bool awayTold = false;
    int retrySeconds = 60;
    int reservedCount = 20; // the office's numbers kept ahead for a time away
};

BookInUse& inUse() {
    static BookInUse state;
    return state;
}

const QString ServerKey = QStringLiteral("Book/Server");

void readSettingsOnce() {
    BookInUse& state = inUse();
    const QString folder = ProposalBook::defaultPath();
    if (state.settingsOf == folder)
        return;
    state.settingsOf = folder;
    state.server.reset();
    state.settingProblem.clear();
    const QString uri = ProgramSettings().value(ServerKey).toString().trimmed();
    if (uri.isEmpty())
        return;
    QString problem;
    state.server = ServerBook::ServerAddress::fromUri(uri, &problem);
    if (!state.server)
        state.settingProblem = QStringLiteral("Larkspan.ini names an office server that Larkspan "
                                              "cannot use: %1. The book on this computer is used "
                                              "instead; choose the office server again in the "
                                              "Proposals window (File / Book Location).")
                                   .arg(problem);
}

// The highest number this computer has seen given in the office book at `uri`, kept in
// Larkspan.ini: should the office's database be made anew (dropped and created, restored
// late), its numbers go on above it rather than from 1, so that no page's number is given
// twice.
QString officeNumberKey(const QString& uri) {
    return QStringLiteral("OfficeNumbers/") +
           QString::fromLatin1(
               QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Sha1).toHex());
}

int rememberedOfficeNumber(const QString& uri) {
    return ProgramSettings().value(officeNumberKey(uri)).toInt();
}

void rememberOfficeNumber(const QString& uri, int number) {
    if (number <= rememberedOfficeNumber(uri))
        return;
    try {
        ProgramSettings settings;
        settings.setValue(officeNumberKey(uri), number);
        settings.save();
    } catch (const RuntimeError&) {
        // Remembered at the next opening or end; the office book itself is whole.
    }
}

// Once connected: the office's numbers never below what this computer saw given there, and
// what it sees now remembered.
void keepOfficeNumbersUp(ProposalBook& office, const QString& uri) {
    const int remembered = rememberedOfficeNumber(uri);
    if (office.raiseNumbersAbove(remembered))
        office.tellOnce(
            QStringLiteral("The office book's numbers started below %1, the highest this "
                           "computer has seen given there (its database was made anew, or "
                           "restored from an older backup). Its numbers go on from %2, so that "
                           "no page's number is given twice.")
                .arg(remembered)
                .arg(remembered + 1));
    rememberOfficeNumber(uri, office.nextNumber() - 1);
}

// The office's numbers this computer keeps reserved for a time away, in Larkspan.ini: given
// to no other estimator, so that a page printed while the office book cannot be reached
// carries the office's own number.
QString reservedKey(const QString& uri) {
    return QStringLiteral("OfficeReserved/") +
           QString::fromLatin1(
               QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QList<int> reservedNumbers(const QString& uri) {
    QList<int> numbers;
    for (const QString& number : ProgramSettings().value(reservedKey(uri)).toStringList())
        if (const int value = number.toInt(); value > 0)
            numbers << value;
    return numbers;
}

// Kept whole or thrown: a number is used only once the file says it is gone.
void keepReservedNumbers(const QString& uri, const QList<int>& numbers) {
    QStringList texts;
    for (const int number : numbers)
        texts << QString::number(number);
    ProgramSettings settings;
    settings.setValue(reservedKey(uri), texts);
    settings.save();
}

std::optional<int> takeReservedNumber(const QString& uri) {
    QList<int> numbers = reservedNumbers(uri);
    if (numbers.isEmpty())
        return std::nullopt;
    const int number = numbers.takeFirst();
    try {
        keepReservedNumbers(uri, numbers);
    } catch (const RuntimeError&) {
        return std::nullopt; // not recorded as taken: this computer's next number instead
    }
    return number;
}

void topUpReservedNumbers(ProposalBook& office, const QString& uri, int wanted) {
    try {
        QList<int> numbers = reservedNumbers(uri);
        if (numbers.size() >= wanted)
            return;
        numbers += office.reserveNumbers(wanted - int(numbers.size()));
        keepReservedNumbers(uri, numbers);
    } catch (const RuntimeError&) {
        // None reserved this time: a time away numbers as this computer's book does.
    }
}

std::unique_ptr<ProposalBook> localBook() {
    return std::make_unique<ProposalBook>(ProposalBook::defaultPath(),
                                          ProposalBook::defaultBackupPath());
}

// `kept`: the numbers the office book gave ahead, which stay.
QString numbersText(const QList<std::pair<int, int>>& moved, const QSet<int>& kept) {
    QStringList told;
    for (const auto& [from, to] : moved)
        told << (kept.contains(from) && from == to
                     ? QStringLiteral("proposal %1 keeps its number").arg(from)
                     : QStringLiteral("proposal %1 is now proposal %2").arg(from).arg(to));
    return told.join(QStringLiteral(", "));
}

// Moves the proposals kept on this computer while the office book was away into the
// office book, under its numbers, and out of this computer's book; tells which numbers
// they have now. One already in the office book (moved before an end that left this
// computer's book holding it, or kept there by a save whose answer never came) is not kept
// twice: it is only taken out of this computer's book.
void moveWaitingProposals(ProposalBook& office) {
    if (!PathExists(ProposalBook::defaultPath()))
        return;
    std::unique_ptr<ProposalBook> here = localBook();
    const QList<int> waiting = here->waitingForOffice();
    if (waiting.isEmpty())
        return;
    QList<ImportedProposal> moving;
    QList<int> movingFrom;
    QList<std::pair<int, int>> moved; // this computer's number, the office book's
    QSet<int> keptNumbers;
    for (int number : waiting) {
        std::optional<Proposal> proposal = here->load(number);
        if (!proposal)
            continue;
        if (const int there = office.numberOfCopy(*proposal)) {
            moved.append({number, there});
            continue;
        }
        const QList<ProposalEvent> events = here->events(number);
        // A number the office book gave ahead is kept: it is on the customer's page.
        const bool reserved = std::any_of(events.begin(), events.end(), [](const ProposalEvent& e) {
            return e.kind == ProposalEvent::Kind::WaitingForOffice &&
                   e.detail == ProposalBook::officeNumberMark();
        });
        if (reserved)
            keptNumbers.insert(number);
        else
            proposal->number = 0; // the office book's next number
        moving.append({*proposal, here->receipts(number), events, reserved});
        movingFrom.append(number);
    }
    if (!moving.isEmpty()) {
        const BookChange kept = office.importProposals(moving);
        Q_UNUSED(kept); // the office book has no copy of Larkspan's
        for (qsizetype i = 0; i < moving.size(); ++i)
            moved.append({movingFrom[i], moving[i].proposal.number});
    }
    std::sort(moved.begin(), moved.end());
    QString notice = QStringLiteral("The office book can be reached again. The proposals kept on "
                                    "this computer while it could not be reached are in it now, "
                                    "under the office book's numbers: %1.")
                         .arg(numbersText(moved, keptNumbers));
    try {
        for (const auto& [from, to] : moved) {
            const BookChange removed = here->remove(from);
            if (!removed.copyFollowed())
                notice += QStringLiteral(" (%1)").arg(removed.copyFailure);
        }
    } catch (const RuntimeError& failure) {
        notice += QStringLiteral(" This computer's book still holds some of them, as it could "
                                 "not be changed (%1); they are not moved again.")
                      .arg(failure.description());
    }
    office.tellOnce(notice);
}

} // namespace

std::optional<ServerBook::ServerAddress> ConfiguredServer() {
    readSettingsOnce();
    return inUse().server;
}

QString ConfiguredServerProblem() {
    readSettingsOnce();
    if (inUse().server)
        return {};
    const QString uri = ProgramSettings().value(ServerKey).toString().trimmed();
    if (uri.isEmpty())
        return {};
    QString problem;
    ServerBook::ServerAddress::fromUri(uri, &problem);
    return problem;
}

void SetConfiguredServer(const std::optional<ServerBook::ServerAddress>& server) {
    ProgramSettings settings;
    settings.setValue(ServerKey, server ? server->uri() : QString());
    settings.save();
    BookInUse& state = inUse();
    state.book.reset();
    state.settingsOf.clear();
    state.awayTold = false;
    state.lastTry.invalidate();
}

void SetOfficeRetrySeconds(int seconds) {
    inUse().retrySeconds = seconds;
}

void SetOfficeReservedNumbers(int count) {
    inUse().reservedCount = count;
}

ProposalBook& TheBook() {
    BookInUse& state = inUse();
    readSettingsOnce();
    std::unique_ptr<ProposalBook>& book = state.book;
    if (!state.server) {
        if (!book || book->isOnServer() || book->path() != ProposalBook::defaultPath()) {
            book.reset();
            book = localBook();
            if (!state.settingProblem.isEmpty())
                book->tellOnce(std::exchange(state.settingProblem, QString()));
        }
        return *book;
    }
    const QString uri = state.server->uri();
    if (book && book->isOnServer() && book->path() == uri && !book->connectionLost())
        return *book;
    const bool away = book && !book->isOnServer();
    if (away && state.lastTry.isValid() && !state.lastTry.hasExpired(state.retrySeconds * 1000LL))
        return *book;
    state.lastTry.start();
    QString problem;
    try {
        auto office = std::make_unique<ProposalBook>(*state.server);
        keepOfficeNumbersUp(*office, uri);
        topUpReservedNumbers(*office, uri, state.reservedCount);
        book.reset();
        book = std::move(office);
        state.awayTold = false;
        try {
            moveWaitingProposals(*book);
        } catch (const RuntimeError& failure) {
            book->tellOnce(QStringLiteral("The proposals kept on this computer while the office "
                                          "book could not be reached could not be moved into it "
                                          "yet (%1). They stay on this computer, waiting, and "
                                          "Larkspan tries again at its next start.")
                               .arg(failure.description()));
        }
        return *book;
    } catch (const RuntimeError& failure) {
        // Whatever keeps the office book from being used (no answer, a refused password, a
        // database that is not there), nothing printed meanwhile is lost: this computer's
        // book keeps it, and the user is told once what failed.
        problem = failure.description();
    }
    if (!away) {
        book.reset();
        book = localBook();
    }
    book->setWaitingForOffice(true);
    book->useReservedNumbers([uri] { return takeReservedNumber(uri); });
    if (!state.awayTold) {
        state.awayTold = true;
        book->tellOnce(QStringLiteral("%1 (%2). Proposals are kept on this computer, waiting for "
                                      "the office book, and move there under its next numbers "
                                      "once it can be reached again.")
                           .arg(problem, uri));
    }
    return *book;
}

void UseTheBook(const std::function<void(ProposalBook&)>& use) {
    ProposalBook& book = TheBook();
    try {
        use(book);
        return;
    } catch (const RuntimeError&) {
        if (!book.isOnServer() || !book.connectionLost())
            throw;
    }
    use(TheBook());
}

ProposalBook& KeepInTheBook(Proposal& proposal, BookChange& change) {
    QString refused;
    // A connection found lost (a server restarted) is made anew once, before anything is
    // told; lost again, this computer's book keeps the proposal, waiting.
    for (int attempt = 0; attempt < 2 && refused.isEmpty(); ++attempt) {
        ProposalBook& book = TheBook();
        try {
            change = book.save(proposal);
            return book;
        } catch (const RuntimeError& failure) {
            if (!book.isOnServer())
                throw;
            if (!book.connectionLost())
                refused = failure.description();
        }
    }
    if (refused.isEmpty()) {
        ProposalBook& here = TheBook();
        change = here.save(proposal);
        return here;
    }
    // The office book answered but would not keep it (a privilege taken away, a table it
    // cannot write): nothing typed is lost. This computer's book keeps it, waiting, until
    // the office book takes it (at the next try, a minute later at the soonest).
    BookInUse& state = inUse();
    state.book.reset();
    state.book = localBook();
    state.book->setWaitingForOffice(true);
    state.book->useReservedNumbers([uri = state.server->uri()] { return takeReservedNumber(uri); });
    state.lastTry.start();
    state.awayTold = true;
    state.book->tellOnce(QStringLiteral("%1. The proposal is kept on this computer, waiting for "
                                        "the office book, and moves there under its next number "
                                        "once the office book takes it.")
                             .arg(refused));
    change = state.book->save(proposal);
    return *state.book;
}

ProposalBook* TheBookOf(int generation, const QString& path) {
    if (ProposalBook* now = TheBookAsItIs(); now && now->generation() == generation)
        return now;
    ProposalBook& again = TheBook();
    if (again.generation() == generation || (again.isOnServer() && again.path() == path))
        return &again;
    return nullptr;
}

ProposalBook* TheBookAsItIs() {
    ProposalBook* book = inUse().book.get();
    return book && !book->connectionLost() ? book : nullptr;
}

void closeTheBook() {
    SqliteBook::stopCheckingAhead();
    BookInUse& state = inUse();
    // What this run saw given in the office book, remembered for a database made anew.
    if (state.book && state.book->isOnServer() && !state.book->connectionLost()) {
        try {
            rememberOfficeNumber(state.book->path(), state.book->nextNumber() - 1);
        } catch (const RuntimeError&) {
            // The server is gone at the end: what was remembered at the opening stands.
        }
    }
    state.book.reset();
}

void CheckTheBookAhead() {
    BookInUse& state = inUse();
    if (state.book)
        return;
    try {
        readSettingsOnce();
    } catch (const RuntimeError&) {
        return; // told by the opening, which meets it again
    }
    // The office book is checked by its server; this computer's book is opened only when
    // the server cannot be reached.
    if (state.server)
        return;
    SqliteBook::checkAhead({ProposalBook::defaultPath(), ProposalBook::defaultBackupPath()});
}
