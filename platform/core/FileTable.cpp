/*
 * Keeps numbered text files in one static table shared by the whole program. A slot is filled by
 * OpenForInput or OpenForOutput and emptied by Close or by a failed write. Input is read and
 * decoded at opening, after which InputField, LineInput and Eof only move or compare one position
 * in the text. Output goes to a FileReplacement, and the target changes only when Close commits
 * it. Reading from an output file, or writing to an input file, fails as a bad file number.
 */
#include "FileTable.h"

#include "FileReplacement.h"
#include "RuntimeError.h"
#include "TextDecoding.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

namespace FileTable {

namespace {

// Input beyond this is not read: no data file of the program comes near it.
constexpr qint64 InputLimit = 16 * 1024 * 1024;

// One open file. The mode is told by `output`: null means input, set means output, and then `text`
// and `position` stay unused.
struct OpenFile {
    QString path;
    // Input
    QString text;
    // Index in `text` of the next character to read; equal to its size at the end.
    qsizetype position = 0;
    // Output
    std::unique_ptr<FileReplacement> output;
};

// Slot 0 is never used, so that a file number is the index itself.
std::array<std::unique_ptr<OpenFile>, MaxFileNumber + 1>& table() {
    static std::array<std::unique_ptr<OpenFile>, MaxFileNumber + 1> files;
    return files;
}

void checkNumber(int fileNumber) {
    if (fileNumber < 1 || fileNumber > MaxFileNumber)
        throw RuntimeError(RuntimeError::BadFileNameOrNumber);
}

// The reference holds only until the slot is reset or closed.
OpenFile& openFile(int fileNumber) {
    checkNumber(fileNumber);
    auto& file = table()[fileNumber];
    if (!file)
        throw RuntimeError(RuntimeError::BadFileNameOrNumber);
    return *file;
}

OpenFile& inputFile(int fileNumber) {
    OpenFile& file = openFile(fileNumber);
    if (file.output)
        throw RuntimeError(RuntimeError::BadFileNameOrNumber, file.path);
    return file;
}

void write(int fileNumber, const QString& text) {
    OpenFile& file = openFile(fileNumber);
    if (!file.output)
        throw RuntimeError(RuntimeError::BadFileNameOrNumber, file.path);
    try {
        file.output->write(text.toUtf8());
    } catch (const RuntimeError&) {
        // The half-written content is dropped; the file it was to replace stays as it was.
        table()[fileNumber].reset();
        // The number is free from here on, so a later write to it fails as a bad number, and
        // `file` must not be used any more.
        throw;
    }
}

// Called before anything is opened, so a number in use fails without touching the disk or the file
// that has it.
void reserve(int fileNumber, const QString& path) {
    checkNumber(fileNumber);
    if (table()[fileNumber])
        throw RuntimeError(RuntimeError::FileAlreadyOpen, path);
}

bool isLineEnd(QChar c) {
    return c == u'\r' || c == u'\n';
}

// Takes one line end, be it CR, LF or CR LF. Two line feeds are two line ends, so an empty line
// between them is kept for LineInput.
void skipLineEnd(OpenFile& file) {
    const QString& text = file.text;
    if (file.position < text.size() && text[file.position] == u'\r')
        ++file.position;
    if (file.position < text.size() && text[file.position] == u'\n')
        ++file.position;
}

} // namespace

int FreeFile() {
    for (int number = 1; number <= MaxFileNumber; ++number)
        if (!table()[number])
            return number;
    throw RuntimeError(RuntimeError::TooManyFiles);
}

bool IsOpen(int fileNumber) {
    return fileNumber >= 1 && fileNumber <= MaxFileNumber && table()[fileNumber] != nullptr;
}

void OpenForInput(int fileNumber, const QString& path) {
    reserve(fileNumber, path);
    QFile source(path);
    errno = 0;
    if (!source.open(QIODevice::ReadOnly))
        throw RuntimeError::fromErrno(errno, path, RuntimeError::FileNotFound);
    // Ask for what the file holds, not for the whole limit: a buffer of the limit for
    // every opening costs more than the reading itself.
    const qint64 wanted = source.isSequential() ? InputLimit : std::min(source.size(), InputLimit);
    errno = 0;
    const QByteArray bytes = source.read(wanted);
    if (source.error() != QFileDevice::NoError)
        throw RuntimeError::fromErrno(errno, path, RuntimeError::PathFileAccessError);
    auto file = std::make_unique<OpenFile>();
    file->path = path;
    file->text = decodeFileText(bytes);
    // The slot is filled last: a failure to open, read or decode leaves the number free.
    table()[fileNumber] = std::move(file);
}

void OpenForOutput(int fileNumber, const QString& path) {
    reserve(fileNumber, path);
    auto file = std::make_unique<OpenFile>();
    file->path = path;
    // This may throw, since the temporary file is made here; the table has not been touched by
    // then.
    file->output = std::make_unique<FileReplacement>(path);
    table()[fileNumber] = std::move(file);
}

void WriteFields(int fileNumber, const QStringList& fields) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u',';
        line += u'"' + fields[i] + u'"';
    }
    write(fileNumber, line + QStringLiteral("\r\n"));
}

