#pragma once

#include "Form.h"

#include <QIcon>
#include <QPixmap>

class ImageBox;
class QWidget;

// What every form of the program shares: closing its window ends the program, F1 opens
// the help book at the form's topic, and the same logo picture.
class LarkspanForm : public Form {
public:
    using Form::Form;

protected:
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void showHelp() override;
};

QPixmap LogoPicture();
// The program's icon, in every size that is installed, for the windows and the taskbar.
QIcon ProgramIcon();
// The logo as the forms show it, called by its name for a screen reader.
ImageBox* NewLogo(QWidget* parent);
