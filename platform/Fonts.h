#pragma once

#include <QString>

// Registers the faces compiled into the program and maps the designed faces onto them:
// MS Sans Serif and Arial onto Liberation Sans, Rockwell onto Liberation Serif.
void installDesignFonts();
QString sansFamily();
QString serifFamily();
