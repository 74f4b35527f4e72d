#pragma once

#include "Proposal.h"

#include <QObject>
#include <functional>

class QCompleter;
class QStandardItemModel;
class QWidget;

// The customers of the book offered while the start of a name or a street (or of a word in
// it) is typed: a list under the box, the most recent customer first, matched without case
// or accents. Down and Enter, or a click, choose one and hand its six fields on; typing what
// no customer starts with offers nothing. Nothing else of the box changes: its keys and its
// tab order are its own.
class CustomerCompletion : public QObject {
public:
    enum class Field { Name, Street };

    // `customers` is asked once, at the first key typed after reset().
    CustomerCompletion(QWidget* box, Field field, std::function<QList<CustomerBlock>()> customers,
                       std::function<void(const CustomerBlock&)> chosen);

    // The box was filled by the program: no list until the user types again, and the
    // book's customers are read afresh.
    void reset();
    // The box's text changed; offers the customers it starts, when the user typed it.
    void textChanged(const QString& typed);
    QCompleter* completer() const { return m_completer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(const QModelIndex& index);

    QWidget* m_box;
    Field m_field;
    std::function<QList<CustomerBlock>()> m_customers;
    std::function<void(const CustomerBlock&)> m_chosen;
    QCompleter* m_completer;
    QStandardItemModel* m_model;
    QList<CustomerBlock> m_known;
    bool m_read = false;
};
