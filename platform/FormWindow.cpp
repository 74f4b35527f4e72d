/*
 * Gives a form its top-level window: an optional menu bar above a client widget that holds the
 * controls. The design size, in twips, is turned into a pixel size that is enlarged where the
 * controls need more room. Activation and close requests are passed to the Form, which decides
 * whether a close goes ahead. Enter and Escape are turned into clicks on the focused, default or
 * cancel button. The menu bar and the controls must exist before setDesignSize runs, since it
 * measures them.
 */
#include "FormWindow.h"

#include "Form.h"
#include "Twips.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <algorithm>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

FormWindow::FormWindow(Form& form)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_form(form), m_client(new QWidget(this)) {
    // Closing hides the window without deleting it, so it can be shown again and pointers to it
    // stay valid.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_client);
    m_client->setObjectName(QStringLiteral("client"));
}

// Created on first use, so a form without a menu reserves no height for one. The cast relies on
// the constructor having installed a QVBoxLayout.
QMenuBar* FormWindow::menuBar() {
    if (!m_menuBar) {
        m_menuBar = new QMenuBar(this);
        // Kept inside the window even where the desktop has a global menu bar, because
        // setDesignSize adds its height to the window.
        m_menuBar->setNativeMenuBar(false);
        static_cast<QVBoxLayout*>(layout())->setMenuBar(m_menuBar);
    }
    return m_menuBar;
}

void FormWindow::setDesignSize(int widthTwips, int heightTwips, Border border) {
    // The design counts the window frame and caption (and the menu bar) in its size.
    constexpr int frameWidthTwips = 120;
    constexpr int frameHeightTwips = 480;
    // With a menu bar, a design of 6000 by 4800 twips leaves 5880 by 4020 for the client: 4800 -
    // 480 - 300.
    const int menuTwips = m_menuBar ? 300 : 0;
    QSize clientSize(twipsToPixels(widthTwips - frameWidthTwips),
                     twipsToPixels(heightTwips - frameHeightTwips - menuTwips));
    // Never cut a control off: a frame grows around what it holds, innermost first, and
    // the client area reaches past the lowest and rightmost control.
    QList<QGroupBox*> frames = m_client->findChildren<QGroupBox*>();
    // findChildren lists a parent before its descendants, so the reversed list sizes a nested
    // frame before the frame that measures it.
    std::reverse(frames.begin(), frames.end());
    for (QGroupBox* frame : frames) {
        QRect inner;
        for (QWidget* child : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            inner |= child->geometry();
        // right() is the last column inside a rectangle: a child at x 10, 100 wide, ends at 109,
        // so the frame becomes at least 112 wide and two columns stay free. An empty frame keeps
        // its size.
        frame->resize(frame->size().expandedTo(QSize(inner.right() + 3, inner.bottom() + 3)));
    }
    QRect used;
    for (QWidget* child : m_client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        used |= child->geometry();
    clientSize = clientSize.expandedTo(QSize(used.right() + 9, used.bottom() + 9));
    m_client->setFixedSize(clientSize);
    const QSize total(clientSize.width(), clientSize.height() + (m_menuBar ? m_menuBar->sizeHint().height() : 0));
    if (border == Border::Fixed) {
        setFixedSize(total);
    } else {
        // Lifts the upper limit that setFixedSize set above, so the client can grow with a sizable
        // window but not shrink below its controls.
        m_client->setMinimumSize(clientSize);
        m_client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(total);
    }
    // Comes last, because centring uses the final width and height.
    centreOnScreen(*this);
}

void centreOnScreen(QWidget& window) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - QPoint(window.width() / 2, window.height() / 2));
}

// The button must not be null. Qt acts on a default button only within a QDialog, so keyPressEvent
// does the clicking here.
void FormWindow::setDefaultButton(QPushButton* button) {
    m_defaultButton = button;
    button->setDefault(true);
}

void FormWindow::setCancelButton(QPushButton* button) { m_cancelButton = button; }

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
    // Enter on the numeric keypad carries KeypadModifier, which is masked out so that it counts as
    // a plain key.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        // A focused button wins over the default one. If the chosen button is hidden or disabled,
        // the key goes on to the base class.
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
