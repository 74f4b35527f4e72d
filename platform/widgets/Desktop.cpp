/*
 * Sends the program's boxes, questions and beeps to one replaceable desktop object, chosen anew on
 * each call.
 */
#include "Desktop.h"

#include "AppInfo.h"
#include "FocusKeeper.h"
#include "QtDesktop.h"

namespace {
Desktop* installed = nullptr;
}

Desktop& desktop() {
    static QtDesktop real;
    return installed ? *installed : real;
}

void installDesktop(Desktop* replacement) {
    // Only the pointer is kept, so the replacement must outlive its use here.
    installed = replacement;
    // Today is the desktop's: the system's date, or the one a test fixes.
    installClock(replacement);
}

void MsgBox(const QString& text, const QString& title) {
    // Declared first, so its destructor returns the focus after the box has closed.
    FocusKeeper keeper;
    desktop().messageBox(text, title.isEmpty() ? App::Title() : title);
}

bool AskYesNo(const QString& text, const QString& title, DefaultAnswer byDefault) {
    FocusKeeper keeper;
    return desktop().question(text, title.isEmpty() ? App::Title() : title, byDefault);
}

void Beep() {
    desktop().beep();
}
