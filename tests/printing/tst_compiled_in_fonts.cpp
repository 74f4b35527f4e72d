#include "PdfText.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// Every face of the forms and of the printed page comes from the files compiled into the
// program, whatever fonts the machine has: the page then breaks its lines and places its
// words the same everywhere. Fontconfig reads its configuration once per process, so each
// configuration gets a process of its own (proposal_pdf_writer).
namespace {

const QStringList LiberationFolders{QStringLiteral("/usr/share/fonts/truetype/liberation"),
                                    QStringLiteral("/usr/share/fonts/truetype/liberation2")};

// A fontconfig configuration that knows the fonts in `folders` (none: no font at all) and,
// with `systemRules`, the system's aliases, among them Arial to Liberation Sans.
QString writeFontConfiguration(const QTemporaryDir& scratch, const QStringList& folders,
                               bool systemRules) {
    QString text = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n");
    for (const QString& folder : folders)
        text += QStringLiteral("  <dir>%1</dir>\n").arg(folder);
    if (systemRules)
        text += QStringLiteral("  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n");
    text += QStringLiteral("  <cachedir>%1</cachedir>\n</fontconfig>\n")
                .arg(scratch.filePath(QStringLiteral("cache")));
    const QString path = scratch.filePath(QStringLiteral("fonts.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

struct Output {
    QStringList faces; // "family<TAB>style" of each face asked for
    QString errors;
    bool ok = false;
};

// The faces as the forms and the page are designed, with the face each must come from.
const QList<std::pair<QString, QString>> DesignedFaces{
    {"MS Sans Serif|8.25", "Larkspan Sans\tRegular"},
    {"MS Sans Serif|8.25|bold", "Larkspan Sans\tBold"},
    {"MS sans Serif|12|bold", "Larkspan Sans\tBold"}, // the page's spelling
    {"Arial|9.75|bold", "Larkspan Sans\tBold"},
    {"Arial|8.25|bold|italic", "Larkspan Sans\tBold Italic"},
    {"Rockwell|21.75|bold", "Larkspan Serif\tBold"},
};

// An empty fontConfiguration leaves the machine's own.
Output writeProposal(const QString& pdfPath, const QString& fontConfiguration) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (fontConfiguration.isEmpty())
        environment.remove(QStringLiteral("FONTCONFIG_FILE"));
    else
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), fontConfiguration);
    QStringList arguments{pdfPath};
    for (const auto& face : DesignedFaces)
        arguments << face.first;
    QProcess writer;
    writer.setProcessEnvironment(environment);
    writer.start(QStringLiteral(PROPOSAL_PDF_WRITER), arguments);
    Output output;
    output.ok = writer.waitForFinished(60000) && writer.exitStatus() == QProcess::NormalExit &&
                writer.exitCode() == 0;
    output.faces =
        QString::fromUtf8(writer.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    output.errors = QString::fromUtf8(writer.readAllStandardError());
    return output;
}

} // namespace

class CompiledInFontsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sameFacesAndPlacesWhateverIsInstalled_data();
    void sameFacesAndPlacesWhateverIsInstalled();

private:
    QTemporaryDir m_scratch;
    QList<Word> m_wordsWithoutFonts;
};

void CompiledInFontsTest::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty())
        QSKIP("poppler-utils (pdftotext, pdffonts) is not installed");
    // The page on a machine without a single font of its own.
    QTemporaryDir bare;
    const QString pdf = m_scratch.filePath(QStringLiteral("without-fonts.pdf"));
    const Output output = writeProposal(pdf, writeFontConfiguration(bare, {}, false));
    QVERIFY2(output.ok, qPrintable(output.errors));
    m_wordsWithoutFonts = wordsOf(pdf);
    QVERIFY(m_wordsWithoutFonts.size() > 100);
}

void CompiledInFontsTest::sameFacesAndPlacesWhateverIsInstalled_data() {
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<bool>("machineConfiguration");

    QTest::newRow("no font at all") << QStringList() << false;
    // fonts-liberation (1.07) and fonts-liberation2 (2.1), with the system's aliases.
    QTest::newRow("Liberation 1 and 2 installed") << LiberationFolders << false;
    QTest::newRow("this machine's fonts") << QStringList() << true;
}

void CompiledInFontsTest::sameFacesAndPlacesWhateverIsInstalled() {
    QFETCH(QStringList, folders);
    QFETCH(bool, machineConfiguration);
    for (const QString& folder : folders)
        if (!QDir(folder).exists())
            QSKIP(qPrintable(
                folder +
                QStringLiteral(" is missing: install fonts-liberation and fonts-liberation2")));

    QTemporaryDir scratch;
    const QString pdf = scratch.filePath(QStringLiteral("proposal.pdf"));
    const Output output = writeProposal(
        pdf, machineConfiguration ? QString()
                                  : writeFontConfiguration(scratch, folders, !folders.isEmpty()));
    QVERIFY2(output.ok, qPrintable(output.errors));

    QStringList expectedFaces;
    for (const auto& face : DesignedFaces)
        expectedFaces << face.second;
    QCOMPARE(output.faces, expectedFaces);
    // The page is set in the sans face alone, regular and bold.
    QStringList embedded = embeddedFontsOf(pdf);
    embedded.sort();
    QCOMPARE(embedded, (QStringList{"LarkspanSans", "LarkspanSans-Bold"}));
    // Word for word at the same places as on a machine without fonts.
    const QList<Word> words = wordsOf(pdf);
    QCOMPARE(words.size(), m_wordsWithoutFonts.size());
    for (qsizetype i = 0; i < words.size(); ++i) {
        const Word& word = words[i];
        const Word& expected = m_wordsWithoutFonts[i];
        QVERIFY2(word == expected,
                 qPrintable(
                     QStringLiteral(
                         "\"%1\" at (%2, %3)-(%4, %5); without fonts \"%6\" at (%7, %8)-(%9, %10)")
                         .arg(word.text)
                         .arg(word.xMin)
                         .arg(word.yMin)
                         .arg(word.xMax)
                         .arg(word.yMax)
                         .arg(expected.text)
                         .arg(expected.xMin)
                         .arg(expected.yMin)
                         .arg(expected.xMax)
                         .arg(expected.yMax)));
    }
}

LARKSPAN_TEST_MAIN(CompiledInFontsTest)
#include "tst_compiled_in_fonts.moc"
