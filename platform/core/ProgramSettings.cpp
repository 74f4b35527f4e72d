/*
 * Loads the settings file into a temporary folder, lets QSettings work on that copy and puts it
 * back on save. Changes made by setValue reach the data folder only through save; without it they
 * are lost with the temporary folder.
 */
#include "ProgramSettings.h"

#include "AppInfo.h"
#include "FileReplacement.h"
#include "RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Settings are a few lines; anything larger is not the program's file.
constexpr qint64 LargestSettingsFile = 64 * 1024;
} // namespace

QString ProgramSettings::path() {
    return App::AppPath(QStringLiteral("\\Larkspan.ini"));
}

ProgramSettings::ProgramSettings() {
    const QString copy = m_scratch.filePath(QStringLiteral("Larkspan.ini"));
    QFile file(path());
    // A link, a folder or a file that is too large is passed over, and the settings start empty.
    if (m_scratch.isValid() && QFileInfo(path()).isFile() && !IsSymbolicLink(path()) &&
        file.size() <= LargestSettingsFile && file.open(QIODevice::ReadOnly)) {
        QFile written(copy);
        if (written.open(QIODevice::WriteOnly))
            written.write(file.readAll());
    }
    // Made after the copy is written, so that QSettings finds the content when it reads the file.
    m_settings = std::make_unique<QSettings>(copy, QSettings::IniFormat);
}

// Members go in reverse order: QSettings writes its last changes while its folder still exists.
ProgramSettings::~ProgramSettings() = default;

QVariant ProgramSettings::value(const QString& key, const QVariant& otherwise) const {
    return m_settings->value(key, otherwise);
}

void ProgramSettings::setValue(const QString& key, const QVariant& value) {
    m_settings->setValue(key, value);
}

void ProgramSettings::save() {
    if (!m_scratch.isValid())
        throw RuntimeError(RuntimeError::PathFileAccessError, QDir::tempPath());
    // QSettings holds changes in memory; without this the copy read below could lack them.
    m_settings->sync();
    QFile copy(m_settings->fileName());
    if (m_settings->status() != QSettings::NoError || !copy.open(QIODevice::ReadOnly))
        throw RuntimeError(RuntimeError::PathFileAccessError, m_settings->fileName());
    FileReplacement target(path());
    target.write(copy.readAll());
    target.commit();
}
