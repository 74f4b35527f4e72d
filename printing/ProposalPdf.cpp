/*
 * Draws the proposal on the dialog's printer, switched to PDF output, then adds the author to the
 * finished file.
 */
#include "PrintRoutines.h"

#include "PdfDocumentInfo.h"
#include "PrinterDevice.h"
#include "RuntimeError.h"

#include <QFile>
#include <QPrinter>

void WriteProposalPdf(const Proposal& proposal, const QString& path) {
    PrinterDevice& printer = Printer();
    QPrinter& file = printer.dialogPrinter();
    file.setOutputFormat(QPrinter::PdfFormat);
    file.setOutputFileName(path);
    file.setDocName(proposal.title());
    try {
        SetupPrinterPage();
        DrawProposalPage(proposal);
        printer.EndDoc();
    } catch (const RuntimeError&) {
        printer.KillDoc();
        throw;
    }
    // The author goes in once EndDoc has ended the document; if that fails, the file is removed.
    try {
        setPdfAuthor(path, proposal.business.name);
    } catch (const RuntimeError&) {
        QFile::remove(path);
        throw;
    }
}
