/*
 * Builds the customer entry form, offers known customers while a name or street is typed, and
 * carries a reopened proposal through to the next form. The proposal sits in one of three
 * optionals at a time: ShowWithProposal puts it in m_toShow, Form_Activate moves it to m_reopened,
 * and cmdSchedule_Click moves it to m_handedOn, where TakeReopenedProposal collects it. Each step
 * empties the slot it reads, so a proposal is used once. build must have run before Form_Activate,
 * which uses the boxes and both completions.
 */
#include "frmShell.h"

#include "BookInUse.h"
#include "Controls.h"
#include "CustomerCompletion.h"
#include "Dispatch.h"
#include "FormWindow.h"
#include "MultiLineTextBox.h"
#include "Navigation.h"
#include "ProposalBook.h"
#include "RuntimeError.h"
#include "TextBox.h"
#include "frmCreateProposal.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

FrmShell frmShell;

FrmShell::FrmShell() : LarkspanForm(QStringLiteral("frmShell")) {}

void FrmShell::build(FormWindow& window) {
    window.setWindowTitle(QStringLiteral("Customer Entry    "));
    window.setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    QWidget* form = window.client();
    const QFont bold = designFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    const QFont regular = designFont(QStringLiteral("MS Sans Serif"), 8.25);

    // Captions and boxes are children of this frame, so their positions count from its corner,
    // while the two buttons are placed on the form itself. The lowest box ends at 2820 + 348 =
    // 3168, inside the frame's height of 3330.
    auto* fraCustomer = place(new QGroupBox(QStringLiteral("Account Information"), form),
                              QStringLiteral("fraCustomer"), 240, 240, 4692, 3330);
    fraCustomer->setFont(bold);
    fraCustomer->setToolTip(QStringLiteral("Used to  Enter Customer Data"));

    // This helper and the next capture locals of build by reference, so they may be called only
    // while build runs and must not be stored in a handler.
    const auto caption = [&](const QString& text, const QString& name, int left, int top,
                             int width) {
        auto* label = new Label(fraCustomer, text, true);
        label->setFont(regular);
        place(label, name, left, top, width, 195);
    };
    const auto box = [&](const QString& name, int left, int top, int width, int maxLength,
                         const QString& tip) {
        auto* textBox = place(new TextBox(fraCustomer), name, left, top, width, 348);
        // A maxLength of 0 leaves the box's own limit alone, as for the city; 2 for the state sets
        // a limit of two characters.
        if (maxLength > 0)
            textBox->setMaxLength(maxLength);
        textBox->setToolTip(tip);
        return textBox;
    };

    caption(QStringLiteral("Name"), QStringLiteral("lblName"), 240, 240, 420);
    txtName =
        place(new MultiLineTextBox(fraCustomer), QStringLiteral("txtName"), 240, 480, 4212, 348);
    txtName->setMaxLength(30);
    txtName->setToolTip(QStringLiteral("Enter Customer Name here"));
    // The name box is a multi-line control at the height of the single-line ones, so a scroll bar
    // would take up room needed for the text.
    txtName->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    caption(QStringLiteral("Street"), QStringLiteral("lblStreet"), 300, 960, 420);
    txtStreet =
        box(QStringLiteral("txtStreet"), 240, 1260, 4212, 35, QStringLiteral("Street Address"));
    caption(QStringLiteral("City"), QStringLiteral("lblCity"), 240, 1680, 255);
    txtCity = box(QStringLiteral("txtCity"), 240, 2040, 2415, 0, QString());
    caption(QStringLiteral("St"), QStringLiteral("lblSt"), 2760, 1740, 150);
    txtST = box(QStringLiteral("txtST"), 2850, 2040, 345, 2, QString());
    caption(QStringLiteral("Zip code"), QStringLiteral("lblZip"), 3300, 1740, 630);
    txtZip =
        box(QStringLiteral("txtZip"), 3210, 2040, 1245, 10, QStringLiteral("Enter Zipcode here"));
    caption(QStringLiteral("Telephone Number"), QStringLiteral("lblTel"), 240, 2520, 1365);
    // Room for "(217) 555-0199" and "+1 217 555 0199".
    txtTel = box(QStringLiteral("txtTel"), 240, 2820, 1812, 20,
                 QStringLiteral("Enter telephone Number"));

    cmdSchedule = place(new QPushButton(QStringLiteral("&Continue"), form),
                        QStringLiteral("cmdSchedule"), 240, 3780, 1155, 345);
    cmdSchedule->setToolTip(QStringLiteral("Starts the Proposal Creation Process"));
    QObject::connect(cmdSchedule, &QPushButton::clicked,
                     Dispatch::handler(this, &FrmShell::cmdSchedule_Click));

    cmdExit = place(new QPushButton(QStringLiteral("&Menu"), form), QStringLiteral("cmdExit"), 3780,
                    3780, 1155, 345);
    cmdExit->setToolTip(QStringLiteral("Return  to Main Menu"));
    window.setCancelButton(cmdExit);
    QObject::connect(cmdExit, &QPushButton::clicked,
                     Dispatch::handler(this, &FrmShell::cmdExit_Click));

    // A screen reader names each box after its own caption, not after the frame around it.
    txtName->setAccessibleName(QStringLiteral("Name"));
    txtStreet->setAccessibleName(QStringLiteral("Street"));
    txtCity->setAccessibleName(QStringLiteral("City"));
    txtST->setAccessibleName(QStringLiteral("State"));
    txtZip->setAccessibleName(QStringLiteral("Zip code"));
    txtTel->setAccessibleName(QStringLiteral("Telephone Number"));

    // Each call puts its second widget straight after its first, so the pairs run in chain order;
    // a new box has to be linked in between its two neighbours.
    QWidget::setTabOrder(txtName, txtStreet);
    QWidget::setTabOrder(txtStreet, txtCity);
    QWidget::setTabOrder(txtCity, txtST);
    QWidget::setTabOrder(txtST, txtZip);
    QWidget::setTabOrder(txtZip, txtTel);
    QWidget::setTabOrder(txtTel, cmdSchedule);
    QWidget::setTabOrder(cmdSchedule, cmdExit);

    // The book's customers, offered as the start of a name or a street is typed. They are a
    // help, asked at a key: a book that cannot be read (the office server away) offers none,
    // and no message comes up under the user's keys to swallow the ones that follow. Keeping
    // the proposal tells what fails.
    const auto customers = [] {
        QList<CustomerBlock> known;
        try {
            UseTheBook([&](ProposalBook& book) { known = book.customers(); });
        } catch (const RuntimeError&) {
            // A failed read gives an empty list, wherever it failed. Only RuntimeError is handled
            // here; another exception passes on to the caller.
            known.clear();
        }
        return known;
    };
    const auto chosen = [this](const CustomerBlock& customer) { fillCustomer(customer); };
    nameCompletion =
        new CustomerCompletion(txtName, CustomerCompletion::Field::Name, customers, chosen);
    streetCompletion =
        new CustomerCompletion(txtStreet, CustomerCompletion::Field::Street, customers, chosen);
    // A plain text edit signals textChanged for setText as well as for typing, so without the
    // m_filling test, filling in a customer would start a new round of suggestions.
    QObject::connect(txtName, &QPlainTextEdit::textChanged, txtName, [this] {
        if (!m_filling)
            nameCompletion->textChanged(txtName->Text());
    });
    QObject::connect(txtStreet, &QLineEdit::textEdited, txtStreet, [this](const QString& text) {
        if (!m_filling)
            streetCompletion->textChanged(text);
    });

    window.setDesignSize(5205, 4245, FormWindow::Border::Sizable);
}

