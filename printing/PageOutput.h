#pragma once

#include "Proposal.h"

#include <QString>
#include <optional>

// The proposal's page on other devices than the printer chosen in the printer dialog:
// a preview window and a PDF file. The same page as printed; without a copy label it
// carries the first print's.

// Writes the page to a PDF file titled like the proposal ("Proposal 7 - Pat Doe") with the
// business name as its author where that can be added. The file is replaced whole or not at
// all, and only by a complete PDF; a failure is thrown as a RuntimeError naming the file, or
// the temporary folder where the page was made.
void WriteProposalPdf(const Proposal& proposal, const QString& path,
                      const std::optional<QString>& copyLabel = std::nullopt);

// "Proposal 7 - Pat Doe.pdf": the name of the proposal's PDF file; of a copy printed with a
// label, "Proposal 7 - Pat Doe - Duplicate.pdf", so that it never takes the original's place.
QString ProposalPdfName(const Proposal& proposal, const std::optional<QString>& copyLabel = {});

// The file that Save as PDF proposes: "Proposal 7 - Pat Doe.pdf" in the documents folder.
QString ProposedPdfPath(const Proposal& proposal);

// Save as PDF: asks where, writes the file and says where it went, or what failed.
// False when the user cancelled or the file could not be written.
bool SaveProposalAsPdf(const Proposal& proposal,
                       const std::optional<QString>& copyLabel = std::nullopt);

// The preview window on the page.
void PreviewProposal(const Proposal& proposal,
                     const std::optional<QString>& copyLabel = std::nullopt);
