#pragma once

#include <QString>

// The faces compiled into the program carry family names of its own, so that an installed
// copy of the fonts they were made from (of another version, with other metrics) never
// stands in for them. designFont() (Twips.h) maps the designed faces onto them: MS Sans
// Serif and Arial onto the sans face, Rockwell onto the serif face. They are registered
// the first time a designed font is asked for.
QString sansFamily();
QString serifFamily();
