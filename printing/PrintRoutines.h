#pragma once

#include "Proposal.h"

#include <QString>
#include <cstdint>

class CommonDialog;

// How a print job ended.
enum class PrintOutcome { Printed, Cancelled, Failed };

// The print job: printer dialog, page set-up, the proposal's page drawn, the document
// ended. Returns on every path; a cancelled dialog is silent, any other failure is
// reported. The dialog keeps its settings for later use.
PrintOutcome PrintProposal(const Proposal& proposal, CommonDialog& dialog);
void ChoosePrinter(CommonDialog& dialog);
void SetupPrinterPage();
// The whole page of the proposal on the printer device, which was set up; the caller
// ends the document. The same page for the printer, a preview and a PDF file.
void DrawProposalPage(const Proposal& proposal);
// The proposal's page as a PDF file, without a dialog: titled "Proposal 7 - Pat Doe", with
// the business name as its author. A failure is thrown, and leaves no file behind.
void WriteProposalPdf(const Proposal& proposal, const QString& path);

// Text primitives
void SetPrinterFont(int16_t size, bool bold, bool underline);
void MoveToInches(float x, float y);
void PrintWrapped(int16_t leftX, int16_t topY, int16_t width, const QString& text);

// The width that PrintWrapped takes for lines that start at leftX and end by rightX.
constexpr int16_t WrapWidth(int leftX, int rightX) {
    return int16_t(rightX - leftX + 20);
}

// Paragraphs across frames 3 and 5 start 0.1 inch inside the frames' left edge (X 1080)
// and end as far inside their right edge (X 10800).
constexpr int16_t FullLineLeft = 1224;
constexpr int16_t FullLineWidth = WrapWidth(FullLineLeft, 10800 - 144);

// The page
void PrintPageHeader(const Proposal& proposal);
void DrawPageBoxes();
void PrintTitleAndDate(const QDate& date);
void PrintCustomerBlock(const CustomerBlock& customer);
void PrintProposalBody(const Proposal& proposal);
void PrintAcceptanceBlock();
// The body's paragraphs: its lines, as a line break of CR LF, CR or LF ends them.
QStringList BodyParagraphs(const QString& body);

// Colours of the page.
namespace PageColours {
constexpr quint32 DarkYellow = 0x008080;
constexpr quint32 DarkBlue = 0x800000;
constexpr quint32 PureBlue = 0xFF0000;
constexpr quint32 Black = 0;
} // namespace PageColours
