#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

class QComboBox;
class QRadioButton;

// What a reprint carries: the copy label at the foot of the page and the date at its
// head, the proposal's own or today's.
class ReprintDialog : public QDialog {
public:
    ReprintDialog(int number, const QDate& ownDate, const QDate& today, QWidget* parent);

    QString copyLabel() const;
    QDate pageDate() const;

    QComboBox* cboCopyLabel = nullptr;
    QRadioButton* optOwnDate = nullptr;
    QRadioButton* optToday = nullptr;

private:
    QDate m_ownDate;
    QDate m_today;
};
