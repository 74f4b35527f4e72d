#pragma once

#include <QString>
#include <QStringList>

// SQLite's quick check of the book's files, made ahead while the program waits for the
// user, so that the first use of a large book does not wait for it: the check reads every
// page of both files, over a second on a hundred thousand proposals.
//
// The check runs on a thread of its own at the lowest priority (it gets the processor only
// when nothing else wants it), on a read-only connection of its own. A file found sound is
// remembered with what identifies its content: device, inode, size, and the times of its
// last change and modification (the change time moves at every write and cannot be set
// back). When the book is opened, examine() takes the check made ahead in place of its own
// only for a file that is still exactly that, without a journal beside it, and only once.
// Any other outcome (damage, a lock, a missing file, a write since) leaves the opening to
// check the file itself, as it always did.
//
// The check ahead never goes on beside the program's own use of the files: asking for the
// result of one of them waits for the check, at an ordinary priority, since it reads what
// the opening would read; the program's end stops it between one page and the next.
namespace SqliteBook {

// Checks these files ahead, in this order; a check going on is stopped first.
void checkAhead(const QStringList& paths);
// True when `path` was found sound ahead and is the same, unwritten file now. A check of it
// still going on is waited for first; the result is forgotten once asked for.
bool foundSoundAhead(const QString& path);
// True while the check ahead goes on.
bool isCheckingAhead();
// Stops the check going on and waits for its thread; at the program's end.
void stopCheckingAhead();

} // namespace SqliteBook
