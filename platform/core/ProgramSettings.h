#pragma once

#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

// The program's own settings (a window's size, its columns) in the INI file Larkspan.ini in
// the data folder, read and written by QSettings. QSettings works on a private copy: the
// file in the data folder is only ever replaced whole through FileReplacement, which never
// writes through a link there (QSettings would).
class ProgramSettings {
public:
    // Reads Larkspan.ini; none, or one that cannot be read, gives no settings.
    ProgramSettings();
    ~ProgramSettings();
    ProgramSettings(const ProgramSettings&) = delete;
    ProgramSettings& operator=(const ProgramSettings&) = delete;

    // "ProposalsWindow/size"
    QVariant value(const QString& key, const QVariant& otherwise = {}) const;
    void setValue(const QString& key, const QVariant& value);

    // Replaces Larkspan.ini with the settings; a failure is thrown as a RuntimeError that
    // names the file, which stays as it was.
    void save();

    // Larkspan.ini in the data folder.
    static QString path();

private:
    QTemporaryDir m_scratch;
    std::unique_ptr<QSettings> m_settings;
};
