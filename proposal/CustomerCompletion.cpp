#include "CustomerCompletion.h"

#include "SearchText.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QWidget>

namespace {

constexpr int MostOffered = 12;
constexpr int CustomerRole = Qt::UserRole + 1;

QString oneLine(const QString& text) {
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).simplified();
}

} // namespace

CustomerCompletion::CustomerCompletion(QWidget* box, Field field,
                                       std::function<QList<CustomerBlock>()> customers,
                                       std::function<void(const CustomerBlock&)> chosen)
    : QObject(box), m_box(box), m_field(field), m_customers(std::move(customers)),
      m_chosen(std::move(chosen)), m_completer(new QCompleter(this)),
      m_model(new QStandardItemModel(this)) {
    m_completer->setModel(m_model);
    // The list is made here, by the book's own way of comparing; the completer only shows it.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setWidget(box);
    m_completer->setMaxVisibleItems(MostOffered);
    m_completer->popup()->setObjectName(box->objectName() + QStringLiteral("Customers"));
    m_completer->popup()->setAccessibleName(QStringLiteral("Customers"));
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            &CustomerCompletion::choose);
    // The completer hands Enter to the box first and chooses only when the box leaves it
    // alone; a box of several lines takes Enter as a new line. A filter installed after the
    // completer's own is asked before it, so Enter on a chosen row chooses in every box.
    m_completer->popup()->installEventFilter(this);
}

void CustomerCompletion::choose(const QModelIndex& index) {
    const int at = index.data(CustomerRole).toInt();
    if (index.isValid() && at >= 0 && at < m_known.size())
        m_chosen(m_known[at]);
}

bool CustomerCompletion::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_completer->popup() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = m_completer->popup()->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid()) {
            m_completer->popup()->hide();
            choose(current);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CustomerCompletion::reset() {
    m_read = false;
    m_known.clear();
    m_completer->popup()->hide();
}

void CustomerCompletion::textChanged(const QString& typed) {
    const QString wanted = foldedForSearch(oneLine(typed));
    if (wanted.isEmpty() || !m_box->hasFocus()) {
        m_completer->popup()->hide();
        return;
    }
    if (!m_read) {
        m_known = m_customers();
        m_read = true;
    }
    m_model->clear();
    for (int i = 0; i < m_known.size() && m_model->rowCount() < MostOffered; ++i) {
        const CustomerBlock& customer = m_known[i];
        // The start of the name (or street), or of any word in it: "mul" finds Hans Müller.
        const QString field =
            foldedForSearch(oneLine(m_field == Field::Name ? customer.name : customer.street));
        if (!field.startsWith(wanted) && !field.contains(u' ' + wanted))
            continue;
        QStringList place{oneLine(customer.street), customer.city};
        place.removeAll(QString());
        auto* item = new QStandardItem(
            oneLine(customer.name) +
            (place.isEmpty() ? QString()
                             : QStringLiteral(" — ") + place.join(QStringLiteral(", "))));
        item->setData(i, CustomerRole);
        m_model->appendRow(item);
    }
    if (m_model->rowCount() == 0) {
        m_completer->popup()->hide();
        return;
    }
    QRect under = m_box->rect();
    under.setWidth(std::max(under.width(), 320));
    m_completer->complete(under);
}
