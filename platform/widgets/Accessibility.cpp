/*
 * Gives Qt's accessibility layer interfaces of the program's own for menu entries with a spoken
 * name, for form and help windows, and for the grid inside a month calendar. A factory, installed
 * once, is asked by Qt for an object's interface and returns null wherever Qt's own will do. A
 * menu entry is recognised by a dynamic property, which setSpokenName writes and the entry's
 * interface reads back each time its name is asked for.
 */
#include "Accessibility.h"

#include "CalendarAccessible.h"
#include "FormWindow.h"
#include "HelpWindow.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QCalendarWidget>
#include <QMenu>
#include <QPointer>
#include <QTableView>

namespace {

const char* const SpokenNameProperty = "larkspanSpokenName";

// A menu entry announced by its spoken name; otherwise as Qt announces one.
class MenuEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit MenuEntryAccessible(QAction* entry) : m_entry(entry) {}

    // An entry that has been destroyed, or that no longer sits in a menu, makes the interface
    // invalid.
    bool isValid() const override { return m_entry && menu(); }
    QObject* object() const override { return m_entry; }
    QWindow* window() const override {
        QMenu* owner = menu();
        return owner ? owner->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(menu());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!m_entry || t != QAccessible::Name)
            return QString();
        return m_entry->property(SpokenNameProperty).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        QMenu* owner = menu();
        if (!owner)
            return QRect();
        // actionGeometry answers in the menu's own coordinates, while a screen reader expects
        // screen coordinates.
        const QRect place = owner->actionGeometry(m_entry);
        return QRect(owner->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        QMenu* owner = menu();
        // menu() is null once the entry is gone, so the test of the owner also guards the call on
        // m_entry.
        if (!owner || !owner->isVisible() || !m_entry->isVisible())
            state.invisible = true;
        if (owner && owner->activeAction() == m_entry)
            state.focused = true;
        if (m_entry && !m_entry->isEnabled())
            state.disabled = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override {
        if (m_entry && m_entry->isEnabled() && actionName == pressAction())
            m_entry->trigger();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The first menu among the objects that show the action counts as its parent; toolbars and
    // other widgets are passed over.
    QMenu* menu() const {
        if (!m_entry)
            return nullptr;
        for (QObject* user : m_entry->associatedObjects())
            if (auto* owner = qobject_cast<QMenu*>(user))
                return owner;
        return nullptr;
    }

    // Clears itself when the action is destroyed, which an interface still held elsewhere may
    // outlive.
    QPointer<QAction> m_entry;
};

// Qt asks a factory once for each class of an object, its own class first; this one
// answers only for the object's own class, and leaves every other object to Qt.
QAccessibleInterface* programAccessible(const QString& className, QObject* object) {
    // For a class derived from FormWindow, Qt asks first with the derived name, which passes here,
    // and the casts below accept derived classes too. The later questions, with the base names,
    // end at this line.
    if (!object || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto* entry = qobject_cast<QAction*>(object))
        return entry->property(SpokenNameProperty).isValid() ? new MenuEntryAccessible(entry)
                                                             : nullptr;
    if (qobject_cast<FormWindow*>(object) || qobject_cast<HelpWindow*>(object))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    // Also while the calendar is being made, when Qt may already ask for its grid.
    auto* view = qobject_cast<QTableView*>(object);
    if (auto* calendar = view ? qobject_cast<QCalendarWidget*>(view->parent()) : nullptr)
        return new CalendarAccessible(view, calendar);
    return nullptr;
}

} // namespace

void installAccessibility() {
    // The static's initialiser runs on the first call only, so repeated calls do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(programAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

void setSpokenName(QAction* entry, const QString& name) {
    // Callers need no set-up of their own: naming an entry puts the factory in place first.
    installAccessibility();
    entry->setProperty(SpokenNameProperty, name);
}
