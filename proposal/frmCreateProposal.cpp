/*
 * Runs the proposal form, one window with two stages: the terms (text, amount, days) and then the
 * payments (plan, dates, amounts). Which of the two frames is hidden tells the stage, and the
 * Continue and File menu handlers branch on it. The customer comes from frmShell at each
 * activation, and the controls hold all the rest until BuildProposal turns them into a Proposal.
 * Printing and mailing first keep that proposal in the book, which gives it its number, then write
 * the outcome there and unload the form.
 */
#include "frmCreateProposal.h"

#include "AmountBox.h"
#include "AppFiles.h"
#include "BookInUse.h"
#include "BusinessFields.h"
#include "ControlEvents.h"
#include "Controls.h"
#include "DateText.h"
#include "Desktop.h"
#include "Dispatch.h"
#include "FileTable.h"
#include "FocusKeeper.h"
#include "FormWindow.h"
#include "ImageBox.h"
#include "MonthCalendar.h"
#include "MultiLineTextBox.h"
#include "Navigation.h"
#include "OptionButton.h"
#include "PageOutput.h"
#include "PaymentAmounts.h"
#include "PrintRoutines.h"
#include "ProposalBook.h"
#include "ProposalMail.h"
#include "ProposalRules.h"
#include "RuntimeError.h"
#include "SavedTextsDialog.h"
#include "Shape.h"
#include "TextBox.h"
#include "frmShell.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <algorithm>

// A global object is constructed before the application object exists, so the constructor only
// sets the help number; the widgets, which need a QApplication, wait for build.
FrmCreateProposal frmCreateProposal;

namespace {
QFont boldFont() {
    return designFont(QStringLiteral("MS Sans Serif"), 8.25, true);
}

Label* boldLabel(QWidget* parent, const QString& name, const QString& caption, bool autoSize,
                 int left, int top, int width, int height) {
    auto* label = new Label(parent, caption, autoSize);
    label->setFont(boldFont());
    return place(label, name, left, top, width, height);
}
} // namespace

FrmCreateProposal::FrmCreateProposal() : LarkspanForm(QStringLiteral("frmCreateProposal")) {
    HelpContextID = 400;
}

// Positions and sizes given to place are in twips: the customer lines are 2175 wide there, and the
// same figure goes through twipsToPixels for their captions.
void FrmCreateProposal::build(FormWindow& window) {
    window.setWindowTitle(QStringLiteral("Proposal Creation Form"));
    window.setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    mnuHelp = window.menuBar()->addAction(QStringLiteral("Help"));
    QObject::connect(mnuHelp, &QAction::triggered,
                     Dispatch::handler(this, &FrmCreateProposal::mnuHelp_Click));
    // Beside Help: the proposal as it stands, before it goes to the printer, on the payment stage.
    QMenu* mnuFile = window.menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    // On the terms stage: texts kept in the book for reuse.
    mnuInsertText = mnuFile->addAction(QStringLiteral("&Insert Saved Text..."));
    QObject::connect(mnuInsertText, &QAction::triggered,
                     Dispatch::handler(this, &FrmCreateProposal::mnuInsertText_Click));
    mnuSaveText = mnuFile->addAction(QStringLiteral("Save &Text As..."));
    QObject::connect(mnuSaveText, &QAction::triggered,
                     Dispatch::handler(this, &FrmCreateProposal::mnuSaveText_Click));
    mnuFile->addSeparator();
    mnuPreview = mnuFile->addAction(QStringLiteral("Pre&view"));
    QObject::connect(mnuPreview, &QAction::triggered,
                     Dispatch::handler(this, &FrmCreateProposal::mnuPreview_Click));
    mnuSavePdf = mnuFile->addAction(QStringLiteral("Save as &PDF..."));
    QObject::connect(mnuSavePdf, &QAction::triggered,
                     Dispatch::handler(this, &FrmCreateProposal::mnuSavePdf_Click));
    mnuSendEmail = mnuFile->addAction(QStringLiteral("Send by &E-mail..."));
    QObject::connect(mnuSendEmail, &QAction::triggered,
                     Dispatch::handler(this, &FrmCreateProposal::mnuSendEmail_Click));
    // The entries are enabled anew each time the menu opens, because the stage may have changed
    // since the last time.
    QObject::connect(mnuFile, &QMenu::aboutToShow, [this] { mnuFile_Show(); });

    QWidget* form = window.client();
    // Both stages fill the same rectangle and start hidden. Form_Activate and continueFromTerms
    // show one and hide the other, so the two are not seen together.
    buildTermsStage(form);
    buildPaymentStage(form);

    cmdMenu = place(new QPushButton(QStringLiteral("&Menu"), form), QStringLiteral("cmdMenu"), 540,
                    5220, 1335, 315);
    cmdMenu->setToolTip(QStringLiteral("Returns to the main menu"));
    QObject::connect(cmdMenu, &QPushButton::clicked,
                     Dispatch::handler(this, &FrmCreateProposal::cmdMenu_Click));

    cmdContinue = place(new QPushButton(QStringLiteral("Continue"), form),
                        QStringLiteral("cmdContinue"), 4020, 5220, 1335, 315);
    // Continue stays off until a key is released in the text or the amount, a readable amount is
    // left, a saved text is inserted or a reopened proposal is loaded. UnfinishedProposalCustomer
    // also reads this state as a sign that something was entered.
    cmdContinue->setEnabled(false);
    cmdContinue->setToolTip(QStringLiteral("Moves to the next process in creating the proposal"));
    QObject::connect(cmdContinue, &QPushButton::clicked,
                     Dispatch::handler(this, &FrmCreateProposal::cmdContinue_Click));

    place(NewLogo(form), QStringLiteral("imgLogo(1)"), 2760, 5160, 465, 390);

    // Both calls need every control to exist: the first chains them, and the second looks some of
    // them up by object name.
    setTabOrder();
    nameForScreenReaders();
    // Not maximizable: the form's controls have fixed places, so a maximized window would
    // only add empty space around them.
    window.setDesignSize(6135, 5655, FormWindow::Border::Sizable);
}

