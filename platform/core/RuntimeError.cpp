/*
 * Carries a numbered failure with its description and, where there is one, the path concerned.
 * Code that knows the number constructs it directly, while code that has a failed system call goes
 * through fromErrno, which picks the number. message() then puts the parts together as text for
 * display.
 */
#include "RuntimeError.h"

#include <cerrno>

RuntimeError::RuntimeError(int number, QString path)
    : RuntimeError(number, standardDescription(number), std::move(path)) {}

// The base class is initialised first, so the description is converted before it is moved from.
RuntimeError::RuntimeError(int number, QString description, QString path)
    : std::runtime_error(description.toStdString()), m_number(number),
      m_description(std::move(description)), m_path(std::move(path)) {}

QString RuntimeError::message() const {
    QString text = QStringLiteral("Run-time error '%1':\n\n%2").arg(m_number).arg(m_description);
    // Appended and not passed through arg(), so a percent sign in a path is left alone. A full
    // disk reads "Run-time error '61':", "Disk full" and the path, with an empty line between
    // them.
    if (!m_path.isEmpty())
        text += QStringLiteral("\n\n") + m_path;
    return text;
}

QString RuntimeError::standardDescription(int number) {
    switch (number) {
    case Overflow:
        return QStringLiteral("Overflow");
    case SubscriptOutOfRange:
        return QStringLiteral("Subscript out of range");
    case TypeMismatch:
        return QStringLiteral("Type mismatch");
    case BadFileNameOrNumber:
        return QStringLiteral("Bad file name or number");
    case FileNotFound:
        return QStringLiteral("File not found");
    case FileAlreadyOpen:
        return QStringLiteral("File already open");
    case DeviceIOError:
        return QStringLiteral("Device I/O error");
    case DiskFull:
        return QStringLiteral("Disk full");
    case InputPastEndOfFile:
        return QStringLiteral("Input past end of file");
    case TooManyFiles:
        return QStringLiteral("Too many files");
    case PermissionDenied:
        return QStringLiteral("Permission denied");
    case PathFileAccessError:
        return QStringLiteral("Path/File access error");
    case PrinterError:
        return QStringLiteral("Printer error");
    case CancelSelected:
        return QStringLiteral("Cancel was selected.");
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

// The errno must be saved by the caller before another call can change it. A value of 0, or one
// not listed such as EEXIST, gives the caller's fallback.
RuntimeError RuntimeError::fromErrno(int savedErrno, const QString& path, int fallback) {
    switch (savedErrno) {
    case ENOENT:
        return RuntimeError(FileNotFound, path);
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
        return RuntimeError(PermissionDenied, path);
    // A used-up quota and a file beyond the size limit are reported as a full disk too.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return RuntimeError(DiskFull, path);
    case EIO:
        return RuntimeError(DeviceIOError, path);
    case EISDIR:
    case ENOTDIR:
    case ENAMETOOLONG:
        return RuntimeError(PathFileAccessError, path);
    default:
        return RuntimeError(fallback, path);
    }
}
