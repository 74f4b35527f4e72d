// Run by tst_compiled_in_fonts under a fontconfig configuration of the test's choice.
//
//   proposal_pdf_writer PDF_PATH [FACE...]
//
// Prints a sample proposal to PDF_PATH and writes, for each FACE ("Arial|8.25|bold|italic",
// the flags optional), one line with the family and the style of the font file that Qt
// draws that designed face from, separated by a tab.

#include "CommonDialog.h"
#include "PrintRoutines.h"
#include "ProposalSample.h"
#include "TestSupport.h"
#include "Twips.h"

#include <QApplication>
#include <QRawFont>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    prepareTestApplication();
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return 2;

    ProgramFixture fixture;
    fixture.desktop.printerAnswer = RecordingDesktop::PrinterAnswer::PrintToPdf;
    fixture.desktop.pdfPath = arguments[0];
    ProposalSample sample = sampleFor(Plan::Multiple);
    // Paragraphs long enough that the measured widths decide where their lines break.
    sample.body =
        "We hereby propose to furnish the materials and perform the labor necessary for the "
        "completion of a new roof on the detached garage: tear-off of the existing shingles, "
        "replacement of damaged decking, ice and water shield along the eaves and valleys, "
        "synthetic underlayment, drip edge, architectural shingles, ridge vent, new pipe boots "
        "and flashing, and removal of all debris.\r\n"
        "\r\n"
        "All material is guaranteed to be as specified, and the work to be performed in "
        "accordance with the drawings and specifications submitted for above work.\r\n";
    CommonDialog dialog;
    PrintProposal(proposalOf(sample), dialog);
    for (const RecordingDesktop::Message& message : fixture.desktop.messages)
        std::fprintf(stderr, "%s: %s\n", qPrintable(message.title), qPrintable(message.text));
    if (!fixture.desktop.messages.isEmpty())
        return 1;

    for (const QString& face : arguments.mid(1)) {
        const QStringList parts = face.split(u'|');
        const QFont font = designFont(parts.value(0), parts.value(1).toDouble(),
                                      parts.contains(QStringLiteral("bold")),
                                      parts.contains(QStringLiteral("italic")));
        const QRawFont drawnFrom = QRawFont::fromFont(font);
        std::printf("%s\t%s\n", qPrintable(drawnFrom.familyName()),
                    qPrintable(drawnFrom.styleName()));
    }
    return 0;
}
