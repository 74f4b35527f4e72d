#pragma once

#include "Form.h"

#include <QPixmap>

// What every form of the program shares: closing its window ends the program, and
// the same logo picture.
class LarkspanForm : public Form {
public:
    using Form::Form;

protected:
    void Form_QueryUnload(int& cancel, int unloadMode) override;
};

QPixmap LogoPicture();
