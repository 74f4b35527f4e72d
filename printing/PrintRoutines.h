#pragma once

#include <QString>
#include <cstdint>

// The print job: printer dialog, page set-up, the page drawn, the document ended.
// Returns on every path; a cancelled dialog is silent, any other failure is reported.
void PrintProposal();
void ChoosePrinter();
void SetupPrinterPage();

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
void PrintPageHeader();
void DrawPageBoxes();
void PrintTitleAndDate();
void PrintCustomerBlock();
void PrintProposalBody();
void PrintAcceptanceBlock();

// Colours of the page.
namespace PageColours {
constexpr quint32 DarkYellow = 0x008080;
constexpr quint32 DarkBlue = 0x800000;
constexpr quint32 PureBlue = 0xFF0000;
constexpr quint32 Black = 0;
} // namespace PageColours