void FrmCreateProposal::buildTermsStage(QWidget* form) {
    fraStart = place(new QGroupBox(QStringLiteral("Propsal Creation"), form),
                     QStringLiteral("fraStart"), 60, 60, 5895, 5055);
    fraStart->setFont(boldFont());
    fraStart->hide();

    boldLabel(fraStart, QStringLiteral("Label1(2)"), QStringLiteral("Submit to:"), true, 960, 300,
              870, 195);
    place(new Shape(fraStart), QStringLiteral("Shape1(0)"), 240, 600, 2415, 1215);
    static const char* const designCaptions[4] = {"Name", "Address", "CSZ", "Telephone"};
    for (int i = 0; i < 4; ++i) {
        lblCustomerInfo[i] = new Label(fraStart, QString::fromLatin1(designCaptions[i]), false);
        lblCustomerInfo[i]->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
        place(lblCustomerInfo[i], QStringLiteral("lblCustomerInfo(%1)").arg(i), 300, 720 + 260 * i,
              2175, 195);
        // A long name or address is shown cut short with an ellipsis inside the box, never
        // cut off at its edge without a sign.
        lblCustomerInfo[i]->setMaximumCaptionWidth(twipsToPixels(2175));
    }
    lblCustomerInfo[3]->setToolTip(QStringLiteral("Click to Call customer"));

    txtBody =
        place(new MultiLineTextBox(fraStart), QStringLiteral("txtBody"), 300, 2160, 4935, 1155);
    txtBody->setFont(boldFont());
    txtBody->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtBody->setText(InitialBodyText());
    ControlEvents::onKeyUp(txtBody, [this] { txtBody_KeyUp(); });
    ControlEvents::onLostFocus(txtBody, [this] { txtBody_LostFocus(); });

    boldLabel(fraStart, QStringLiteral("Label2(6)"), QStringLiteral("Replace or Add to Body above"),
              false, 360, 3420, 2955, 195);
    boldLabel(fraStart, QStringLiteral("Label2(0)"), QStringLiteral("Enter Proposed Amount"), false,
              1500, 3840, 2115, 195);
    txtAmount = place(new TextBox(fraStart), QStringLiteral("txtAmount"), 3960, 3780, 1275, 285);
    txtAmount->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    txtAmount->setAlignment(Qt::AlignRight);
    txtAmount->setToolTip(QStringLiteral("Enter amount here"));
    txtAmount->setKeyPress([this](int& keyAscii) { txtAmount_KeyPress(keyAscii); });
    ControlEvents::onKeyUp(txtAmount, [this] { txtAmount_KeyUp(); });
    ControlEvents::onLostFocus(txtAmount, [this] { txtAmount_LostFocus(); });

    boldLabel(fraStart, QStringLiteral("Label2(1)"), QStringLiteral("Enter Effective for"), false,
              1500, 4320, 1635, 195);
    cboDays = place(new QComboBox(fraStart), QStringLiteral("cboDays"), 3960, 4200, 675, 315);
    cboDays->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    // Any number of days may be typed. NoInsert keeps typed text out of the list, and
    // BuildProposal takes the current text whether it was typed or picked.
    cboDays->setEditable(true);
    cboDays->setInsertPolicy(QComboBox::NoInsert);
    cboDays->setToolTip(QStringLiteral("The number of days the Customer has to accept"));
    ControlEvents::wheelOnlyWithFocus(cboDays);
    ControlEvents::altTypesNothing(cboDays);
    boldLabel(fraStart, QStringLiteral("Label2(2)"), QStringLiteral("Days"), false, 4800, 4320, 435,
              255);
}

