#include "FormWindow.h"

#include "Accessibility.h"
#include "Form.h"
#include "Twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

FormWindow::FormWindow(Form& form)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                           Qt::CustomizeWindowHint),
      m_form(form), m_client(new QWidget(this)) {
    installAccessibility();
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_client);
    m_client->setObjectName(QStringLiteral("client"));
    // Shortcuts, so that they reach the form whichever control has the focus.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            [this] { m_form.helpKeyPressed(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this,
            &FormWindow::openMenuBar);
}

namespace {

// A menu bar that tells its window after each key it handled and whenever it gets the
// focus, so that the window can see whether the bar was left with the focus in it.
class FormMenuBar : public QMenuBar {
public:
    FormMenuBar(QWidget* parent, std::function<void()> settled)
        : QMenuBar(parent), m_settled(std::move(settled)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        QMenuBar::keyPressEvent(event);
        m_settled();
    }
    void focusInEvent(QFocusEvent* event) override {
        QMenuBar::focusInEvent(event);
        m_settled();
    }

private:
    std::function<void()> m_settled;
};

} // namespace

QMenuBar* FormWindow::menuBar() {
    if (!m_menuBar) {
        m_menuBar = new FormMenuBar(this, [this] { giveFocusBackFromIdleBar(); });
        m_menuBar->setNativeMenuBar(false);
        static_cast<QVBoxLayout*>(layout())->setMenuBar(m_menuBar);
        m_menuBar->installEventFilter(this);
    }
    return m_menuBar;
}

// A bar with the focus but no entry lit and no menu open shows nothing, and the keys typed
// into it would vanish: the focus goes back to the control that had it.
void FormWindow::giveFocusBackFromIdleBar() {
    if (!m_menuBar->hasFocus() || m_menuBar->activeAction() || QApplication::activePopupWidget())
        return;
    m_menuBarLit = false;
    // The control that F10 found with the focus, or else the last one the form had.
    QWidget* target = m_focusBeforeMenuBar ? m_focusBeforeMenuBar.data() : m_client->focusWidget();
    m_focusBeforeMenuBar = nullptr;
    if (target && target->isVisible() && target->isEnabled())
        target->setFocus(Qt::MenuBarFocusReason);
}

QStatusBar* FormWindow::statusBar() {
    if (!m_statusBar) {
        m_statusBar = new QStatusBar(this);
        m_statusBar->setObjectName(QStringLiteral("statusBar"));
        m_statusBar->setSizeGripEnabled(false);
        // Qt paints the message and tells a screen reader nothing: it is the bar's name.
        connect(m_statusBar, &QStatusBar::messageChanged, m_statusBar,
                [this](const QString& message) { m_statusBar->setAccessibleName(message); });
        layout()->addWidget(m_statusBar);
    }
    return m_statusBar;
}

// F10 opens the menu bar: its first menu drops down, or a first entry without a menu
// is lit and takes the keys (Enter chooses it, Esc or F10 goes back). F10 on a lit bar
// is its Esc.
void FormWindow::openMenuBar() {
    if (!m_menuBar || m_menuBar->actions().isEmpty())
        return;
    if (m_menuBar->hasFocus()) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(m_menuBar, &escape);
        return;
    }
    QAction* first = m_menuBar->actions().constFirst();
    m_focusBeforeMenuBar = focusWidget();
    // The entry is lit before the bar takes the focus: a bar with nothing lit gives it back.
    m_menuBar->setActiveAction(first);
    if (!first->menu()) {
        m_menuBarLit = true;
        m_menuBar->setFocus(Qt::MenuBarFocusReason);
    }
}

void FormWindow::leaveMenuBar() {
    m_menuBarLit = false;
    m_menuBar->setActiveAction(nullptr);
    if (m_focusBeforeMenuBar)
        m_focusBeforeMenuBar->setFocus(Qt::MenuBarFocusReason);
    m_focusBeforeMenuBar = nullptr;
}

// The keys of a bar that F10 lit. A bar that Qt lit (after Esc in one of its menus)
// handles its keys itself.
bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_menuBar && event->type() == QEvent::FocusOut)
        m_menuBarLit = false;
    if (watched == m_menuBar && event->type() == QEvent::KeyPress && m_menuBarLit) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QAction* lit = m_menuBar->activeAction();
        if (key == Qt::Key_Escape) {
            leaveMenuBar();
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && lit &&
            !lit->menu()) {
            leaveMenuBar();
            lit->trigger();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FormWindow::setDesignSize(int widthTwips, int heightTwips, Border border) {
    // The design counts the window frame and caption (and the menu bar) in its size.
    constexpr int frameWidthTwips = 120;
    constexpr int frameHeightTwips = 480;
    const int menuTwips = m_menuBar ? 300 : 0;
    QSize clientSize(twipsToPixels(widthTwips - frameWidthTwips),
                     twipsToPixels(heightTwips - frameHeightTwips - menuTwips));
    // Never cut a control off: a frame grows around what it holds, innermost first, and
    // the client area reaches past the lowest and rightmost control.
    QList<QGroupBox*> frames = m_client->findChildren<QGroupBox*>();
    std::reverse(frames.begin(), frames.end());
    for (QGroupBox* frame : frames) {
        QRect inner;
        for (QWidget* child : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            inner |= child->geometry();
        frame->resize(frame->size().expandedTo(QSize(inner.right() + 3, inner.bottom() + 3)));
    }
    QRect used;
    for (QWidget* child : m_client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        used |= child->geometry();
    clientSize = clientSize.expandedTo(QSize(used.right() + 9, used.bottom() + 9));
    m_client->setFixedSize(clientSize);
    const QSize total(clientSize.width(), clientSize.height() +
                                              (m_menuBar ? m_menuBar->sizeHint().height() : 0) +
                                              (m_statusBar ? m_statusBar->sizeHint().height() : 0));
    if (border == Border::Fixed) {
        setFixedSize(total);
    } else {
        m_client->setMinimumSize(clientSize);
        m_client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(total);
    }
    centreOnScreen(*this);
}

void centreOnScreen(QWidget& window) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() -
                    QPoint(window.width() / 2, window.height() / 2));
}

void FormWindow::setDefaultButton(QPushButton* button) {
    m_defaultButton = button;
    button->setDefault(true);
}

void FormWindow::setCancelButton(QPushButton* button) {
    m_cancelButton = button;
}

bool FormWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        m_form.windowActivated();
    return QWidget::event(event);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    if (m_form.userClosing())
        event->accept();
    else
        event->ignore();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* target = focused ? focused : m_defaultButton;
        if (target && target->isVisible() && target->isEnabled()) {
            target->click();
            return;
        }
    }
    if (plain && event->key() == Qt::Key_Escape && m_cancelButton && m_cancelButton->isVisible() &&
        m_cancelButton->isEnabled()) {
        m_cancelButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
