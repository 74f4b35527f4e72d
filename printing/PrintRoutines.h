#pragma once

#include "Proposal.h"
#include "ProposalRules.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class CommonDialog;
class QPrinter;

// How a print job ended.
enum class PrintOutcome { Printed, Cancelled, Failed };

// The labels a copy of the page can carry at its foot, in order: the first print is
// the "Original"; a reprint carries the one the user chooses.
QStringList CopyLabels();

// The print job: printer dialog, page set-up, the proposal's page drawn, the document
// ended. Returns on every path; a cancelled dialog is silent, any other failure is
// reported. The dialog keeps its settings for later use. Without a copy label the page
// carries the label of the printer's page number.
PrintOutcome PrintProposal(const Proposal& proposal, CommonDialog& dialog,
                           const std::optional<QString>& copyLabel = std::nullopt);
// The one painter of the proposal's page: set up on `printer`, drawn and handed to it, for
// the printer chosen in the dialog, a preview and a PDF file alike. What a failure drew is
// dropped and the failure thrown. Without a copy label the page carries the label of the
// printer's page number.
void PrintProposalOn(QPrinter& printer, const Proposal& proposal,
                     const std::optional<QString>& copyLabel = std::nullopt);
// Before the printer dialog: the document's name, and the file it offers, the proposal's
// (with the copy's label, for a copy printed again).
void NameTheDocument(const Proposal& proposal, const std::optional<QString>& copyLabel = {});
void ChoosePrinter(CommonDialog& dialog);
void SetupPrinterPage();
// The whole page of the proposal on the printer device, which was set up; the caller
// ends the document. The same page for the printer, a preview and a PDF file.
void DrawProposalPage(const Proposal& proposal,
                      const std::optional<QString>& copyLabel = std::nullopt);

// Text primitives
void SetPrinterFont(int16_t size, bool bold, bool underline);
void MoveToInches(float x, float y);
void PrintWrapped(int16_t leftX, int16_t topY, int16_t width, const QString& text);
// The lines PrintWrapped would print for one paragraph, in the printer's current font.
QStringList WrapToWidth(const QString& paragraph, int16_t width);
// The line ended by an ellipsis (its trailing spaces dropped), and cut short after whole
// characters as far as it must be to fit the width.
QString CutShortToWidth(const QString& line, int16_t width);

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
// The title and "Date: " with the date as the page writes it, and under it the proposal's
// number in the book ("No. 7", or "No. W-7" for a provisional one) once it has one.
void PrintTitleAndDate(const QString& date, const QString& number = {});
void PrintCustomerBlock(const CustomerBlock& customer);
void PrintProposalBody(const Proposal& proposal);
void PrintAcceptanceBlock(const std::optional<QString>& copyLabel = std::nullopt);
// The body's paragraphs, or any text's lines: a line break of CR LF, CR or LF ends each.
QStringList BodyParagraphs(const QString& body);

// How far the body runs past its room on the page, measured by laying the page out on the
// printer device as it prints it (the device must not be in the middle of a page).
struct BodyOverrun {
    int lines = 0; // lines of text whose foot lies below the top of the price and terms
    enum class Into { Nothing, PriceAndTerms, AcceptanceBlock, OffTheSheet } into = Into::Nothing;
    // So long that the page cannot be made at all: its last lines lie past where the printer
    // can place anything.
    bool beyondReach = false;
};
BodyOverrun MeasureBodyOverrun(const Proposal& proposal);
// Why the proposal's page cannot be made, in the user's words; empty when it can. A body that
// runs past the printer's reach is the one such cause.
QString PageCannotBeMade(const Proposal& proposal);
// The body measured for the book's rules: why its page cannot be made, or why its last lines
// print over what follows (the proposal form's two questions); both empty when it fits.
ProposalRules::PageFit MeasurePageFit(const Proposal& proposal);
// Tells the user why the page cannot be made and what to do about it, where it cannot; false
// when it can.
bool PageCannotBeMadeIsTold(const Proposal& proposal);

// Colours of the page.
namespace PageColours {
constexpr quint32 DarkYellow = 0x008080;
constexpr quint32 DarkBlue = 0x800000;
constexpr quint32 PureBlue = 0xFF0000;
constexpr quint32 Black = 0;
} // namespace PageColours
