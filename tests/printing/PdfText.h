#pragma once

// What poppler-utils read from a PDF file: its words with their boxes, and the fonts it embeds.

#include <QList>
#include <QString>
#include <QStringList>

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax; // points from the top-left corner
    bool operator==(const Word&) const = default;
};

// The standard output of a tool that ended well; empty otherwise.
QString runTool(const QString& program, const QStringList& arguments);
// pdftotext -bbox
QList<Word> wordsOf(const QString& pdfPath);
// The names in pdffonts' first column.
QStringList embeddedFontsOf(const QString& pdfPath);
