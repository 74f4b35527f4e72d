#pragma once

#include "LarkspanForm.h"
#include "Proposal.h"

#include <optional>

class CustomerCompletion;
class MultiLineTextBox;
class QLineEdit;
class QPushButton;

// Customer entry: the customer's name, street, city, state, zip and telephone.
class FrmShell : public LarkspanForm {
public:
    FrmShell();

    // Shows customer entry filled with a proposal from the book instead of cleared; its
    // Continue then hands the proposal on to the proposal form, once.
    void ShowWithProposal(const Proposal& proposal);
    // The reopened proposal that customer entry's Continue handed on, taken once.
    std::optional<Proposal> TakeReopenedProposal();

    MultiLineTextBox* txtName = nullptr;
    QLineEdit* txtStreet = nullptr;
    QLineEdit* txtCity = nullptr;
    QLineEdit* txtST = nullptr;
    QLineEdit* txtZip = nullptr;
    QLineEdit* txtTel = nullptr;
    QPushButton* cmdSchedule = nullptr;
    QPushButton* cmdExit = nullptr;
    // The book's customers offered while a name or a street is typed.
    CustomerCompletion* nameCompletion = nullptr;
    CustomerCompletion* streetCompletion = nullptr;

protected:
    void build(FormWindow& window) override;
    void Form_Activate() override;

private:
    void cmdSchedule_Click();
    void cmdExit_Click();
    // A customer chosen from the list: all six boxes filled, each still to edit.
    void fillCustomer(const CustomerBlock& customer);
    void showCustomer(const CustomerBlock& customer);

    std::optional<Proposal> m_toShow;   // waits for the next Activate
    std::optional<Proposal> m_reopened; // shown in the boxes, handed on by Continue
    std::optional<Proposal> m_handedOn; // waits for the proposal form's Activate
    bool m_filling = false;             // the program, not the user, fills the boxes
};

extern FrmShell frmShell;
