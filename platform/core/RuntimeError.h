#pragma once

#include <QString>
#include <stdexcept>

// A failure of the file system or of a platform call, numbered as the classic
// run-time numbers them. Event dispatch catches it in one place (Dispatch.h).
class RuntimeError : public std::runtime_error {
public:
    enum Number {
        Overflow = 6,
        SubscriptOutOfRange = 9,
        TypeMismatch = 13,
        BadFileNameOrNumber = 52,
        FileNotFound = 53,
        FileAlreadyOpen = 55,
        DeviceIOError = 57,
        DiskFull = 61,
        InputPastEndOfFile = 62,
        TooManyFiles = 67,
        PermissionDenied = 70,
        PathFileAccessError = 75,
        PrinterError = 482,
        CancelSelected = 32755,
    };

    RuntimeError(int number, QString path = {});
    RuntimeError(int number, QString description, QString path);

    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& path() const { return m_path; }
    // "Run-time error 'N':" with the description and, where there is one, the path.
    QString message() const;

    static QString standardDescription(int number);
    // The failure that the last failed system call on `path` stands for (reads errno).
    static RuntimeError fromErrno(int savedErrno, const QString& path, int fallback);

private:
    int m_number;
    QString m_description;
    QString m_path;
};