void FrmCreateProposal::buildPaymentStage(QWidget* form) {
    const QFont regular = designFont(QStringLiteral("MS Sans Serif"), 8.25);
    fraPayments = place(new QGroupBox(QStringLiteral("Payment Schedule"), form),
                        QStringLiteral("fraPayments"), 60, 60, 5895, 5055);
    fraPayments->setFont(boldFont());
    fraPayments->hide();

    auto* fraOptions = place(new QGroupBox(QStringLiteral("Plan"), fraPayments),
                             QStringLiteral("fraOptions"), 120, 360, 2895, 1275);
    fraOptions->setFont(boldFont());
    // The helper captures by reference, which holds because it is called only within this method;
    // the button it returns belongs to fraOptions.
    const auto option = [&](const QString& name, const QString& caption, int top, int width,
                            int height, const QString& tip) {
        auto* button = place(new OptionButton(fraOptions, caption), name, 60, top, width, height);
        button->setFont(regular);
        button->setToolTip(tip);
        return button;
    };
    optDown = option(QStringLiteral("optDown"), QStringLiteral("Down Payment and Final Payment"),
                     240, 2775, 315, QStringLiteral("two payments are created"));
    optInFull = option(QStringLiteral("optInFull"), QStringLiteral("In Full upon Completion"), 600,
                       2415, 195, QStringLiteral("one payment is created"));
    optPayments =
        option(QStringLiteral("optPayments"), QStringLiteral("Multiple Payments Schedule"), 900,
               2775, 195, QStringLiteral("Invokes a payment schedule of 1 to 8 payments"));
    QObject::connect(optDown, &OptionButton::Click,
                     Dispatch::handler(this, &FrmCreateProposal::optDown_Click));
    QObject::connect(optInFull, &OptionButton::Click,
                     Dispatch::handler(this, &FrmCreateProposal::optInFull_Click));
    QObject::connect(optPayments, &OptionButton::Click,
                     Dispatch::handler(this, &FrmCreateProposal::optPayments_Click));

    boldLabel(fraPayments, QStringLiteral("Label2(3)"), QStringLiteral("Number of Payments"), false,
              240, 1740, 2115, 255);
    cboPayments =
        place(new QComboBox(fraPayments), QStringLiteral("cboPayments"), 2400, 1680, 615, 315);
    cboPayments->setFont(regular);
    cboPayments->setToolTip(QStringLiteral("Select the number of payments that will be scheduled"));
    ControlEvents::wheelOnlyWithFocus(cboPayments); // a stray wheel would wipe the schedule
    // activated comes only from the user's own choice. Form_Load can therefore set the first entry
    // without resetting the schedule, and selectPlanCount has to call the handler itself.
    QObject::connect(cboPayments, &QComboBox::activated,
                     Dispatch::handler(this, &FrmCreateProposal::cboPayments_Click));

    ckAllEqual = place(new QCheckBox(QStringLiteral("Equal Payment Amounts"), fraPayments),
                       QStringLiteral("ckAllEqual"), 240, 2040, 2775, 315);
    ckAllEqual->setLayoutDirection(Qt::RightToLeft);
    ckAllEqual->setToolTip(
        QStringLiteral("Automatically divides the Proposed amount by the number of payments"));
    // clicked, not toggled, so that only the user's click divides or empties the amounts.
    QObject::connect(ckAllEqual, &QCheckBox::clicked,
                     Dispatch::handler(this, &FrmCreateProposal::ckAllEqual_Click));

    Calendar1 =
        place(new MonthCalendar(fraPayments), QStringLiteral("Calendar1"), 180, 2460, 2835, 2235);
    Calendar1->setFont(regular);
    Calendar1->setToolTip(
        QStringLiteral("Click on each date that you expect a payment to be received"));
    QObject::connect(Calendar1, &MonthCalendar::DateClick,
                     Dispatch::handler(this, &FrmCreateProposal::Calendar1_DateClick));
    boldLabel(fraPayments, QStringLiteral("Label2(4)"),
              QStringLiteral("Click to apply a Payment Date"), true, 240, 4740, 2580, 195);

    fraPaymentSchedule = place(new QGroupBox(QStringLiteral("Dates - Amounts"), fraPayments),
                               QStringLiteral("fraPaymentSchedule"), 3120, 360, 2535, 4095);
    fraPaymentSchedule->setFont(boldFont());
    fraPaymentSchedule->setToolTip(QStringLiteral("Displays the Payment Schedule"));
    fraPaymentSchedule->hide();

    // Labels 8 and 9 are the column headings and share the array with the eight dates. Loops over
    // the dates must stop at index 7 or they would overwrite the headings.
    lblPaymentDate[8] = boldLabel(fraPaymentSchedule, QStringLiteral("lblPaymentDate(8)"),
                                  QStringLiteral("Date"), false, 360, 420, 495, 195);
    lblPaymentDate[9] = boldLabel(fraPaymentSchedule, QStringLiteral("lblPaymentDate(9)"),
                                  QStringLiteral("Amount"), true, 1500, 360, 645, 195);
    static const char* const ordinals[8] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"};
    static const char* const amountTips[8] = {
        "1st Payment Amount", "2ndPayment Amount",  "3rdPayment Amount",  "4th Payment Amount",
        "5th Payment Amount", "6th Payment Amount", "7th Payment Amount", "8th Payment Amount"};
    for (int i = 0; i < 8; ++i) {
        auto* date = new Label(fraPaymentSchedule, QStringLiteral("Date"), false);
        date->setFont(regular);
        date->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        date->setToolTip(
            QStringLiteral("Displays %1 Payment Date").arg(QString::fromLatin1(ordinals[i])));
        // The first date has a place and width of its own; the others follow in steps of 360, from
        // 1065 for label 1 to 3225 for label 7, level with the amount boxes' own step.
        lblPaymentDate[i] =
            i == 0 ? place(date, QStringLiteral("lblPaymentDate(0)"), 90, 705, 1035, 195)
                   : place(date, QStringLiteral("lblPaymentDate(%1)").arg(i), 60,
                           1065 + 360 * (i - 1), 1095, 195);

        txtPayment[i] =
            place(new TextBox(fraPaymentSchedule), QStringLiteral("txtPayment(%1)").arg(i), 1380,
                  660 + 360 * i, 975, 285);
        txtPayment[i]->setFont(regular);
        txtPayment[i]->setAlignment(Qt::AlignRight);
        txtPayment[i]->setToolTip(QString::fromLatin1(amountTips[i]));
        // Only the first box shows at the start; cboPayments_Click and continueFromTerms show as
        // many as the plan has.
        txtPayment[i]->setVisible(i == 0);
        // The index is captured by value, so each box's handlers keep their own number after the
        // loop has ended.
        txtPayment[i]->setKeyPress([this, i](int& keyAscii) { txtPayment_KeyPress(i, keyAscii); });
        ControlEvents::onLostFocus(txtPayment[i], [this, i] { txtPayment_LostFocus(i); });
    }
    cmdClearSchedule = place(new QPushButton(QStringLiteral("Clear"), fraPaymentSchedule),
                             QStringLiteral("cmdClearSchedule"), 840, 3660, 1335, 315);
    cmdClearSchedule->setFont(regular);
    QObject::connect(cmdClearSchedule, &QPushButton::clicked,
                     Dispatch::handler(this, &FrmCreateProposal::cmdClearSchedule_Click));
}

