/*
 * Turns a proposal book into CSV and reads such a file back into a book, with the saved texts in a
 * second file beside it. Export builds rows with field and hands them on in parts. Import finds
 * the character set and separator, cuts the text into records, and turns each record into a
 * proposal, where a thrown Refusal becomes an error text. An import reads the proposals twice:
 * first to check them, then to write them, so a refused file leaves the book untouched. Column,
 * header and the row built in exportBook must keep the same order.
 */
#include "BookCsv.h"

#include "Clock.h"
#include "FileReplacement.h"
#include "RuntimeError.h"
#include "TextDecoding.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <memory>

namespace BookCsv {

namespace {

// Shared by writing and reading, so an exported date reads back unchanged.
const char* const IsoDate = "yyyy-MM-dd";

// The columns, in order; the first ten are what a spreadsheet or an accountant reads.
enum Column {
    // The values index a row's fields from 0. A column added here needs its name in header() and
    // its value in exportBook at the same place.
    Number,
    Date,
    Status,
    StatusDate,
    CustomerName,
    CustomerStreet,
    CustomerCity,
    CustomerState,
    CustomerZip,
    CustomerTelephone,
    Price,
    // Written for whoever reads the spreadsheet. proposalFrom does not read it back, so an edit in
    // this column has no effect on an import.
    ValidThrough,
    Plan,
    Payments,
    // The last column a file must have: a header may stop here, with 15 names, or after a later
    // column. New columns therefore belong at the end, before ColumnCount.
    Body,
    ValidityDays,
    Received,
    Locale,
    BusinessName,
    BusinessAddress1,
    BusinessAddress2,
    BusinessCity,
    BusinessState,
    BusinessZip,
    BusinessPhone,
    BusinessFax,
    Events,
    ColumnCount
};

QString iso(const QDate& date) {
    return date.isValid() ? date.toString(QLatin1String(IsoDate)) : QString();
}

QString plain(const std::optional<Currency>& amount) {
    return amount ? amount->plainText() : QString();
}

// A read that failed: the message names the row and the column.
struct Refusal {
    QString message;
};

// Empty text gives an invalid date and no refusal, so a caller that requires a date must check
// isValid itself, as proposalFrom does for the proposal's own date.
QDate dateIn(const QString& text, int row, const QString& column) {
    if (text.isEmpty())
        return {};
    const QDate date = QDate::fromString(text, QLatin1String(IsoDate));
    if (!date.isValid())
        throw Refusal{QStringLiteral("row %1: the %2 \"%3\" is not a date (yyyy-mm-dd)")
                          .arg(row)
                          .arg(column, text)};
    return date;
}

std::optional<Currency> amountIn(const QString& text, int row, const QString& column) {
    if (text.isEmpty())
        return std::nullopt;
    // A spreadsheet in a language with a decimal comma writes "1500,00" (in a file whose
    // separator is not the comma).
    static const QRegularExpression decimalComma(QStringLiteral("^\\s*-?\\d+,\\d{1,2}\\s*$"));
    // "1500,00" becomes "1500.00" before it is parsed. "1,500" has three digits after the comma,
    // does not match, and is passed on as it stands, so it is not turned into one and a half.
    const std::optional<Currency> amount = Currency::fromPlainText(
        decimalComma.match(text).hasMatch() ? QString(text).replace(u',', u'.') : text);
    if (!amount)
        throw Refusal{QStringLiteral("row %1: the %2 \"%3\" is not an amount (such as 4850.00)")
                          .arg(row)
                          .arg(column, text)};
    return amount;
}

// The lines of a field, blank ones left out.
QStringList linesOf(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    QStringList lines;
    for (const QString& line : text.split(lineBreak, Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

// Splits the lists kept in one cell, such as the payments. Items are trimmed, so "a; b" and "a;b"
// read alike, and a semicolon at the end adds no item.
QStringList parts(const QString& list) {
    QStringList items;
    for (const QString& item : list.split(u';', Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}

// Builds one proposal from a row, throwing a Refusal at the first field that does not fit. The
// fields are indexed without a check, so the caller must have filled the row up to ColumnCount.
ImportedProposal proposalFrom(const QStringList& fields, int row) {
    ImportedProposal imported;
    Proposal& proposal = imported.proposal;
    const QString numberText = fields[Number].trimmed();
    // A row may come without a number. Text that is there must be a whole number of at least 1.
    if (!numberText.isEmpty()) {
        bool isNumber = false;
        proposal.number = numberText.toInt(&isNumber);
        if (!isNumber || proposal.number < 1)
            throw Refusal{
                QStringLiteral("row %1: \"%2\" is not a proposal number").arg(row).arg(numberText)};
    }
    proposal.date = dateIn(fields[Date], row, QStringLiteral("date"));
    if (!proposal.date.isValid())
        throw Refusal{QStringLiteral("row %1: the proposal has no date").arg(row)};
    // The column holds the follow-up as it stood on the day of the export, which has one state
    // more than the status that is kept. The switch leads the six back to five: open and expired
    // both become Printed.
    const std::optional<FollowUp> followUp = followUpFromName(fields[Status].trimmed());
    if (!followUp)
        throw Refusal{QStringLiteral("row %1: \"%2\" is not a status (not printed, print failed, "
                                     "open, expired, accepted, declined)")
                          .arg(row)
                          .arg(fields[Status])};
    switch (*followUp) {
    case FollowUp::NotPrinted:
        proposal.status = ProposalStatus::NotPrinted;
        break;
    case FollowUp::PrintFailed:
        proposal.status = ProposalStatus::PrintFailed;
        break;
    case FollowUp::Open:
    case FollowUp::Expired: // read from the date, never kept
        proposal.status = ProposalStatus::Printed;
        break;
    case FollowUp::Accepted:
        proposal.status = ProposalStatus::Accepted;
        break;
    case FollowUp::Declined:
        proposal.status = ProposalStatus::Declined;
        break;
    }
    proposal.statusDate = dateIn(fields[StatusDate], row, QStringLiteral("status date"));
    // These are filled by position, so the order here must follow the members of the customer
    // block.
    proposal.customer = {fields[CustomerName],  fields[CustomerStreet], fields[CustomerCity],
                         fields[CustomerState], fields[CustomerZip],    fields[CustomerTelephone]};
    proposal.price = amountIn(fields[Price], row, QStringLiteral("price"));
    const std::optional<PaymentPlan> plan = planFromName(fields[Plan].trimmed());
    if (!plan)
        throw Refusal{QStringLiteral("row %1: \"%2\" is not a plan (down and final, in full, "
                                     "schedule)")
                          .arg(row)
                          .arg(fields[Plan])};
    proposal.plan = *plan;
    for (const QString& payment : parts(fields[Payments])) {
        const QStringList words = payment.split(u' ', Qt::SkipEmptyParts);
        // Exactly two words, as in "2024-05-01 1500.00". An amount written with a space in it
        // makes three and is refused.
        if (words.size() != 2)
            throw Refusal{QStringLiteral("row %1: the payment \"%2\" is not a date and an amount")
                              .arg(row)
                              .arg(payment)};
        // The dash that the export writes for a missing date or amount becomes empty text again,
        // which dateIn and amountIn take as none. Thus "- 200.00" is a payment of 200.00 without a
        // date.
        const auto orNone = [](const QString& word) {
            return word == QLatin1String("-") ? QString() : word;
        };
        proposal.payments.append({dateIn(orNone(words[0]), row, QStringLiteral("payment date")),
                                  amountIn(orNone(words[1]), row, QStringLiteral("payment"))});
    }
    // Checked before the money received is read, since each receipt below refers to a payment by
    // its place in this list.
    if (proposal.payments.size() > 8)
        throw Refusal{QStringLiteral("row %1: a plan has eight payments at the most").arg(row)};
    proposal.body = fields[Body];
    proposal.validityDays = fields[ValidityDays];
    for (const QString& money : parts(fields[Received])) {
        const QStringList words = money.split(u' ', Qt::SkipEmptyParts);
        bool isNumber = false;
        // value(1) gives empty text where there is no second word, so a short entry fails the
        // number test instead of reading past the list.
        const int payment = words.value(1).toInt(&isNumber);
        // Payments are counted from 1 in the file. With three payments, 1 to 3 are accepted, while
        // 0 and 4 are refused, so the slot stored below lies within the plan.
        if (words.size() != 3 || !isNumber || payment < 1 || payment > proposal.payments.size())
            throw Refusal{QStringLiteral("row %1: the money received \"%2\" is not a date, a "
                                         "payment of the plan and an amount")
                              .arg(row)
                              .arg(money)};
        const std::optional<Currency> amount = amountIn(words[2], row, QStringLiteral("amount"));
        // The slot counts from 0: "2024-06-01 2 500.00" becomes slot 1. The amount is there at
        // this point, because the split leaves out empty words and amountIn throws for text it
        // cannot read.
        imported.receipts.append({payment - 1,
                                  dateIn(words[0], row, QStringLiteral("date received")),
                                  amount.value_or(Currency())});
    }
    proposal.locale = fields[Locale];
    proposal.business = {fields[BusinessName],  fields[BusinessAddress1], fields[BusinessAddress2],
                         fields[BusinessCity],  fields[BusinessState],    fields[BusinessZip],
                         fields[BusinessPhone], fields[BusinessFax]};
    // One event to a line: the date up to the first space, then the kind, then an optional detail.
    for (const QString& happened : linesOf(fields[Events])) {
        const QDate date = dateIn(happened.section(u' ', 0, 0), row, QStringLiteral("event date"));
        const QString rest = happened.section(u' ', 1);
        std::optional<ProposalEvent> event;
        // A kind's name may itself hold a space, as "receipt removed" does, so the rest is
        // compared with whole names and not cut into words. The name must end there or be followed
        // by a space; what comes after that space is the detail.
        for (ProposalEvent::Kind kind : {ProposalEvent::Kind::Reprint, ProposalEvent::Kind::Email,
                                         ProposalEvent::Kind::ReceiptRemoved}) {
            const QString name = eventKindName(kind);
            if (rest == name || rest.startsWith(name + u' '))
                event = ProposalEvent{kind, date, rest.mid(name.size() + 1)};
        }
        // Covers a line whose kind is unknown. A date that is present but unreadable has been
        // refused by dateIn already.
        if (!event || !date.isValid())
            throw Refusal{QStringLiteral("row %1: \"%2\" is not an event (a date, then reprint, "
                                         "e-mail or receipt removed)")
                              .arg(row)
                              .arg(happened)};
        imported.events.append(*event);
    }
    return imported;
}

// A spreadsheet opens a cell as a formula when it begins with one of these.
bool startsLikeAFormula(const QString& value) {
    qsizetype at = 0;
    // An apostrophe before them is the one added here: one more keeps it when read back.
    while (at < value.size() && value[at] == u'\'')
        ++at;
    // Empty text, or nothing but apostrophes, is no formula and stays as it is.
    if (at == value.size())
        return false;
    const QChar c = value[at];
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// Text whose accents were read as Windows-1252 from UTF-8 and written back ("JosÃ©" for
// "José"): a lead letter of a UTF-8 sequence followed by what a continuation byte reads as.
bool looksMisread(const QString& text) {
    static const QString continuation = QStringLiteral(
        "\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u017D"
        "\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u017E\u0178");
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const char16_t lead = text[i].unicode();
        const char16_t next = text[i + 1].unicode();
        // Both letters must fit before the text counts as misread. "Ã©" is U+00C3 followed by
        // U+00A9 and matches; in "José" the é is the last letter, with nothing after it, and does
        // not.
        if (lead >= 0xC2 && lead <= 0xF4 &&
            ((next >= 0x80 && next <= 0xBF) || continuation.contains(QChar(next))))
            return true;
    }
    return false;
}

// Each row ends with its own line break, so rows can be appended one after another without
// anything between them.
QString rowText(const QStringList& fields, QChar separator) {
    QStringList written;
    for (const QString& value : fields)
        written << field(value, separator);
    return written.join(separator) + QStringLiteral("\r\n");
}

// Written at the start of both exported files, where a spreadsheet can take it as the sign of
// UTF-8. lookAt compares a file's first three bytes with it, so that it does not become part of
// the first column's name.
const QByteArray ByteOrderMark = "\xEF\xBB\xBF";

// A detail is brought down to a single line, because the events of a cell are told apart by their
// line breaks: a break inside a detail would be read back as the start of another event.
QString iso(const ProposalEvent& event) {
    const QString detail = event.detail.simplified();
    return iso(event.date) + u' ' + eventKindName(event.kind) +
           (detail.isEmpty() ? QString() : u' ' + detail);
}

// The separator of a file: the one that parts its first line into the header's names.
std::optional<QChar> separatorOf(const QString& text, const QStringList& names) {
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    QString first = text.left(end < 0 ? text.size() : end);
    // A spreadsheet may put quotes round the names. They are dropped for this test, which works
    // because no header name holds a quote or a separator.
    first.remove(u'"');
    for (const QChar separator : {u',', u';', u'\t'}) {
        const QStringList fields = first.split(separator);
        // Two names are enough to know the separator, since a wrong one leaves the line in one
        // piece. For the saved texts these two are the whole header; for proposals,
        // ProposalRows::open compares the remaining names.
        if (fields.size() >= 2 && fields.mid(0, 2) == names.mid(0, 2))
            return separator;
    }
    return std::nullopt;
}

QString separatorName(QChar separator) {
    return separator == u';'    ? QStringLiteral("semicolons")
           : separator == u'\t' ? QStringLiteral("tabs")
                                : QStringLiteral("commas");
}

} // namespace

// The names in the order of Column. They also serve to recognise a file on import, so renaming or
// moving one makes files exported before the change unreadable.
QStringList header() {
    return {"number",
            "date",
            "status",
            "status date",
            "customer name",
            "customer street",
            "customer city",
            "customer state",
            "customer zip",
            "customer telephone",
            "price",
            "valid through",
            "plan",
            "payments",
            "body",
            "validity days",
            "received",
            "locale",
            "business name",
            "business address 1",
            "business address 2",
            "business city",
            "business state",
            "business zip",
            "business phone",
            "business fax",
            "events"};
}

// The apostrophe goes on before the quoting, so that it ends up inside the quotes. With a comma as
// separator, =A,"b" is written as "'=A,""b""". A list of payments that begins with the dash for a
// missing date gets an apostrophe too.
QString field(const QString& value, QChar separator) {
    const QString neutral = startsLikeAFormula(value) ? u'\'' + value : value;
    if (!neutral.contains(separator) && !neutral.contains(u'"') && !neutral.contains(u'\r') &&
        !neutral.contains(u'\n'))
        return neutral;
    QString quoted = neutral;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Undoes the apostrophe of field, once the quotes are gone. "'=1" gives "=1" and "''=1" gives
// "'=1", while "'tis" keeps its apostrophe because no formula sign follows.
QString valueOf(const QString& field) {
    if (field.startsWith(u'\'') && startsLikeAFormula(field.mid(1)))
        return field.mid(1);
    return field;
}

void exportBook(const ProposalBook& book, const QDate& today,
                const std::function<void(const QByteArray&)>& out) {
    // A proposal's row is handed on once some rows have gathered: few writes, little memory.
    constexpr qsizetype Gathered = 256 * 1024;
    // The mark and the header come first, so a book without proposals still gives a file that can
    // be imported.
    QByteArray part = ByteOrderMark + rowText(header(), u',').toUtf8();
    // A payment without its date or amount (none is printed so) keeps its place as "-".
    const auto orDash = [](const QString& text) {
        return text.isEmpty() ? QStringLiteral("-") : text;
    };
    book.eachWhole([&](const ImportedProposal& whole) {
        const Proposal& proposal = whole.proposal;
        QStringList payments;
        for (const Payment& payment : proposal.payments)
            payments << orDash(iso(payment.date)) + u' ' + orDash(plain(payment.amount));
        QStringList received;
        // The slot is written counted from 1, the way a reader counts payments; proposalFrom takes
        // the 1 off again.
        for (const Receipt& money : whole.receipts)
            received << QStringLiteral("%1 %2 %3")
                            .arg(iso(money.date))
                            .arg(money.slot + 1)
                            .arg(money.amount.plainText());
        QStringList events;
        for (const ProposalEvent& event : whole.events)
            events << iso(event);
        const CustomerBlock& customer = proposal.customer;
        const BusinessBlock& business = proposal.business;
        // Worked out for the given day: a proposal whose validity has run out is exported as
        // expired although the book keeps it as printed.
        const FollowUp followUp = followUpOf(proposal.status, proposal.validThrough(), today);
        // The values stand in the order of Column. Two swapped here would still make a readable
        // file, with each under the other's name.
        part += rowText({QString::number(proposal.number),
                         iso(proposal.date),
                         followUpName(followUp),
                         iso(proposal.statusDate),
                         customer.name,
                         customer.street,
                         customer.city,
                         customer.state,
                         customer.zip,
                         customer.telephone,
                         plain(proposal.price),
                         iso(proposal.validThrough()),
                         planName(proposal.plan),
                         payments.join(QStringLiteral("; ")),
                         proposal.body,
                         proposal.validityDays,
                         received.join(QStringLiteral("; ")),
                         proposal.locale,
                         business.name,
                         business.address1,
                         business.address2,
                         business.city,
                         business.state,
                         business.zip,
                         business.phone,
                         business.fax,
                         events.join(QStringLiteral("\r\n"))},
                        u',')
                    .toUtf8();
        // Tested after a whole row, so a part can exceed the limit by the length of its last row,
        // and no row is split between two calls of out.
        if (part.size() >= Gathered) {
            out(part);
            part.clear();
        }
    });
    // What has gathered since the last part, or the whole export where the book is small. It can
    // be empty, when the last row completed a part.
    out(part);
}

// The whole export in memory, for a caller that does not write it out in parts.
QByteArray exportBook(const ProposalBook& book, const QDate& today) {
    QByteArray all;
    exportBook(book, today, [&all](const QByteArray& part) { all += part; });
    return all;
}

RecordReader::RecordReader(More more, QChar separator)
    : m_more(std::move(more)), m_separator(separator) {}

// Gives the next record that is not blank. False means either the end or a failure, and only the
// error text tells them apart, so the caller must pass it in empty. When a record is cut off by
// the end of the text read so far, more is fetched and the record is read again from its start.
bool RecordReader::next(Record& record, QString& error) {
    for (;;) {
        bool complete = false;
        if (!readOne(record, complete, error))
            return false;
        if (complete) {
            // A blank line between records is no record, and no row of a spreadsheet either.
            if (record.fields.size() == 1 && record.fields.first().isEmpty())
                continue;
            record.row = ++m_row;
            return true;
        }
        if (m_end) // nothing more to read, and no record begun
            return false;
        // The record runs past what was read: the text read is kept from its start on.
        m_text.remove(0, m_at);
        m_at = 0;
        // When there is no more, the loop goes round once again with m_end set. That is what lets
        // a last record without a line break be completed.
        m_end = !m_more(m_text);
    }
}

// Tries to read one record from m_at. It returns false for an error alone; true with complete
// unset means that the text ran out. It works on copies of the position and the line number, so an
// attempt that breaks off changes neither.
bool RecordReader::readOne(Record& record, bool& complete, QString& error) {
    complete = false;
    const qsizetype size = m_text.size();
    qsizetype at = m_at;
    int line = m_line;
    if (at >= size)
        return true; // more to read, or the end
    record = Record{m_row + 1, line, {}};
    QString value;
    bool quoted = false;
    for (;;) {
        // Inside quotes, separators and line breaks are part of the value.
        if (quoted) {
            if (at >= size) {
                if (!m_end)
                    return true;
                // Names the line on which the record begins, because a quote left open swallows
                // the lines after it and the place where the text ends would not help to find it.
                error = QStringLiteral("row %1 (line %2 of the file): a quoted field is never "
                                       "closed")
                            .arg(record.row)
                            .arg(record.line);
                return false;
            }
            const QChar c = m_text[at++];
            if (c == u'"') {
                if (at >= size && !m_end)
                    return true; // a doubled quote may go on in the next part
                // Two quotes in a row stand for one: "a ""b""" is read as a "b". A single one
                // closes the quoted part, and anything before the next separator is then added to
                // the value as plain text.
                if (at < size && m_text[at] == u'"') {
                    value += u'"';
                    ++at;
                } else {
                    quoted = false;
                }
            } else {
                // Counted by the LF, so that a CR LF inside a field counts as one line. Both
                // characters stay in the value.
                if (c == u'\n')
                    ++line;
                value += c;
            }
            continue;
        }
        if (at >= size) {
            if (!m_end)
                return true;
            // The end of the text ends the record as a line break would. After "a," this adds the
            // empty second field.
            record.fields << valueOf(value);
            break;
        }
        const QChar c = m_text[at++];
        // A quote opens a quoted field at the beginning of a value and nowhere else, so a measure
        // such as 5" pipe keeps its quote.
        if (c == u'"' && value.isEmpty()) {
            quoted = true;
        } else if (c == m_separator) {
            record.fields << valueOf(value);
            value.clear();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && at >= size && !m_end)
                return true; // its LF may come in the next part
            // CR LF is taken as one break. Otherwise its LF would be read as a blank line of its
            // own and the line number would run ahead.
            if (c == u'\r' && at < size && m_text[at] == u'\n')
                ++at;
            ++line;
            record.fields << valueOf(value);
            break;
        } else {
            value += c;
        }
    }
    // The position and the line move on now that the record is whole. An earlier change would make
    // next start its second attempt in the middle of the record.
    m_at = at;
    m_line = line;
    complete = true;
    return true;
}

// Reads text that is already in memory. The error is not cleared here and decides the result, so
// it must be empty on the call. On failure, the records before the bad one remain in the result.
bool records(const QString& text, QList<Record>& result, QString& error, QChar separator) {
    result.clear();
    bool given = false;
    // Hands over the text at the first request and reports at the second that there is no more.
    RecordReader reader(
        [&](QString& more) {
            if (given)
                return false;
            more += text;
            given = true;
            return true;
        },
        separator);
    Record record;
    while (reader.next(record, error))
        result << record;
    return error.isEmpty();
}

namespace {

constexpr qint64 PartSize = 256 * 1024;

// What a file holds as text, read a part at a time from its start: UTF-8 (its mark left
// out) where every byte of it is, else Windows-1252. The file is read through once to
// know, and left at its start. False for a file that cannot be read.
struct FileText {
    bool utf8 = true;
    qint64 start = 0; // past the mark
};
bool lookAt(QIODevice& device, FileText& found) {
    if (!device.seek(0))
        return false;
    found.start = device.peek(3) == ByteOrderMark ? 3 : 0;
    // One decoder for the whole file, since it remembers a letter begun at the end of a part. A
    // fresh one for each part would take a letter split between two parts for an error, and the
    // file for Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8);
    while (!device.atEnd()) {
        const QByteArray part = device.read(PartSize);
        if (part.isEmpty())
            break;
        // Decoded only when taken as text: the text itself is let go at once.
        const QString decoded = utf8.decode(part);
        if (utf8.hasError())
            break;
    }
    found.utf8 = !utf8.hasError();
    // Past the mark, where partsOf and firstLineOf expect to start.
    return device.seek(found.start);
}

// Reads on from wherever the device stands, so the caller places it first. The device is held by
// reference and must outlive the returned function. The decoder is shared, so that copies of the
// function go on from the same half-read letter.
RecordReader::More partsOf(QIODevice& device, const FileText& text) {
    auto decoder = std::make_shared<QStringDecoder>(QStringDecoder::Utf8);
    return [&device, decoder, utf8 = text.utf8](QString& more) {
        const QByteArray part = device.read(PartSize);
        if (part.isEmpty())
            return false;
        // Windows-1252 has one byte to a letter and can be decoded part by part without any memory
        // of the part before.
        more += utf8 ? decoder->decode(part) : decodeWindows1252(part);
        return true;
    };
}

// The first line of the text, from its start, for its separator.
QString firstLineOf(QIODevice& device, const FileText& text) {
    // Peeked, not read: the device stays at the start for the reader that follows.
    const QByteArray start = device.peek(64 * 1024);
    const QString decoded = text.utf8 ? QString::fromUtf8(start) : decodeWindows1252(start);
    const qsizetype end = decoded.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? decoded : decoded.left(end);
}

const QString NotAnExport =
    QStringLiteral("row 1: the file does not begin with the header row of a Larkspan export "
                   "(number, date, status, ...), its names separated by commas, semicolons or "
                   "tabs");

// The proposals of an export, one row at a time, from the start of the file each time it
// is asked: read for the checks, then again for the book (twice where its copy is written
// in the same change).
class ProposalRows {
public:
    // Keeps a reference to the device, which must live as long as this object. open comes first,
    // because each relies on the start, the separator and the number of columns found there.
    explicit ProposalRows(QIODevice& device) : m_device(device) {}
    // Reads the header; false with `error` for a file that is not an export.
    bool open(QString& error);
    // Each proposal of the file in order, with its row, until `take` says no; false with
    // `error` for a row that cannot be read (nothing after it is read).
    bool each(const std::function<bool(ImportedProposal&, int row)>& take, QString& error);

private:
    QIODevice& m_device;
    FileText m_text;
    QChar m_separator = u',';
    qsizetype m_columns = 0;
};

bool ProposalRows::open(QString& error) {
    if (!lookAt(m_device, m_text)) {
        error = QStringLiteral("the file cannot be read (%1)").arg(m_device.errorString());
        return false;
    }
    const std::optional<QChar> separator = separatorOf(firstLineOf(m_device, m_text), header());
    if (!separator) {
        error = NotAnExport;
        return false;
    }
    m_separator = *separator;
    // Starts at the header, since lookAt left the device there and the look at the first line did
    // not move it.
    RecordReader reader(partsOf(m_device, m_text), m_separator);
    Record names;
    if (!reader.next(names, error)) {
        if (error.isEmpty())
            error = NotAnExport;
        return false;
    }
    // The names must be the first ones of header(), in order, and reach at least the body. A file
    // with 15 to 27 names can pass; one with more cannot equal the list and is refused.
    if (names.fields != header().mid(0, names.fields.size()) || names.fields.size() < Body + 1) {
        error = QStringLiteral("row 1: the header row does not name the columns of a Larkspan "
                               "export (number, date, status, ... body), separated by %1")
                    .arg(separatorName(m_separator));
        return false;
    }
    m_columns = names.fields.size();
    return true;
}

bool ProposalRows::each(const std::function<bool(ImportedProposal&, int row)>& take,
                        QString& error) {
    // Goes back to the start of the text, so that each call gives the same rows with the same
    // numbers. The header is row 1 and the first proposal row 2.
    if (!m_device.seek(m_text.start)) {
        error = QStringLiteral("the file cannot be read (%1)").arg(m_device.errorString());
        return false;
    }
    RecordReader reader(partsOf(m_device, m_text), m_separator);
    Record record;
    if (!reader.next(record, error)) // the header, read before
        return false;
    // The reading functions below throw a Refusal from any depth; it ends here as the error text.
    // Other exceptions, such as one from take, pass through to the caller.
    try {
        while (reader.next(record, error)) {
            QStringList& fields = record.fields;
            const int row = record.row;
            // A spreadsheet may leave out a row's empty cells at its end, never add any.
            while (fields.size() > m_columns && fields.last().isEmpty())
                fields.removeLast();
            // The extra cells still left hold something, which has no column to belong to.
            if (fields.size() > m_columns)
                throw Refusal{QStringLiteral("row %1: %2 fields where the header has %3")
                                  .arg(row)
                                  .arg(fields.size())
                                  .arg(m_columns)};
            // Comes before the fields are interpreted, so that the user hears of the character set
            // and not of some field that failed because of it.
            for (const QString& value : fields)
                if (looksMisread(value))
                    throw Refusal{
                        QStringLiteral("row %1: \"%2\" looks like accents misread by a "
                                       "spreadsheet (UTF-8 opened as another character set). "
                                       "Import the file as it was exported, or open it in the "
                                       "spreadsheet as UTF-8")
                            .arg(row)
                            .arg(value.left(60))};
            // A shorter header, or a row whose last cells were left out, gets empty fields up to
            // the full 27, which proposalFrom indexes.
            while (fields.size() < ColumnCount)
                fields << QString();
            ImportedProposal imported = proposalFrom(fields, row);
            // A stop asked for by take is no error: the result is true and the error stays empty.
            // The caller has to remember for itself why it stopped, as importInto does with its
            // refusal.
            if (!take(imported, row))
                return true;
        }
    } catch (const Refusal& refusal) {
        error = refusal.message;
        return false;
    }
    return error.isEmpty();
}

} // namespace

Parsed parse(const QByteArray& csv) {
    Parsed parsed;
    QByteArray bytes = csv;
    // QBuffer takes a pointer to bytes that are not const, hence the copy.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ProposalRows rows(buffer);
    if (!rows.open(parsed.error))
        return parsed;
    if (!rows.each(
            [&](ImportedProposal& imported, int row) {
                parsed.rows << imported;
                parsed.rowNumbers << row;
                return true;
            },
            parsed.error)) {
        // A file with a bad row gives no rows, rather than those before it. The two lists are
        // filled and emptied together, so that rowNumbers[i] belongs to rows[i].
        parsed.rows.clear();
        parsed.rowNumbers.clear();
    }
    return parsed;
}

namespace {

const QStringList TextsHeader{QStringLiteral("name"), QStringLiteral("text")};

// The saved texts of a texts file, or why it cannot be read.
QString textsIn(const QByteArray& bytes, QList<ProposalBook::SavedText>& texts) {
    // Read as the proposals' file is: its character set and its separator found alike.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    FileText text;
    lookAt(buffer, text);
    const std::optional<QChar> separator = separatorOf(firstLineOf(buffer, text), TextsHeader);
    if (!separator)
        return QStringLiteral("row 1: the file does not begin with the header row name,text");
    QList<Record> all;
    RecordReader reader(partsOf(buffer, text), *separator);
    QString error;
    // The records are gathered before any is judged, so a file with a broken quote adds nothing to
    // the texts.
    for (Record record; reader.next(record, error);)
        all << record;
    if (!error.isEmpty())
        return error;
    // Starts at 1 because the first record is the header, which separatorOf has recognised.
    for (qsizetype i = 1; i < all.size(); ++i) {
        QStringList fields = all[i].fields;
        // Empty cells beyond the second are taken off, as a spreadsheet may add them. The second
        // stays even when empty.
        while (fields.size() > 2 && fields.last().isEmpty())
            fields.removeLast();
        if (fields.size() != 2 || fields[0].trimmed().isEmpty())
            return QStringLiteral("row %1: a saved text needs a name and a text").arg(all[i].row);
        if (ProposalRules::hasControlCharacters(fields[0], false) ||
            ProposalRules::hasControlCharacters(fields[1], true))
            return QStringLiteral("row %1: the saved text holds a control character, which no "
                                  "box takes")
                .arg(all[i].row);
        if (fields[1].size() > ProposalRules::LongestBody)
            return QStringLiteral("row %1: the saved text is longer than any that fits a page")
                .arg(all[i].row);
        texts << ProposalBook::SavedText{fields[0], fields[1]};
    }
    return {};
}

// The proposal's key for "the same proposal": its date, customer, price and text (kept as
// a digest while an import reads on).
QString sameKey(const Proposal& proposal) {
    return QStringList{proposal.date.toString(Qt::ISODate), proposal.customer.name,
                       proposal.price ? proposal.price->plainText() : QString(), proposal.body}
        .join(QChar(0));
}

} // namespace

// Checks everything before it asks the book for a change: the header, the saved texts, then each
// proposal by the rules, against the file's other rows and against the book. The first problem
// ends the import with a refusal. The device must allow seeking, as it is read from its start more
// than once.
ImportResult importInto(ProposalBook& book, QIODevice& proposals,
                        const std::optional<QByteArray>& texts, const QString& textsPath,
                        const ProposalRules::PageMeasure& measure) {
    ImportResult result;
    ProposalRows rows(proposals);
    if (!rows.open(result.refusal))
        return result;
    QList<ProposalBook::SavedText> savedTexts;
    if (texts) {
        const QString problem = textsIn(*texts, savedTexts);
        if (!problem.isEmpty()) {
            result.refusal =
                QStringLiteral("in the saved texts' file %1, %2").arg(textsPath, problem);
            return result;
        }
    }
    // First every row is read and checked, and only its number and a digest of what makes
    // it the same as another kept: the book is written from a second reading.
    const QDate today = Today();
    QHash<int, int> rowOfNumber;
    QHash<QByteArray, int> rowOfSame;
    QList<int> wanted;
    QString refusal;
    const bool read = rows.each(
        [&](ImportedProposal& imported, int row) {
            const Proposal& proposal = imported.proposal;
            const QString which =
                proposal.number > 0
                    ? QStringLiteral("row %1 (proposal %2)").arg(row).arg(proposal.number)
                    : QStringLiteral("row %1").arg(row);
            QString problem = ProposalRules::problemIn(proposal);
            // The measure may be left out, and the fit is then not checked. It is asked only about
            // a proposal that the rules have accepted.
            if (problem.isEmpty() && measure) {
                // What the proposal form refuses is refused; what it asks about is told.
                const ProposalRules::PageFit fit = measure(proposal);
                problem = fit.cannotPrint;
                if (!fit.overrun.isEmpty())
                    result.warnings << which + QStringLiteral(": ") + fit.overrun;
            }
            // Each receipt is judged with those before it in the row: the first with none, the
            // third with two. The loop ends at the first problem.
            for (qsizetype k = 0; problem.isEmpty() && k < imported.receipts.size(); ++k)
                problem = ProposalRules::problemWithReceipt(proposal, imported.receipts.mid(0, k),
                                                            imported.receipts[k], today);
            if (!problem.isEmpty()) {
                refusal = which + QStringLiteral(": ") + problem;
                return false;
            }
            if (proposal.number > 0) {
                // Rows without a number do not enter this test, so a file may hold several of
                // them.
                if (rowOfNumber.contains(proposal.number)) {
                    refusal = QStringLiteral("row %1: proposal %2 is in the file twice (row %3 "
                                             "has it too)")
                                  .arg(row)
                                  .arg(proposal.number)
                                  .arg(rowOfNumber[proposal.number]);
                    return false;
                }
                rowOfNumber.insert(proposal.number, row);
            }
            // A digest takes 32 bytes however long the proposal's text is, which keeps a large
            // import small in memory.
            const QByteArray key =
                QCryptographicHash::hash(sameKey(proposal).toUtf8(), QCryptographicHash::Sha256);
            if (rowOfSame.contains(key)) {
                refusal = QStringLiteral("row %1: the same proposal as on row %2")
                              .arg(row)
                              .arg(rowOfSame[key]);
                return false;
            }
            rowOfSame.insert(key, row);
            // Zero stands for no such proposal.
            if (const int kept = book.numberOfSame(proposal)) {
                refusal = QStringLiteral("row %1: the book already holds this proposal, as "
                                         "number %2")
                              .arg(row)
                              .arg(kept);
                return false;
            }
            // Each accepted row adds an entry, with or without a number, so wanted[i] belongs to
            // the proposal at place i of the file.
            wanted << proposal.number;
            return true;
        },
        refusal);
    // Both tests are needed: read is false for a row that could not be read, while a row refused
    // in the function above stops the reading with true and a refusal. The warnings go too, as
    // they speak of proposals that are not imported.
    if (!read || !refusal.isEmpty()) {
        result.refusal = refusal;
        result.warnings.clear();
        return result;
    }
    QHash<QString, QString> known;
    for (const ProposalBook::SavedText& kept : book.savedTexts())
        known.insert(kept.name, kept.body);
    QList<ProposalBook::SavedText> added;
    for (const ProposalBook::SavedText& saved : savedTexts) {
        if (known.contains(saved.name)) {
            // The text in the book wins over one of the same name in the file. It is reported if
            // the two differ and passed over silently if they are equal.
            if (known.value(saved.name) != saved.body)
                result.textsKeptAsTheyWere << saved.name;
            continue;
        }
        // Entered at once, so a name that comes twice in the file is added with its first text.
        known.insert(saved.name, saved.body);
        added << saved;
    }
    QList<int> given;
    result.change = book.importProposals(
        wanted,
        [&](const std::function<bool(const ImportedProposal&)>& write, QString& why) {
            // The second reading. When write says no, the reading stops; a row that cannot be read
            // this time is reported through why.
            return rows.each([&](ImportedProposal& imported, int) { return write(imported); }, why);
        },
        added, given);
    result.imported = int(given.size());
    result.textsAdded = int(added.size());
    // Tells which proposals could not keep their number: one wanted as 12 and given 40 is listed
    // as 12 and 40. Rows that came without a number are left out.
    for (qsizetype i = 0; i < given.size(); ++i)
        if (wanted[i] > 0 && wanted[i] != given[i])
            result.renumbered << qMakePair(wanted[i], given[i]);
    return result;
}

ImportResult importInto(ProposalBook& book, const ImportFiles& files,
                        const ProposalRules::PageMeasure& measure) {
    QByteArray bytes = files.proposals;
    QBuffer buffer(&bytes);
    // The buffer works on the local copy, which lives until the import has finished both readings.
    buffer.open(QIODevice::ReadOnly);
    return importInto(book, buffer, files.texts, files.textsPath, measure);
}

namespace {

// A file the user did not name is never written through a link.
void writeFile(const QString& path, const QByteArray& bytes, FileReplacement::Links links) {
    FileReplacement file(QFileInfo(path).absoluteFilePath(), links);
    file.write(bytes);
    file.commit();
}

// Fails with a RuntimeError that names the full path, not with a refusal text, so callers of
// readTextsBeside must be ready for an exception.
QByteArray readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RuntimeError(RuntimeError::PathFileAccessError,
                           QStringLiteral("The file %1 cannot be read (%2).")
                               .arg(QFileInfo(path).absoluteFilePath(), file.errorString()),
                           path);
    return file.readAll();
}

} // namespace

// The single rule for where the texts lie, used by export and import alike. "Book.csv" gives "Book
// - saved texts.csv" and "Book.2024.csv" gives "Book.2024 - saved texts.csv"; "Book.txt" keeps its
// ending and gives "Book.txt - saved texts.csv".
QString savedTextsPath(const QString& exportPath) {
    const QFileInfo info(exportPath);
    const QString base = info.suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0
                             ? info.completeBaseName()
                             : info.fileName();
    return info.dir().filePath(base + QStringLiteral(" - saved texts.csv"));
}

// Written with the same mark, separator and quoting as the proposals, so that textsIn can find
// them in the same way.
QByteArray exportTexts(const ProposalBook& book) {
    QByteArray bytes = ByteOrderMark + rowText(TextsHeader, u',').toUtf8();
    for (const ProposalBook::SavedText& text : book.savedTexts())
        bytes += rowText({text.name, text.body}, u',').toUtf8();
    return bytes;
}

std::optional<QByteArray> readTextsBeside(const QString& path) {
    const QString texts = QFileInfo(savedTextsPath(path)).absoluteFilePath();
    // A missing file is normal, since a book without saved texts exports none. One that is there
    // but cannot be opened throws instead of being passed over.
    if (!QFileInfo::exists(texts))
        return std::nullopt;
    return readWhole(texts);
}

std::optional<QString> writeExport(const ProposalBook& book, const QString& path,
                                   const QDate& today) {
    {
        FileReplacement file(QFileInfo(path).absoluteFilePath(), FileReplacement::Links::Follow);
        // The parts go straight to the file, so the export is not held in memory as a whole.
        exportBook(book, today, [&file](const QByteArray& part) { file.write(part); });
        file.commit();
    }
    // Returning nothing tells the caller that no second file was written.
    if (book.savedTexts().isEmpty())
        return std::nullopt;
    const QString textsPath = savedTextsPath(path);
    writeFile(textsPath, exportTexts(book), FileReplacement::Links::Refuse);
    // The path goes back to the caller, who gave a name for the proposals' file only.
    return textsPath;
}

} // namespace BookCsv
