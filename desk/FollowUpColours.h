#pragma once

#include "Contrast.h"
#include "Proposal.h"

#include <QColor>
#include <QPalette>
#include <optional>

// Each follow-up status in a colour of its own in the Proposals window, chosen for the
// palette in use: dark text on a light table, light text on a dark one. Open and not
// printed keep the palette's own text colour.
std::optional<QColor> followUpColour(FollowUp followUp, const QPalette& palette);