// QWidget::setTabOrder only links one control to the next, so the pairs are set from first to last
// along the whole list. Tab passes over controls that are hidden or disabled, which lets one chain
// serve both stages.
void FrmCreateProposal::setTabOrder() {
    QList<QWidget*> order{cmdMenu, Calendar1};
    for (TextBox* box : txtPayment)
        order << box;
    order << cmdClearSchedule << txtBody << txtAmount << cmdContinue << cboDays << optInFull
          << optPayments << optDown << cboPayments << ckAllEqual;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// The boxes sit in frames, whose titles a screen reader would give them otherwise. A
// combo box is announced by the label it is tied to (its name is its value on Linux).
void FrmCreateProposal::nameForScreenReaders() {
    fraStart->setAccessibleName(QStringLiteral("Proposal Creation"));
    // Found by the object name given when the stage was built, and used at once. Renaming such a
    // control there means changing the name here as well.
    fraStart->findChild<QWidget*>(QStringLiteral("Shape1(0)"))
        ->setAccessibleName(QStringLiteral("Customer"));
    static const char* const customerLines[4] = {
        "Customer name", "Customer address", "Customer city, state and zip", "Customer telephone"};
    for (int i = 0; i < 4; ++i)
        lblCustomerInfo[i]->setSpokenName(QString::fromLatin1(customerLines[i]));
    txtBody->setAccessibleName(QStringLiteral("Proposal text"));
    txtAmount->setAccessibleName(QStringLiteral("Proposed Amount"));
    fraStart->findChild<Label*>(QStringLiteral("Label2(0)"))->setBuddy(txtAmount);
    cboDays->setAccessibleName(QStringLiteral("Effective for days"));
    fraStart->findChild<Label*>(QStringLiteral("Label2(1)"))->setBuddy(cboDays);
    cboPayments->setAccessibleName(QStringLiteral("Number of Payments"));
    fraPayments->findChild<Label*>(QStringLiteral("Label2(3)"))->setBuddy(cboPayments);
    Calendar1->setSpokenName(QStringLiteral("Payment date calendar"));
    for (int i = 0; i < 8; ++i) {
        txtPayment[i]->setAccessibleName(QStringLiteral("Payment %1 amount").arg(i + 1));
        lblPaymentDate[i]->setSpokenName(QStringLiteral("Payment %1 date").arg(i + 1));
    }
}

void FrmCreateProposal::Form_Load() {
    // continueFromTerms looks for exactly this text, capitals included. After a change of wording,
    // a reopened proposal that carries the former clause would get the new one added below it.
    StandardClause =
        QStringLiteral(
            "All material is gauranteed to be as specified, and the work to be performed") +
        QStringLiteral(" in accordance with the drawings and specifications submitted") +
        QStringLiteral(" for above work and completed in substantial workmanlike manner");
    // NumberOfPayments turns these entries back into numbers, so they must stay plain digits. They
    // must not go beyond 8 either, the number of amount boxes and date labels.
    for (int count = 1; count <= 8; ++count)
        cboPayments->addItem(QString::number(count));
    cboPayments->setCurrentIndex(0);
    for (const char* days : {"10", "15", "20", "30", "45", "60"})
        cboDays->addItem(QString::fromLatin1(days));
    // UnfinishedProposalCustomer compares with the same "30" to tell an untouched form; the two
    // have to change together.
    cboDays->setCurrentIndex(cboDays->findText(QStringLiteral("30")));
}

// Each activation opens the terms stage, whichever stage was left. The proposal text and the days
// stay as they were unless a reopened proposal replaces them, while the amount is emptied and has
// to be entered again.
void FrmCreateProposal::Form_Activate() {
    frmShell.window(); // the customer's boxes, loading customer entry if need be
    fraStart->show();
    fraPayments->hide();
    m_customer = {frmShell.txtName->Text(), frmShell.txtStreet->text(), frmShell.txtCity->text(),
                  frmShell.txtST->text(),   frmShell.txtZip->text(),    frmShell.txtTel->text()};
    // The loop below reads four entries, one for each customer label, so lines() has to give at
    // least that many.
    const QStringList lines = m_customer.lines();
    for (int i = 0; i < 4; ++i)
        lblCustomerInfo[i]->setCaption(lines[i]);
    txtAmount->setText(QString());
    // A proposal reopened from the book brings its terms, to be printed as a new one.
    if (const std::optional<Proposal> reopened = frmShell.TakeReopenedProposal()) {
        txtBody->setText(reopened->body);
        // Shown in this run's locale: the box reads what it shows.
        txtAmount->setText(reopened->price ? reopened->price->format() : QString());
        cboDays->setCurrentText(reopened->validityDays);
        // The terms came without a key being pressed, so Continue is enabled here. A reopened
        // proposal without a price leaves the amount blank, and continueFromTerms stops there.
        cmdContinue->setEnabled(true);
    }
    Calendar1->setValue(Today());
    txtBody->setFocus(Qt::OtherFocusReason);
}

// Gives a name only for a form that is loaded, hidden and changed. The name may be an empty
// string, which still means an unfinished proposal; only nullopt means there is none.
std::optional<QString> FrmCreateProposal::UnfinishedProposalCustomer() const {
    // Unloaded after printing, the form holds nothing; loaded, it holds what Menu left,
    // unless it is still as it was designed.
    if (!IsLoaded() || IsVisible())
        return std::nullopt;
    // Typing an amount is covered by the Continue button, which txtAmount_KeyUp enables. Changing
    // the days enables nothing, so they are compared with their starting value.
    const bool touched = cmdContinue->isEnabled() || txtBody->Text() != InitialBodyText() ||
                         cboDays->currentText() != QStringLiteral("30");
    if (!touched)
        return std::nullopt;
    QString name = m_customer.name;
    // The name may run over several lines; "Ann\r\nLee" becomes "Ann Lee" once simplified has
    // reduced the two spaces to one.
    name.replace(u'\r', u' ').replace(u'\n', u' ');
    return name.simplified();
}

void FrmCreateProposal::mnuHelp_Click() {
    ShowHelpTopic(QString::number(HelpContextID));
}

// The text entries belong to the terms stage and the output entries to the payment stage. The
// handlers test the stage again, so they do not depend on the menu having been opened just before.
void FrmCreateProposal::mnuFile_Show() {
    const bool paymentStage = !fraPayments->isHidden();
    mnuInsertText->setEnabled(!paymentStage);
    mnuSaveText->setEnabled(!paymentStage);
    mnuPreview->setEnabled(paymentStage);
    mnuSavePdf->setEnabled(paymentStage);
    mnuSendEmail->setEnabled(paymentStage);
}

void FrmCreateProposal::mnuInsertText_Click() {
    if (!fraPayments->isHidden())
        return;
    SavedTextsDialog dialog(&window());
    bool chosen = false;
    {
        FocusKeeper keeper; // the focus comes back to the proposal text
        // Both conditions are needed before *dialog.chosen() below: an accepted dialog, and a text
        // in it.
        chosen = dialog.exec() == QDialog::Accepted && dialog.chosen();
    }
    txtBody->setFocus(Qt::OtherFocusReason);
    if (!chosen)
        return;
    const ProposalBook::SavedText text = *dialog.chosen();
    // Whole or not at all: a saved text is never cut short without a word.
    if (const int over = txtBody->overflowOf(text.body)) {
        MsgBox(QStringLiteral("The saved text \"%1\" does not fit: the proposal text would be %2 "
                              "characters too long. Nothing was inserted; make room in the "
                              "proposal text first.")
                   .arg(text.name)
                   .arg(over),
               QStringLiteral("Insert Saved Text"));
        return;
    }
    txtBody->insertWhole(text.body);
    // Inserting from code releases no key in the box, so the handler is called by hand to enable
    // Continue.
    txtBody_KeyUp();
}

void FrmCreateProposal::mnuSaveText_Click() {
    if (!fraPayments->isHidden())
        return;
    const QString title = QStringLiteral("Save Text As");
    // The part selected, or else the whole text.
    QString body = txtBody->textCursor().selectedText();
    // selectedText marks the breaks between paragraphs with U+2029. They become \r\n, the line
    // break used when the standard clause is added to the text.
    body.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    if (body.isEmpty())
        body = txtBody->Text();
    if (body.trimmed().isEmpty()) {
        MsgBox(QStringLiteral("There is no text to save: type the proposal text first, or "
                              "select the part of it to save."),
               title);
        return;
    }
    const std::optional<QString> typed =
        desktop().inputBox(QStringLiteral("A name for the saved text:"), title, QString());
    const QString name = typed ? typed->simplified() : QString();
    if (name.isEmpty())
        return;
    // A return inside the lambda, as after answering No, leaves only the lambda. The focus goes
    // back to the proposal text in that case too, and after a failure that has been shown.
    Dispatch::runShowingFailure([&] {
        ProposalBook& book = TheBook();
        const QList<ProposalBook::SavedText> texts = book.savedTexts();
        const bool taken = std::any_of(texts.begin(), texts.end(),
                                       [&](const auto& text) { return text.name == name; });
        if (taken &&
            !AskYesNo(
                QStringLiteral("A saved text named \"%1\" is there already. Replace it?").arg(name),
                title))
            return;
        const BookChange kept = book.saveText({name, body});
        // The text is already in the book by now; only the copy of the book is behind, so the
        // message reports that and nothing is undone.
        if (!kept.copyFollowed())
            MsgBox(kept.copyFailureMessage(
                       QStringLiteral("The text \"%1\" has been kept in the book").arg(name)),
                   title);
    });
    txtBody->setFocus(Qt::OtherFocusReason);
}

// Shows the proposal as it stands, without asking for a complete plan. Dates and amounts still
// blank go in as empty values, and the proposal is not kept in the book.
void FrmCreateProposal::mnuPreview_Click() {
    if (!fraPayments->isHidden())
        PreviewProposal(BuildProposal());
}

void FrmCreateProposal::mnuSavePdf_Click() {
    if (!fraPayments->isHidden())
        SaveProposalAsPdf(BuildProposal());
}

// Hides the form and does not unload it, so what was typed remains and UnfinishedProposalCustomer
// can find it.
void FrmCreateProposal::cmdMenu_Click() {
    Hide();
    Navigate().showMainMenu();
}

void FrmCreateProposal::cmdContinue_Click() {
    if (!fraPayments->isHidden())
        continueFromPayments();
    else
        continueFromTerms();
}

// ---- Terms stage ----

void FrmCreateProposal::txtBody_KeyUp() {
    cmdContinue->setEnabled(true);
}

void FrmCreateProposal::txtBody_LostFocus() {
    txtAmount->setFocus(Qt::OtherFocusReason);
}

void FrmCreateProposal::txtAmount_KeyPress(int& keyAscii) {
    FilterAmountKey(*txtAmount, keyAscii);
}

void FrmCreateProposal::txtAmount_KeyUp() {
    cmdContinue->setEnabled(true);
}

void FrmCreateProposal::txtAmount_LostFocus() {
    // A blank amount may be left without a word here; continueFromTerms is where it is refused.
    if (txtAmount->text().isEmpty())
        return;
    if (!AmountBoxIsReadable(*txtAmount))
        return;
    txtAmount->setText(formatCurrency(txtAmount->text()));
    // Enabled first, because a disabled button cannot take the focus.
    cmdContinue->setEnabled(true);
    cmdContinue->setFocus(Qt::OtherFocusReason);
}

// Checks the amount, completes the text, measures it and only then swaps the frames. Each early
// return leaves the user on the terms stage with the entries kept.
void FrmCreateProposal::continueFromTerms() {
    if (txtAmount->text().isEmpty()) {
        Beep();
        txtAmount->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Leaving the box has told the user what to type; nothing unreadable goes on.
    if (!shownAmount(txtAmount->text())) {
        txtAmount->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Added before the measuring below, so that the clause counts towards the length. It stays in
    // the box when the user goes back to shorten the text, and the search then keeps it from being
    // added twice.
    if (!txtBody->Text().contains(StandardClause, Qt::CaseSensitive))
        txtBody->setText(txtBody->Text() + QStringLiteral("\r\n\r\n") + StandardClause);
    if (!BodyFitsOrUserGoesOn())
        return;
    // The working file keeps a record of the text; the page is printed from what is typed.
    // A disk that cannot take it is told, and the proposal goes on all the same.
    Dispatch::runShowingFailure([this] { SaveProposalText(); });
    fraStart->hide();
    fraPayments->show();
    // The stage always opens on the down-payment plan's fresh state, also when that
    // plan is still selected from an earlier visit.
    if (optDown->Value())
        optDown_Click();
    else
        optDown->setValue(true);
    // All eight labels are blanked, whatever the plan, because ClearPaymentDates reaches only one
    // past the current count. This also removes the caption "Date" they were built with, which
    // paymentsAreComplete would take for a chosen date.
    for (int i = 0; i < 8; ++i) {
        txtPayment[i]->setVisible(i < 2);
        lblPaymentDate[i]->setCaption(QString());
    }
}

// The body is measured on the page as it prints, here where it can still be changed: a
// body that runs past its room prints over the price, the terms or the acceptance block.
bool FrmCreateProposal::BodyFitsOrUserGoesOn() {
    // Measured through BuildProposal, the same way the printed proposal is made, so both have the
    // same text. Zero lines over means that it fits, and no question is asked.
    const BodyOverrun overrun = MeasureBodyOverrun(BuildProposal());
    if (overrun.lines == 0)
        return true;
    // Past the printer's reach there is no page at all to go on to.
    if (overrun.beyondReach) {
        MsgBox(QStringLiteral("The proposal text is %1 lines too long for the page. It cannot be "
                              "printed.\n\nShorten it to go on.")
                   .arg(overrun.lines),
               QStringLiteral("Proposal Too Long"));
        txtBody->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const QString over = overrun.into == BodyOverrun::Into::OffTheSheet
                             ? QStringLiteral("run off the sheet")
                         : overrun.into == BodyOverrun::Into::AcceptanceBlock
                             ? QStringLiteral("print over the acceptance block")
                             : QStringLiteral("print over the price and the terms");
    const QString lines = overrun.lines == 1 ? QStringLiteral("1 line")
                                             : QStringLiteral("%1 lines").arg(overrun.lines);
    // The question is whether to go back, so Yes gives false and keeps the terms stage open, while
    // No gives true and lets the long text through.
    if (AskYesNo(QStringLiteral(
                     "The proposal text is %1 too long for the page: its last lines would %2.\n\n"
                     "Go back and shorten it?\n(No goes on with the text as it is.)")
                     .arg(lines, over),
                 QStringLiteral("Proposal Too Long"))) {
        txtBody->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void FrmCreateProposal::SaveProposalText() {
    // The working file is replaced whole; the new body is written beside the old one.
    OpenAppFileForOutput(QStringLiteral("\\ProposalTemp.txt"));
    FileTable::PrintLine(FileNum, txtBody->Text());
    FileTable::CloseAll();
}

// Dates are checked before amounts, and the first one missing ends the check with a single
// message. Only when all dates are there does planIsComplete look at the amounts, so the user gets
// one thing to mend at a time.
bool FrmCreateProposal::paymentsAreComplete() {
    const int count = NumberOfPayments();
    for (int i = 0; i < count; ++i) {
        if (lblPaymentDate[i]->Caption().isEmpty()) {
            MsgBox(QStringLiteral("Complete Selecting Payment Dates"),
                   QStringLiteral("Payment Dates Error"));
            return false;
        }
    }
    return planIsComplete();
}

// Nothing is kept or printed until both checks pass. After that the form closes whatever the
// printer dialog came to, since a cancelled or failed print is a status in the book and not a
// reason to stay.
void FrmCreateProposal::continueFromPayments() {
    if (!paymentsAreComplete())
        return;
    // The book's own rules, which every other way in keeps too: what the boxes above let
    // through is checked once more before anything is kept or printed.
    const QString problem = ProposalRules::problemIn(BuildProposal());
    if (!problem.isEmpty()) {
        MsgBox(QStringLiteral("This proposal cannot be printed: %1.").arg(problem),
               QStringLiteral("Proposal Error"));
        return;
    }
    // The sentence for the main menu is fetched before Unload, because PrintProposal still reads
    // the controls.
    const QString kept = PrintProposal();
    Unload();
    Navigate().showMainMenu(kept);
}

// Reads the controls afresh at each call and changes none of them. It also runs for incomplete
// entries, as in measuring and preview, so a price, date or amount that cannot be read goes in
// empty and raises no error.
Proposal FrmCreateProposal::BuildProposal() const {
    Proposal proposal;
    proposal.date = Today();
    // The page is written in this run's locale, now and whenever it prints again.
    proposal.locale = moneyLocale().name();
    proposal.business = {BusinessName,  BusinessAddress1, BusinessAddress2, BusinessCity,
                         BusinessState, BusinessZip,      BusinessPhone,    BusinessFax};
    proposal.customer = m_customer;
    proposal.body = txtBody->Text();
    proposal.price = shownAmount(txtAmount->text());
    proposal.validityDays = cboDays->currentText();
    // The down-payment plan has two payments, or one when its number is set to 1.
    int paymentCount = std::min(NumberOfPayments(), 2);
    // With neither In Full nor Multiple Payments selected, the plan keeps the value a new Proposal
    // starts with and at most two payments are taken.
    if (optInFull->Value()) {
        proposal.plan = PaymentPlan::InFull;
        paymentCount = 1;
    } else if (optPayments->Value()) {
        proposal.plan = PaymentPlan::Schedule;
        paymentCount = NumberOfPayments();
    }
    // A payment with an unreadable date or amount is still appended, so payment i of the proposal
    // stays the one in box i of the form.
    for (int i = 0; i < paymentCount; ++i)
        proposal.payments.append(
            {dateFromShortText(lblPaymentDate[i]->Caption()), shownAmount(txtPayment[i]->text())});
    return proposal;
}

// The proposal is kept in the book under the next number before the printer dialog
// opens, so that nothing typed is lost to Cancel or a failed print; what the job
// came to is then written as its status. A book that cannot keep it is reported and
// the proposal prints all the same.
ProposalBook* FrmCreateProposal::keepInBook(Proposal& proposal) {
    // Stays null when the book cannot be opened at all; the failure is shown and the last line
    // then returns null.
    ProposalBook* book = nullptr;
    const QString title = QStringLiteral("Proposal Book");
    Dispatch::runShowingFailure([&] {
        book = &TheBook();
        // What the book has to tell about its opening is shown before the proposal is written to
        // it.
        const QString notice = book->takeOpeningNotice();
        if (!notice.isEmpty())
            MsgBox(notice, title);
        BookChange kept;
        // The book that took the proposal need not be the one asked for first, so the pointer is
        // set again. The notice, the number and later the status all concern this one.
        book = &KeepInTheBook(proposal, kept);
        // What keeping told: the office book found away in the middle of it.
        const QString after = book->takeOpeningNotice();
        if (!after.isEmpty())
            MsgBox(after, title);
        if (!kept.copyFollowed())
            MsgBox(
                kept.copyFailureMessage(
                    QStringLiteral("Proposal %1 has been kept in the book").arg(proposal.number)),
                title);
    });
    // Reaching a book is not enough: keeping may have failed after it was opened. Only a number
    // above zero shows that the proposal is in it.
    return book && proposal.number > 0 ? book : nullptr;
}

// Finds the book again by its generation and place and does not hold on to a pointer, since the
// book may have been reconnected while a dialog was open. Failures are shown here and not passed
// on, so callers go on to close the form either way.
void FrmCreateProposal::inKeptBook(const KeptIn& kept, const Proposal& proposal,
                                   const std::function<void(ProposalBook&)>& write) {
    Dispatch::runShowingFailure([&] {
        // On the first pass a lost server connection leads to a second one, which asks TheBookOf
        // again. Any other error, or one on the second pass, is rethrown and shown. So write runs
        // at most twice, and it has to take its book from the argument.
        for (int attempt = 0;; ++attempt) {
            ProposalBook* book = TheBookOf(kept.generation, kept.place);
            if (!book)
                throw RuntimeError(
                    RuntimeError::PathFileAccessError,
                    QStringLiteral("Proposal %1 went on, but what became of it cannot be written "
                                   "in the office book, which cannot be reached now. Mark it in "
                                   "the Proposals window once the office book can be reached "
                                   "again")
                        .arg(proposal.number),
                    kept.place);
            try {
                write(*book);
                return;
            } catch (const RuntimeError&) {
                // A connection lost while the dialog was up is made anew once.
                if (attempt > 0 || !book->isOnServer() || !book->connectionLost())
                    throw;
            }
        }
    });
}

void FrmCreateProposal::writeStatus(const KeptIn& kept, const Proposal& proposal,
                                    ProposalStatus status) {
    // Compared with the status the proposal has carried since it was kept; if nothing changed, the
    // book is not touched.
    if (status == proposal.status)
        return;
    // The lambda may capture by reference, because inKeptBook runs it before returning.
    inKeptBook(kept, proposal, [&](ProposalBook& book) {
        const BookChange written = book.setStatus(proposal.number, status);
        if (!written.copyFollowed())
            MsgBox(written.copyFailureMessage(
                       QStringLiteral("The status of proposal %1 has been written in the book")
                           .arg(proposal.number)),
                   QStringLiteral("Proposal Book"));
    });
}

void FrmCreateProposal::recordEmail(const KeptIn& kept, const Proposal& proposal) {
    inKeptBook(kept, proposal, [&](ProposalBook& book) {
        const BookChange recorded =
            book.recordEvent(proposal.number, {ProposalEvent::Kind::Email, Today(), QString()});
        // The sending is already recorded in the book at this point; the message concerns its copy
        // alone.
        if (!recorded.copyFollowed())
            MsgBox(recorded.copyFailureMessage(
                       QStringLiteral("Proposal %1 is recorded as sent by e-mail")
                           .arg(proposal.number)),
                   QStringLiteral("Proposal Book"));
    });
}

namespace {
// "Kept as proposal 7", and for a number given provisionally while the office book was away,
// that the office book will give it its own.
QString keptAs(const Proposal& proposal) {
    QString told = QStringLiteral("Kept as proposal %1").arg(proposal.numberText());
    if (proposal.provisionalNumber)
        told += QStringLiteral(" (numbered provisionally: the office book gives it a number "
                               "of its own when it can be reached)");
    return told;
}
} // namespace

QString FrmCreateProposal::PrintProposal() {
    Proposal proposal = BuildProposal();
    // Passed by reference, so that the number is in proposal before it is printed and named in the
    // closing sentence.
    ProposalBook* book = keepInBook(proposal);
    // The book is asked again after the dialog: it may have been connected anew meanwhile.
    const KeptIn kept = book ? KeptIn{book->generation(), book->path()} : KeptIn{};
    // The leading :: picks the free function; without it the name would find this method, which
    // takes no arguments.
    const PrintOutcome outcome = ::PrintProposal(proposal, Navigate().dialog());
    // The page may have been printed all the same, but there is no entry whose status could be
    // written.
    if (!book)
        return QStringLiteral("The proposal was not kept in the book");
    // Any outcome that is neither printed nor failed, such as Cancel in the dialog, is written as
    // not printed.
    writeStatus(kept, proposal,
                outcome == PrintOutcome::Printed  ? ProposalStatus::Printed
                : outcome == PrintOutcome::Failed ? ProposalStatus::PrintFailed
                                                  : ProposalStatus::NotPrinted);
    return keptAs(proposal);
}

// Sent by e-mail instead of printed: kept in the book first, like a print, and then open
// (awaiting the customer's answer) once the mail program has the message.
void FrmCreateProposal::mnuSendEmail_Click() {
    // Unlike preview and PDF, sending asks for every date and a matching total, because this
    // proposal is kept in the book and goes to the customer.
    if (fraPayments->isHidden() || !paymentsAreComplete())
        return;
    Proposal proposal = BuildProposal();
    ProposalBook* book = keepInBook(proposal);
    const KeptIn kept = book ? KeptIn{book->generation(), book->path()} : KeptIn{};
    const MailOutcome mailed = SendProposalByEmail(proposal);
    // If the mail program did not start, the entry stays in the book with the status it was kept
    // with, and no e-mail is recorded.
    if (book && mailed.started) {
        // A mailed proposal gets the same status as a printed one; the e-mail event written next
        // tells them apart.
        writeStatus(kept, proposal, ProposalStatus::Printed);
        recordEmail(kept, proposal);
    }
    Unload();
    // Built from the local proposal, which outlives the unloaded form. Without a book the first
    // sentence is used, whether or not the mail program started.
    Navigate().showMainMenu(!book ? QStringLiteral("The proposal was not kept in the book")
                            : mailed.started ? keptAs(proposal) +
                                                   QStringLiteral(" and handed to the mail program")
                                             : keptAs(proposal) + QStringLiteral("; not sent"));
}
