/*
 * Runs the program at BOOK_TOOL as a child process, and records and restores the files of a folder
 * around such runs. leaveSaveHalfDone joins the two: it takes one snapshot with filesBelow, then
 * for each step puts it back and runs a save that is to be killed there, until the files on disk
 * show the wanted state.
 */
#include "BookTool.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

ToolRun runBookTool(const QStringList& arguments, int killAt, const QStringList& prefix) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (killAt > 0) {
        environment.insert("LD_PRELOAD", KILL_AT_LIBRARY);
        environment.insert("LARKSPAN_KILL_AT", QString::number(killAt));
        // A sanitizer build would otherwise refuse a library loaded before its own.
        environment.insert("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0");
    }
    process.setProcessEnvironment(environment);
    // The prefix's first item becomes the program and the rest come before BOOK_TOOL: {"a", "b"}
    // with the argument "save" runs a b BOOK_TOOL save.
    if (prefix.isEmpty())
        process.start(BOOK_TOOL, arguments);
    else
        process.start(prefix.first(), prefix.mid(1) + QStringList{BOOK_TOOL} + arguments);
    // This is also false when the program could not be started, so that ends the test run too.
    if (!process.waitForFinished(60000))
        qFatal("book_tool did not finish");
    // Qt reports CrashExit for a death by any signal, so killed is also true for a plain crash.
    // The exit code means nothing then.
    return {process.exitCode(), process.exitStatus() == QProcess::CrashExit,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

int highestKept(const QString& output) {
    int highest = 0;
    // "kept 12 more" gives 12: mid(5) drops "kept " and section stops at the next space. Text that
    // is no number counts as 0 and can't raise the result.
    for (const QString& line : output.split(u'\n'))
        if (line.startsWith("kept "))
            highest = std::max(highest, line.mid(5).section(u' ', 0, 0).toInt());
    return highest;
}

QMap<QString, QByteArray> filesBelow(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    const QDir base(folder);
    while (entries.hasNext()) {
        QFile file(entries.next());
        // A file that can't be opened keeps its key with a marker as content, so it still counts
        // as present.
        files.insert(base.relativeFilePath(file.fileName()),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
    }
    return files;
}

void putFilesBack(const QString& folder, const QMap<QString, QByteArray>& files) {
    const QMap<QString, QByteArray> now = filesBelow(folder);
    for (auto file = now.begin(); file != now.end(); ++file)
        if (!files.contains(file.key()))
            QFile::remove(folder + u'/' + file.key());
    // A file that is as it was stays untouched, with its permissions.
    for (auto file = files.begin(); file != files.end(); ++file) {
        // value() gives empty bytes for a missing key too, so without contains() an empty file
        // that has been deleted would pass as unchanged.
        if (now.value(file.key()) == file.value() && now.contains(file.key()))
            continue;
        const QString path = folder + u'/' + file.key();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(file.value()) != file.value().size())
            qFatal("cannot write %s", qPrintable(path));
    }
}

bool leaveSaveHalfDone(const QString& folder, const QString& file) {
    const QMap<QString, QByteArray> before = filesBelow(folder);
    // Steps start at 1 because 0 means no kill. A save that isn't killed has got past its last
    // step, so higher numbers would change nothing and the search ends.
    for (int step = 1; step < 500; ++step) {
        putFilesBack(folder, before);
        if (!runBookTool({"save", folder, "1"}, step).killed)
            return false;
        // QFileInfo gives size 0 for a missing file, so this asks for existence and content at
        // once. On success the folder stays as the kill left it.
        if (QFileInfo(file + "-journal").size() > 0 && QFileInfo(file).size() > 0 &&
            !QDir(folder).entryList({"Proposals.db-mj*"}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

QString BookToolPath() {
    return QStringLiteral(BOOK_TOOL);
}
