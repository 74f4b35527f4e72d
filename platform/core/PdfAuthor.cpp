/*
 * Turns a finished PDF draft into the bytes to keep, adding an author by an appended update.
 * finishedPdf checks the draft, has withPdfAuthor amend it and checks the result again, falling
 * back to the draft. withPdfAuthor works back from the end of the file: trailer, cross-reference
 * table, information object. At each step where the layout is not the expected one it gives up
 * with an empty array and does not guess.
 */
#include "PdfAuthor.h"

#include <QRegularExpression>

namespace {

// A text string of the document information: UTF-16 with its byte-order mark, in hex.
QByteArray pdfTextString(const QString& text) {
    // Each UTF-16 unit becomes four hex digits, so "Ä" gives <FEFF00C4>; a character beyond 16
    // bits gives its two surrogates in turn.
    QByteArray bytes("<FEFF");
    for (const QChar unit : text)
        bytes += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    return bytes + '>';
}

} // namespace

QByteArray withPdfAuthor(const QByteArray& pdf, const QString& author) {
    // The last trailer names the information object and the catalogue, and the
    // start of the last cross-reference section follows "startxref".
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startXrefAt = pdf.lastIndexOf("startxref");
    // Also covers a missing "startxref", whose -1 is below any trailer position.
    if (trailerAt < 0 || startXrefAt < trailerAt)
        return {};
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt, startXrefAt - trailerAt));
    static const QRegularExpression sizePattern(QStringLiteral(R"(/Size\s+(\d+))"));
    static const QRegularExpression infoPattern(QStringLiteral(R"(/Info\s+(\d+)\s+0\s+R)"));
    static const QRegularExpression rootPattern(QStringLiteral(R"(/Root\s+(\d+)\s+0\s+R)"));
    static const QRegularExpression numberPattern(QStringLiteral(R"(^\s*(\d+))"));
    const auto size = sizePattern.match(trailer);
    const auto info = infoPattern.match(trailer);
    const auto root = rootPattern.match(trailer);
    // 9 is the length of "startxref"; the number after it is the offset of the table.
    const auto previousXref =
        numberPattern.match(QString::fromLatin1(pdf.mid(startXrefAt + 9, 32)));
    if (!size.hasMatch() || !info.hasMatch() || !root.hasMatch() || !previousXref.hasMatch())
        return {};

    // The information object as it stands, found through the cross-reference table, which
    // Qt writes as one section from object 0: "xref", "0 N", then 20 bytes per object.
    const QByteArray infoNumber = info.captured(1).toLatin1();
    const qsizetype xrefStart = previousXref.captured(1).toLongLong();
    static const QRegularExpression sectionPattern(QStringLiteral(R"(^xref\r?\n0 (\d+)\r?\n)"));
    const auto section = sectionPattern.match(QString::fromLatin1(pdf.mid(xrefStart, 40)));
    const qsizetype infoIndex = infoNumber.toLongLong();
    if (xrefStart <= 0 || !section.hasMatch() || infoIndex >= section.captured(1).toLongLong())
        return {};
    bool isOffset = false;
    // An entry begins with a ten-digit offset. With the 10-byte heading "xref", "0 12" and object
    // 3, it is read at xrefStart + 10 + 60.
    const qsizetype objectAt =
        pdf.mid(xrefStart + section.capturedLength(0) + 20 * infoIndex, 10).toLongLong(&isOffset);
    // Proves that the offset leads to the right object before anything is copied from it.
    if (!isOffset || !pdf.mid(objectAt).startsWith(infoNumber + " 0 obj"))
        return {};
    const qsizetype dictionaryAt = pdf.indexOf("<<", objectAt);
    const qsizetype endAt = pdf.indexOf("endobj", objectAt);
    // Searched backwards from "endobj", so that the outer closing brackets are found and not those
    // of a nested dictionary.
    const qsizetype closeAt = endAt < 0 ? -1 : pdf.lastIndexOf(">>", endAt);
    if (dictionaryAt < 0 || closeAt <= dictionaryAt)
        return {};
    // The new version replaces the object whole, so its old entries have to be carried over.
    const QByteArray entries = pdf.mid(dictionaryAt + 2, closeAt - dictionaryAt - 2);

    QByteArray amended = pdf;
    if (!amended.endsWith('\n'))
        amended += '\n';
    // Offsets count from the start of the file, so this is taken after the line end is added and
    // before the object is.
    const qsizetype newObjectAt = amended.size();
    amended +=
        infoNumber + " 0 obj\n<<" + entries + "/Author " + pdfTextString(author) + "\n>>\nendobj\n";
    // The new table has one section with one entry, which must be exactly 20 bytes: ten digits and
    // the ten characters after them.
    const qsizetype xrefAt = amended.size();
    amended += "xref\n" + infoNumber + " 1\n" +
               QByteArray::number(newObjectAt).rightJustified(10, '0') + " 00000 n \n";
    // /Size stays the same because an existing object number is used again. /Prev leads to the
    // earlier table, where all other objects are still found.
    amended += "trailer\n<<\n/Size " + size.captured(1).toLatin1() + "\n/Info " + infoNumber +
               " 0 R\n/Root " + root.captured(1).toLatin1() + " 0 R\n/Prev " +
               previousXref.captured(1).toLatin1() + "\n>>\nstartxref\n" +
               QByteArray::number(xrefAt) + "\n%%EOF\n";
    return amended;
}

bool isCompletePdf(const QByteArray& pdf) {
    if (!pdf.startsWith("%PDF-"))
        return false;
    qsizetype end = pdf.size();
    // Two steps at most, enough for one CR LF.
    for (int i = 0; i < 2 && end > 0 && (pdf[end - 1] == '\n' || pdf[end - 1] == '\r'); ++i)
        --end;
    // "startxref", the offset of the last cross-reference section, then the end-of-file
    // marker: the way every PDF writer ends its file.
    static const QRegularExpression trailerEnd(QStringLiteral(R"(startxref\s+(\d+)\s+%%EOF\z)"));
    const qsizetype tailAt = qMax<qsizetype>(0, end - 64);
    const auto found =
        trailerEnd.match(QString::fromLatin1(pdf.constData() + tailAt, end - tailAt));
    // An offset at or past the end cannot point to a table in this file.
    return found.hasMatch() && found.captured(1).toLongLong() < end;
}

QByteArray finishedPdf(const QByteArray& draft, const QString& author) {
    if (!isCompletePdf(draft))
        return {};
    if (author.isEmpty())
        return draft;
    const QByteArray amended = withPdfAuthor(draft, author);
    // An empty array from withPdfAuthor fails this check too, so the draft is kept.
    return isCompletePdf(amended) ? amended : draft;
}
