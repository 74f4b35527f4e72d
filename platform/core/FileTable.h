#pragma once

#include <QString>
#include <QStringList>

// The table of open files, numbered 1 to 255, with sequential text access.
namespace FileTable {

constexpr int MaxFileNumber = 255;

// The lowest file number not in use.
int FreeFile();
bool IsOpen(int fileNumber);

// Input reads the whole file (up to a generous limit) and decodes it once.
void OpenForInput(int fileNumber, const QString& path);
// Output builds the new content beside the file and replaces it when closed, so a
// failure at any point leaves the previous file whole.
void OpenForOutput(int fileNumber, const QString& path);

// Fields written quoted and separated by commas, the line ended by CR LF.
void WriteFields(int fileNumber, const QStringList& fields);
// A text line ended by CR LF.
void PrintLine(int fileNumber, const QString& text);

// One field: quoted (up to its closing quote) or bare (up to a comma or line end).
QString InputField(int fileNumber);
// One line without its CR, CR LF or LF.
QString LineInput(int fileNumber);
bool Eof(int fileNumber);

void Close(int fileNumber);
void CloseAll();

} // namespace FileTable
