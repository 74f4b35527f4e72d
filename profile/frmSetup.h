#pragma once

#include "LarkspanForm.h"

#include <array>

class TextBox;
class ImageBox;
class QPushButton;

// The business profile form.
class FrmSetup : public LarkspanForm {
public:
    FrmSetup();

    // Writes the boxes to the fields and the profile file, and refreshes the mirror.
    void SaveBusiness();
    // Puts the fields into the boxes.
    void showProfile();

    std::array<TextBox*, 8> txtBusiness{};
    ImageBox* Image1 = nullptr;
    QPushButton* cmdMenu = nullptr;

protected:
    void build(FormWindow& window) override;
    void Form_Activate() override;

private:
    void Image1_Click();
    void cmdMenu_Click();
    static void txtBusiness_KeyPress(int& keyAscii);
};

extern FrmSetup frmSetup;
