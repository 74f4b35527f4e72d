/*
 * Runs pdftotext and pdffonts and turns their output into words with boxes and into font names.
 * Both readers go through runTool, so a tool that fails leaves them with an empty list.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>

QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is also false when the program cannot be started, so a missing tool ends
    // here like one that runs past 30 seconds.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QList<Word> wordsOf(const QString& pdfPath) {
    const QString html = runTool(QStringLiteral("pdftotext"), {"-bbox", pdfPath, "-"});
    static const QRegularExpression wordPattern(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> words;
    for (auto match = wordPattern.globalMatch(html); match.hasNext();) {
        const auto found = match.next();
        words.append({found.captured(5), found.captured(1).toDouble(), found.captured(2).toDouble(),
                      found.captured(3).toDouble(), found.captured(4).toDouble()});
    }
    return words;
}

QStringList embeddedFontsOf(const QString& pdfPath) {
    // A header line, a rule of dashes, then one font a line with its name first.
    const QStringList lines =
        runTool(QStringLiteral("pdffonts"), {pdfPath}).split(u'\n', Qt::SkipEmptyParts);
    QStringList names;
    // With fewer than three lines, as after a failed run, the loop adds nothing.
    for (qsizetype i = 2; i < lines.size(); ++i)
        names << lines[i].section(u' ', 0, 0, QString::SectionSkipEmpty);
    return names;
}