void PrintLine(int fileNumber, const QString& text) {
    write(fileNumber, text + QStringLiteral("\r\n"));
}

QString InputField(int fileNumber) {
    OpenFile& file = inputFile(fileNumber);
    const QString& text = file.text;
    qsizetype& at = file.position;
    // Blanks and empty lines before a field are skipped, so a rest of nothing else counts as past
    // the end, even where Eof was still false.
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t' || isLineEnd(text[at])))
        ++at;
    if (at >= text.size())
        throw RuntimeError(RuntimeError::InputPastEndOfFile, file.path);

    QString field;
    if (text[at] == u'"') {
        // Everything up to the closing quote; a missing one takes the rest of the file.
        const qsizetype close = text.indexOf(u'"', at + 1);
        const qsizetype end = close < 0 ? text.size() : close;
        // With "a,b",7 and `at` at 0, the closing quote is at 4, the field is the 3 characters a,b
        // and `at` becomes 5, the comma. The step below moves it to 6, where the next field
        // starts.
        field = text.mid(at + 1, end - at - 1);
        at = close < 0 ? text.size() : close + 1;
        // Anything between the closing quote and the next comma or line end is dropped.
        while (at < text.size() && text[at] != u',' && !isLineEnd(text[at]))
            ++at;
    } else {
        const qsizetype start = at;
        while (at < text.size() && text[at] != u',' && !isLineEnd(text[at]))
            ++at;
        field = text.mid(start, at - start).trimmed();
    }
    // Just one separator is taken, so 1,,2 gives three fields, the middle one empty.
    if (at < text.size() && text[at] == u',')
        ++at;
    else
        skipLineEnd(file);
    return field;
}

QString LineInput(int fileNumber) {
    OpenFile& file = inputFile(fileNumber);
    if (file.position >= file.text.size())
        throw RuntimeError(RuntimeError::InputPastEndOfFile, file.path);
    // An empty line gives an empty string, and a last line without a line end is returned like the
    // others.
    const qsizetype start = file.position;
    while (file.position < file.text.size() && !isLineEnd(file.text[file.position]))
        ++file.position;
    const QString line = file.text.mid(start, file.position - start);
    skipLineEnd(file);
    return line;
}

bool Eof(int fileNumber) {
    const OpenFile& file = inputFile(fileNumber);
    return file.position >= file.text.size();
}

void Close(int fileNumber) {
    checkNumber(fileNumber);
    // The slot is emptied before the commit, so the number is free even when the commit throws.
    // Closing a number that is not open does nothing.
    std::unique_ptr<OpenFile> file = std::move(table()[fileNumber]);
    if (!file || !file->output)
        return;
    // A failed commit has dropped the new content; the old file is whole.
    file->output->commit();
}

void CloseAll() {
    std::unique_ptr<RuntimeError> firstFailure;
    for (int number = 1; number <= MaxFileNumber; ++number) {
        // A failure does not stop the loop: the remaining files are still closed, and the first
        // failure is thrown at the end.
        try {
            Close(number);
        } catch (const RuntimeError& failure) {
            if (!firstFailure)
                firstFailure = std::make_unique<RuntimeError>(failure);
        }
    }
    if (firstFailure)
        throw *firstFailure;
}

} // namespace FileTable
