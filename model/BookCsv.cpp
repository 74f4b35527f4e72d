#include "BookCsv.h"

#include "FileReplacement.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace BookCsv {

namespace {

const char* const IsoDate = "yyyy-MM-dd";

// The columns, in order; the first ten are what a spreadsheet or an accountant reads.
enum Column {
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
    ValidThrough,
    Plan,
    Payments,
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
    ColumnCount
};

QString iso(const QDate& date) {
    return date.isValid() ? date.toString(QLatin1String(IsoDate)) : QString();
}

QString plain(const std::optional<Currency>& amount) {
    return amount ? amount->plainText() : QString();
}

// A read that failed: the message names the line and the column.
struct Refusal {
    QString message;
};

QDate dateIn(const QString& text, int line, const QString& column) {
    if (text.isEmpty())
        return {};
    const QDate date = QDate::fromString(text, QLatin1String(IsoDate));
    if (!date.isValid())
        throw Refusal{QStringLiteral("line %1: the %2 \"%3\" is not a date (yyyy-mm-dd)")
                          .arg(line)
                          .arg(column, text)};
    return date;
}

std::optional<Currency> amountIn(const QString& text, int line, const QString& column) {
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<Currency> amount = Currency::fromPlainText(text);
    if (!amount)
        throw Refusal{QStringLiteral("line %1: the %2 \"%3\" is not an amount (such as 4850.00)")
                          .arg(line)
                          .arg(column, text)};
    return amount;
}

QStringList parts(const QString& list) {
    QStringList items;
    for (const QString& item : list.split(u';', Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}

ImportedProposal proposalFrom(const QStringList& fields, int line) {
    ImportedProposal row;
    Proposal& proposal = row.proposal;
    const QString numberText = fields[Number].trimmed();
    if (!numberText.isEmpty()) {
        bool isNumber = false;
        proposal.number = numberText.toInt(&isNumber);
        if (!isNumber || proposal.number < 1)
            throw Refusal{QStringLiteral("line %1: \"%2\" is not a proposal number")
                              .arg(line)
                              .arg(numberText)};
    }
    proposal.date = dateIn(fields[Date], line, QStringLiteral("date"));
    if (!proposal.date.isValid())
        throw Refusal{QStringLiteral("line %1: the proposal has no date").arg(line)};
    const std::optional<FollowUp> followUp = followUpFromName(fields[Status].trimmed());
    if (!followUp)
        throw Refusal{QStringLiteral("line %1: \"%2\" is not a status (not printed, print failed, "
                                     "open, expired, accepted, declined)")
                          .arg(line)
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
    proposal.statusDate = dateIn(fields[StatusDate], line, QStringLiteral("status date"));
    proposal.customer = {fields[CustomerName],  fields[CustomerStreet], fields[CustomerCity],
                         fields[CustomerState], fields[CustomerZip],    fields[CustomerTelephone]};
    proposal.price = amountIn(fields[Price], line, QStringLiteral("price"));
    const std::optional<PaymentPlan> plan = planFromName(fields[Plan].trimmed());
    if (!plan)
        throw Refusal{QStringLiteral("line %1: \"%2\" is not a plan (down and final, in full, "
                                     "schedule)")
                          .arg(line)
                          .arg(fields[Plan])};
    proposal.plan = *plan;
    for (const QString& payment : parts(fields[Payments])) {
        const QStringList words = payment.split(u' ', Qt::SkipEmptyParts);
        if (words.size() != 2)
            throw Refusal{QStringLiteral("line %1: the payment \"%2\" is not a date and an amount")
                              .arg(line)
                              .arg(payment)};
        const auto orNone = [](const QString& word) {
            return word == QLatin1String("-") ? QString() : word;
        };
        proposal.payments.append({dateIn(orNone(words[0]), line, QStringLiteral("payment date")),
                                  amountIn(orNone(words[1]), line, QStringLiteral("payment"))});
    }
    if (proposal.payments.size() > 8)
        throw Refusal{QStringLiteral("line %1: a plan has eight payments at the most").arg(line)};
    proposal.body = fields[Body];
    proposal.validityDays = fields[ValidityDays];
    for (const QString& money : parts(fields[Received])) {
        const QStringList words = money.split(u' ', Qt::SkipEmptyParts);
        bool isNumber = false;
        const int payment = words.value(1).toInt(&isNumber);
        if (words.size() != 3 || !isNumber || payment < 1 || payment > proposal.payments.size())
            throw Refusal{QStringLiteral("line %1: the money received \"%2\" is not a date, a "
                                         "payment of the plan and an amount")
                              .arg(line)
                              .arg(money)};
        const std::optional<Currency> amount = amountIn(words[2], line, QStringLiteral("amount"));
        row.receipts.append({payment - 1, dateIn(words[0], line, QStringLiteral("date received")),
                             amount.value_or(Currency())});
    }
    proposal.locale = fields[Locale];
    proposal.business = {fields[BusinessName],  fields[BusinessAddress1], fields[BusinessAddress2],
                         fields[BusinessCity],  fields[BusinessState],    fields[BusinessZip],
                         fields[BusinessPhone], fields[BusinessFax]};
    return row;
}

} // namespace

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
            "business fax"};
}

QString field(const QString& value) {
    static const QRegularExpression special(QStringLiteral("[\",\\r\\n]"));
    if (!value.contains(special))
        return value;
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QByteArray exportBook(const ProposalBook& book, const QDate& today) {
    QString text;
    const auto line = [&text](const QStringList& fields) {
        QStringList quoted;
        for (const QString& value : fields)
            quoted << field(value);
        text += quoted.join(u',') + QStringLiteral("\r\n");
    };
    line(header());
    for (const ProposalSummary& summary : book.list()) {
        const std::optional<Proposal> found = book.load(summary.number);
        if (!found)
            continue;
        const Proposal& proposal = *found;
        QStringList payments;
        // A payment without its date or amount (none is printed so) keeps its place as "-".
        const auto orDash = [](const QString& text) {
            return text.isEmpty() ? QStringLiteral("-") : text;
        };
        for (const Payment& payment : proposal.payments)
            payments << orDash(iso(payment.date)) + u' ' + orDash(plain(payment.amount));
        QStringList received;
        for (const Receipt& money : book.receipts(proposal.number))
            received << QStringLiteral("%1 %2 %3")
                            .arg(iso(money.date))
                            .arg(money.slot + 1)
                            .arg(money.amount.plainText());
        const CustomerBlock& customer = proposal.customer;
        const BusinessBlock& business = proposal.business;
        line({QString::number(proposal.number),
              iso(proposal.date),
              followUpName(summary.followUp(today)),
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
              business.fax});
    }
    return text.toUtf8();
}

bool records(const QString& text, QList<Record>& result, QString& error) {
    result.clear();
    int line = 1;
    qsizetype at = 0;
    const qsizetype size = text.size();
    while (at < size) {
        Record record{line, {}};
        QString value;
        bool quoted = false;
        bool recordEnded = false;
        while (!recordEnded) {
            if (quoted) {
                if (at >= size) {
                    error =
                        QStringLiteral("line %1: a quoted field is never closed").arg(record.line);
                    return false;
                }
                const QChar c = text[at++];
                if (c == u'"') {
                    if (at < size && text[at] == u'"') {
                        value += u'"';
                        ++at;
                    } else {
                        quoted = false;
                    }
                } else {
                    if (c == u'\n')
                        ++line;
                    value += c;
                }
                continue;
            }
            if (at >= size) {
                record.fields << value;
                recordEnded = true;
                break;
            }
            const QChar c = text[at++];
            if (c == u'"' && value.isEmpty()) {
                quoted = true;
            } else if (c == u',') {
                record.fields << value;
                value.clear();
            } else if (c == u'\r' || c == u'\n') {
                if (c == u'\r' && at < size && text[at] == u'\n')
                    ++at;
                ++line;
                record.fields << value;
                recordEnded = true;
            } else {
                value += c;
            }
        }
        // A blank line between records is no record.
        if (!(record.fields.size() == 1 && record.fields.first().isEmpty()))
            result << record;
    }
    return true;
}

Parsed parse(const QByteArray& csv) {
    Parsed parsed;
    QString text = QString::fromUtf8(csv);
    if (text.startsWith(QChar(0xFEFF))) // a spreadsheet's mark that the file is UTF-8
        text.remove(0, 1);
    QList<Record> all;
    if (!records(text, all, parsed.error))
        return parsed;
    if (all.isEmpty() || all.first().fields != header().mid(0, all.first().fields.size()) ||
        all.first().fields.size() < Body + 1) {
        parsed.error = QStringLiteral("line 1: the file does not begin with the header row of a "
                                      "Larkspan export (number, date, status, ...)");
        return parsed;
    }
    const qsizetype columns = all.first().fields.size();
    try {
        for (qsizetype i = 1; i < all.size(); ++i) {
            QStringList fields = all[i].fields;
            if (fields.size() != columns)
                throw Refusal{QStringLiteral("line %1: %2 fields where the header has %3")
                                  .arg(all[i].line)
                                  .arg(fields.size())
                                  .arg(columns)};
            while (fields.size() < ColumnCount)
                fields << QString();
            parsed.rows << proposalFrom(fields, all[i].line);
            parsed.lines << all[i].line;
        }
    } catch (const Refusal& refusal) {
        parsed.rows.clear();
        parsed.lines.clear();
        parsed.error = refusal.message;
    }
    return parsed;
}

ImportResult importInto(ProposalBook& book, const QByteArray& csv) {
    ImportResult result;
    Parsed parsed = parse(csv);
    if (!parsed.error.isEmpty()) {
        result.refusal = parsed.error;
        return result;
    }
    QHash<int, int> lineOfNumber;
    for (qsizetype i = 0; i < parsed.rows.size(); ++i) {
        const Proposal& proposal = parsed.rows[i].proposal;
        const int line = parsed.lines[i];
        if (proposal.number > 0) {
            if (lineOfNumber.contains(proposal.number)) {
                result.refusal = QStringLiteral("line %1: proposal %2 is in the file twice (line "
                                                "%3 has it too)")
                                     .arg(line)
                                     .arg(proposal.number)
                                     .arg(lineOfNumber[proposal.number]);
                return result;
            }
            lineOfNumber.insert(proposal.number, line);
        }
        for (qsizetype earlier = 0; earlier < i; ++earlier) {
            const Proposal& other = parsed.rows[earlier].proposal;
            if (other.date == proposal.date && other.customer.name == proposal.customer.name &&
                other.price == proposal.price && other.body == proposal.body) {
                result.refusal = QStringLiteral("line %1: the same proposal as on line %2")
                                     .arg(line)
                                     .arg(parsed.lines[earlier]);
                return result;
            }
        }
        if (const int kept = book.numberOfSame(proposal)) {
            result.refusal = QStringLiteral("line %1: the book already holds this proposal, as "
                                            "number %2")
                                 .arg(line)
                                 .arg(kept);
            return result;
        }
    }
    QList<int> wanted;
    for (const ImportedProposal& row : parsed.rows)
        wanted << row.proposal.number;
    result.change = book.importProposals(parsed.rows);
    result.imported = int(parsed.rows.size());
    for (qsizetype i = 0; i < parsed.rows.size(); ++i)
        if (wanted[i] > 0 && wanted[i] != parsed.rows[i].proposal.number)
            result.renumbered << qMakePair(wanted[i], parsed.rows[i].proposal.number);
    return result;
}

namespace {

const QStringList TextsHeader{QStringLiteral("name"), QStringLiteral("text")};

QByteArray csvOf(const QList<QStringList>& rows) {
    QString text;
    for (const QStringList& fields : rows) {
        QStringList quoted;
        for (const QString& value : fields)
            quoted << field(value);
        text += quoted.join(u',') + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    FileReplacement file(QFileInfo(path).absoluteFilePath(), FileReplacement::Links::Follow);
    file.write(bytes);
    file.commit();
}

} // namespace

QString savedTextsPath(const QString& exportPath) {
    const QFileInfo info(exportPath);
    const QString base = info.suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0
                             ? info.completeBaseName()
                             : info.fileName();
    return info.dir().filePath(base + QStringLiteral(" - saved texts.csv"));
}

QByteArray exportTexts(const ProposalBook& book) {
    QList<QStringList> rows{TextsHeader};
    for (const ProposalBook::SavedText& text : book.savedTexts())
        rows << QStringList{text.name, text.body};
    return csvOf(rows);
}

std::optional<QString> writeExport(const ProposalBook& book, const QString& path,
                                   const QDate& today) {
    writeFile(path, exportBook(book, today));
    if (book.savedTexts().isEmpty())
        return std::nullopt;
    const QString textsPath = savedTextsPath(path);
    writeFile(textsPath, exportTexts(book));
    return textsPath;
}

TextsResult importTextsBeside(ProposalBook& book, const QString& exportPath) {
    TextsResult result;
    QFile file(savedTextsPath(exportPath));
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.refusal = QStringLiteral("the file %1 cannot be read (%2)")
                             .arg(QFileInfo(file).absoluteFilePath(), file.errorString());
        return result;
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<Record> all;
    QString error;
    if (!records(text, all, error)) {
        result.refusal = error;
        return result;
    }
    if (all.isEmpty() || all.first().fields != TextsHeader) {
        result.refusal = QStringLiteral("line 1: the file does not begin with the header row "
                                        "name,text");
        return result;
    }
    QList<ProposalBook::SavedText> texts;
    for (qsizetype i = 1; i < all.size(); ++i) {
        const Record& record = all[i];
        if (record.fields.size() != 2 || record.fields[0].trimmed().isEmpty()) {
            result.refusal =
                QStringLiteral("line %1: a saved text needs a name and a text").arg(record.line);
            return result;
        }
        texts << ProposalBook::SavedText{record.fields[0], record.fields[1]};
    }
    QHash<QString, QString> known;
    for (const ProposalBook::SavedText& kept : book.savedTexts())
        known.insert(kept.name, kept.body);
    for (const ProposalBook::SavedText& saved : texts) {
        if (known.contains(saved.name)) {
            if (known.value(saved.name) != saved.body)
                result.keptAsTheyWere << saved.name;
            continue;
        }
        const BookChange change = book.saveText(saved);
        known.insert(saved.name, saved.body);
        ++result.added;
        if (!change.copyFollowed())
            result.copyFailure = change;
    }
    return result;
}

} // namespace BookCsv
