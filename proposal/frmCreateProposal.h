#pragma once

#include <functional>

#include "Currency.h"
#include "LarkspanForm.h"
#include "Proposal.h"

#include <array>
#include <cstdint>
#include <optional>

class ImageBox;
class ProposalBook;
class Label;
class MonthCalendar;
class MultiLineTextBox;
class OptionButton;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class TextBox;

// The proposal form: the terms stage (customer block, body, amount, days) and the
// payment stage (plan, number of payments, dates and amounts), then the print job.
class FrmCreateProposal : public LarkspanForm {
public:
    FrmCreateProposal();

    // Form variables: they belong to the form object and outlive its unloading.
    uint8_t NextPaymentSlot = 0;
    QString StandardClause;

    QAction* mnuInsertText = nullptr;
    QAction* mnuSaveText = nullptr;
    QAction* mnuPreview = nullptr;
    QAction* mnuSavePdf = nullptr;
    QAction* mnuSendEmail = nullptr;
    QAction* mnuHelp = nullptr;
    QPushButton* cmdMenu = nullptr;
    QPushButton* cmdContinue = nullptr;

    // Terms stage
    QGroupBox* fraStart = nullptr;
    std::array<Label*, 4> lblCustomerInfo{};
    MultiLineTextBox* txtBody = nullptr;
    TextBox* txtAmount = nullptr;
    QComboBox* cboDays = nullptr;

    // Payment stage
    QGroupBox* fraPayments = nullptr;
    OptionButton* optDown = nullptr;
    OptionButton* optInFull = nullptr;
    OptionButton* optPayments = nullptr;
    QComboBox* cboPayments = nullptr;
    QCheckBox* ckAllEqual = nullptr;
    MonthCalendar* Calendar1 = nullptr;
    QGroupBox* fraPaymentSchedule = nullptr;
    std::array<Label*, 10> lblPaymentDate{};
    std::array<TextBox*, 8> txtPayment{};
    QPushButton* cmdClearSchedule = nullptr;

    // The number of payments, N: the text of cboPayments as a number.
    int NumberOfPayments() const;

    // The customer's name (on one line) of the proposal that the hidden form keeps: one
    // left with Menu after something was typed or reopened. Nothing when there is none.
    std::optional<QString> UnfinishedProposalCustomer() const;

    // The proposal as the form shows it: the customer of the last activation, the body,
    // amount and days of the terms stage, the plan with its dates and amounts, dated today.
    Proposal BuildProposal() const;

protected:
    void build(FormWindow& window) override;
    void Form_Load() override;
    void Form_Activate() override;

private:
    void buildTermsStage(QWidget* form);
    void buildPaymentStage(QWidget* form);
    void setTabOrder();
    void nameForScreenReaders();

    // Both stages
    void cmdContinue_Click();
    void cmdMenu_Click();
    void mnuHelp_Click();
    void mnuFile_Show();
    void mnuPreview_Click();
    void mnuSavePdf_Click();
    void mnuInsertText_Click();
    void mnuSaveText_Click();
    void mnuSendEmail_Click();
    void continueFromTerms();
    void continueFromPayments();

    // Terms stage
    void txtBody_KeyUp();
    void txtBody_LostFocus();
    void txtAmount_KeyPress(int& keyAscii);
    void txtAmount_KeyUp();
    void txtAmount_LostFocus();
    void SaveProposalText();
    bool BodyFitsOrUserGoesOn();
    // Keeps the proposal in the book and prints it; what became of it in the book, for the
    // status line: "Kept as proposal 7", or that the book could not keep it.
    QString PrintProposal();
    // The proposal kept in the book under the next number, its number written into it; the
    // book, or nullptr when it could not keep it (which has been told).
    ProposalBook* keepInBook(Proposal& proposal);
    // What the job came to, written in the book that kept the proposal (`kept`'s generation
    // and place, taken before the dialog), connected anew once when its connection was lost
    // while the dialog was up.
    struct KeptIn {
        int generation = 0;
        QString place;
    };
    void writeStatus(const KeptIn& kept, const Proposal& proposal, ProposalStatus status);
    void recordEmail(const KeptIn& kept, const Proposal& proposal);
    // Runs `write` on that book; told plainly when it cannot be had.
    void inKeptBook(const KeptIn& kept, const Proposal& proposal,
                    const std::function<void(ProposalBook&)>& write);
    // Every payment dated and the plan adding up; otherwise told, and false.
    bool paymentsAreComplete();

    // Payment stage
    void optDown_Click();
    void optInFull_Click();
    void optPayments_Click();
    void cboPayments_Click();
    void cmdClearSchedule_Click();
    void Calendar1_DateClick();
    void ckAllEqual_Click();
    void txtPayment_KeyPress(int index, int& keyAscii);
    void txtPayment_LostFocus(int index);
    void ShowSchedulingError();
    // The texts of boxes 0 to N - 1.
    QStringList plannedAmounts() const;
    void ClearPaymentAmounts();
    void ClearPaymentDates();
    void ResetSchedule();
    void selectPlanCount(const QString& count);

    // The customer whose block the form shows, taken at its activation.
    CustomerBlock m_customer;
    bool planIsComplete();
};

extern FrmCreateProposal frmCreateProposal;
