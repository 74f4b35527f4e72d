#pragma once

#include <QRadioButton>

// An option button. Click is raised whenever it becomes selected: by the user, or by
// code setting Value to true while it was not selected; the Click handler runs to its
// end before setValue returns. The option buttons of one container are one stop in the
// tab order: Tab lands on the selected one and leaves the group; arrows move the
// selection.
class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    OptionButton(QWidget* parent, const QString& caption);
    bool Value() const { return isChecked(); }
    void setValue(bool selected);

signals:
    void Click();

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool isSibling(const QWidget* widget) const;
};
