#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// book_tool (book_tool.cpp): the proposal book in a process of its own, which a test can
// kill at a chosen step of what it writes (kill_at.cpp) or run as another user.
struct ToolRun {
    int exitCode = 0;
    bool killed = false;
    QString output;
    QString errors;
};

// Runs book_tool with `arguments`; killed just before its `killAt`th write when that is
// not 0; under `prefix` (a program that runs another, such as setpriv) when one is given.
ToolRun runBookTool(const QStringList& arguments, int killAt = 0, const QStringList& prefix = {});

// The program itself, for a test that runs several at once.
QString BookToolPath();

// The highest number a run said it kept ("kept 3"), 0 for none.
int highestKept(const QString& output);

// Keeps one more proposal in the book of `folder` and kills the save at the first step
// that leaves its transaction half done in `file` (the book or its copy): its journal
// there, and the transaction's super-journal beside the book. False when no step does.
bool leaveSaveHalfDone(const QString& folder, const QString& file);

// The bytes of every file below `folder` (hidden ones too), by their path relative to it.
QMap<QString, QByteArray> filesBelow(const QString& folder);
// Makes the files below `folder` those of `files` (as filesBelow gave them) again: others
// go, and those that differ are written anew.
void putFilesBack(const QString& folder, const QMap<QString, QByteArray>& files);
