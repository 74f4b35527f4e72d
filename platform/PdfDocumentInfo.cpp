/*
 * Adds an author to a finished PDF by appending a new version of its information object, a
 * cross-reference section for that one object, and a trailer that links back to the earlier table.
 * The old trailer is parsed first for the numbers the new one needs. Offsets count from the start
 * of the whole file, so they are taken while the update is being put together. Anything unexpected
 * ends in fail(), which throws before the file is touched.
 */
#include "PdfDocumentInfo.h"

#include "RuntimeError.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

[[noreturn]] void fail(const QString& path, const QString& what) {
    throw RuntimeError(
        RuntimeError::PathFileAccessError,
        QStringLiteral("The PDF file's document information cannot be updated: ") + what, path);
}

// A PDF text string in UTF-16 with its byte-order mark, as hexadecimal digits.
QByteArray pdfTextString(const QString& text) {
    // "Jo" becomes <FEFF004A006F>. Hexadecimal digits need no escaping of brackets or backslashes
    // in the name.
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

} // namespace

void setPdfAuthor(const QString& path, const QString& author) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, file.errorString());
    const QByteArray pdf = file.readAll();
    // Closed before the file is replaced at the end.
    file.close();

    // The last trailer names the information dictionary and where the cross-reference
    // table of the file so far begins.
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    if (trailerAt < 0)
        fail(path, QStringLiteral("it has no trailer"));
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt));
    static const QRegularExpression sizePattern(QStringLiteral(R"(/Size\s+(\d+))"));
    static const QRegularExpression rootPattern(QStringLiteral(R"(/Root\s+(\d+\s+\d+\s+R))"));
    static const QRegularExpression infoPattern(QStringLiteral(R"(/Info\s+(\d+)\s+(\d+)\s+R)"));
    static const QRegularExpression startPattern(QStringLiteral(R"(startxref\s+(\d+))"));
    const auto size = sizePattern.match(trailer);
    const auto root = rootPattern.match(trailer);
    const auto info = infoPattern.match(trailer);
    const auto start = startPattern.match(trailer);
    if (!size.hasMatch() || !root.hasMatch() || !info.hasMatch() || !start.hasMatch())
        fail(path, QStringLiteral("its trailer is not understood"));

    const QByteArray objectHead =
        (info.captured(1) + u' ' + info.captured(2) + QStringLiteral(" obj")).toLatin1();
    // The newline in front keeps "1 0 obj" from matching inside "11 0 obj".
    qsizetype objectAt = pdf.indexOf('\n' + objectHead);
    if (objectAt < 0)
        fail(path, QStringLiteral("its document information is missing"));
    // Steps over that newline and the head, to the start of the dictionary.
    objectAt += 1 + objectHead.size();
    const qsizetype objectEnd = pdf.indexOf("endobj", objectAt);
    const QByteArray dictionary = pdf.mid(objectAt, objectEnd - objectAt).trimmed();
    if (objectEnd < 0 || !dictionary.startsWith("<<"))
        fail(path, QStringLiteral("its document information is not understood"));

    QByteArray update = pdf.endsWith('\n') ? QByteArray() : QByteArray("\n");
    // Taken after the optional newline and before the object is added: a file of 5000 bytes
    // without a final newline puts the object at 5001.
    const qsizetype objectOffset = pdf.size() + update.size();
    // The old dictionary loses its opening "<<" and follows the new entry, so its other entries
    // are kept and its own ">>" closes the result.
    update += objectHead + "\n<<\n/Author " + pdfTextString(author) + '\n' + dictionary.mid(2) +
              "\nendobj\n";
    const qsizetype xrefOffset = pdf.size() + update.size();
    // A table entry must be exactly 20 bytes: 10 digits of offset, a space, 5 digits of generation
    // and " n \n". Offset 5001 is written as 0000005001.
    update += "xref\n" + info.captured(1).toLatin1() + " 1\n" +
              QByteArray::number(objectOffset).rightJustified(10, '0') + ' ' +
              info.captured(2).toLatin1().rightJustified(5, '0') + " n \n";
    // /Size stays as it was because no new object number is used. /Prev leads readers to the
    // earlier table for the other objects.
    update += "trailer\n<<\n/Size " + size.captured(1).toLatin1() + "\n/Info " +
              info.captured(1).toLatin1() + ' ' + info.captured(2).toLatin1() + " R\n/Root " +
              root.captured(1).toLatin1() + "\n/Prev " + start.captured(1).toLatin1() +
              "\n>>\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";

    // QSaveFile writes to a temporary file and swaps it in at commit(), so a failed write leaves
    // the original in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size() ||
        out.write(update) != update.size() || !out.commit())
        fail(path, out.errorString());
}
