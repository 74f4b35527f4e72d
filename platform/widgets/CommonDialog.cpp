/*
 * Passes the control's properties on to the desktop's help viewer and printer dialog, and turns a
 * cancelled dialog into an error where the program asked for one.
 */
#include "CommonDialog.h"

#include "Desktop.h"
#include "FocusKeeper.h"
#include "PrinterDevice.h"
#include "RuntimeError.h"

#include <QPrinter>

void CommonDialog::ShowHelp() {
    desktop().showHelp(HelpFile, HelpCommand, HelpContext);
}

void CommonDialog::ShowPrinter() {
    QPrinter& printer = Printer().dialogPrinter();
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile |
                                                       QAbstractPrintDialog::PrintShowPageSize |
                                                       QAbstractPrintDialog::PrintCollateCopies;
    if (!(Flags & PD_NOPAGENUMS))
        options |= QAbstractPrintDialog::PrintPageRange;
    // The flag only switches collation on; without it the printer keeps its present setting.
    if (Flags & PD_COLLATE)
        printer.setCollateCopies(true);
    bool accepted = false;
    {
        FocusKeeper keeper;
        accepted = desktop().choosePrinter(printer, options);
    }
    // With CancelError off, Cancel returns just as acceptance does.
    if (!accepted && CancelError)
        throw RuntimeError(RuntimeError::CancelSelected);
}
