#pragma once

#include "LarkspanForm.h"

class MultiLineTextBox;
class QLineEdit;
class QPushButton;

// Customer entry: the customer's name, street, city, state, zip and telephone.
class FrmShell : public LarkspanForm {
public:
    FrmShell();

    MultiLineTextBox* txtName = nullptr;
    QLineEdit* txtStreet = nullptr;
    QLineEdit* txtCity = nullptr;
    QLineEdit* txtST = nullptr;
    QLineEdit* txtZip = nullptr;
    QLineEdit* txtTel = nullptr;
    QPushButton* cmdSchedule = nullptr;
    QPushButton* cmdExit = nullptr;

protected:
    void build(FormWindow& window) override;
    void Form_Activate() override;

private:
    void cmdSchedule_Click();
    void cmdExit_Click();
};

extern FrmShell frmShell;