// Fills the six boxes with the completions held off by m_filling. A default CustomerBlock serves
// to clear the form.
void FrmShell::showCustomer(const CustomerBlock& customer) {
    m_filling = true;
    txtName->setText(customer.name);
    txtStreet->setText(customer.street);
    txtCity->setText(customer.city);
    txtST->setText(customer.state);
    txtZip->setText(customer.zip);
    txtTel->setText(customer.telephone);
    m_filling = false;
}

void FrmShell::fillCustomer(const CustomerBlock& customer) {
    showCustomer(customer);
    // On to the street, as after typing the name: every box stays to edit.
    txtStreet->setFocus(Qt::OtherFocusReason);
}

void FrmShell::ShowWithProposal(const Proposal& proposal) {
    // Stored before Show, because the activation that follows reads it.
    m_toShow = proposal;
    Show();
}

std::optional<Proposal> FrmShell::TakeReopenedProposal() {
    // The slot is emptied as it is read, so a second call returns nothing until Continue hands on
    // another proposal.
    return std::exchange(m_handedOn, std::nullopt);
}

void FrmShell::Form_Activate() {
    // A proposal reopened from the book fills the boxes that every other showing clears.
    m_reopened = std::exchange(m_toShow, std::nullopt);
    // A proposal handed on earlier but not collected is dropped here, so it cannot turn up with
    // the next customer.
    m_handedOn.reset();
    nameCompletion->reset();
    streetCompletion->reset();
    showCustomer(m_reopened ? m_reopened->customer : CustomerBlock());
    txtName->setFocus(Qt::OtherFocusReason);
}

void FrmShell::cmdSchedule_Click() {
    // Moved before the next form is shown, so it is ready to be taken from there. For a new
    // customer m_reopened is empty, and so is m_handedOn. The proposal goes on as it was reopened:
    // edits made in the boxes are not copied into it.
    m_handedOn = std::exchange(m_reopened, std::nullopt);
    Hide();
    frmCreateProposal.Show();
}

void FrmShell::cmdExit_Click() {
    // Going back to the menu gives up the reopened proposal.
    m_reopened.reset();
    Hide();
    Navigate().showSplash();
}
