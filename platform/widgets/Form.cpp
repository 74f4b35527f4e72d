#include "Form.h"

#include "Dispatch.h"
#include "FormWindow.h"

#include <QApplication>
#include <QList>

namespace {
QList<Form*>& loadedForms() {
    static QList<Form*> forms;
    return forms;
}
// The form of the program that the user last worked in; Activate runs only when the
// activation moves from another form (or from none) to this one.
Form* activeForm = nullptr;
} // namespace

namespace Forms {
int Count() {
    return int(loadedForms().size());
}
Form& At(int index) {
    return *loadedForms().at(index);
}
} // namespace Forms

Form::Form(QString name) : m_name(std::move(name)) {}

Form::~Form() = default;

void Form::Load() {
    if (IsLoaded())
        return;
    m_window = new FormWindow(*this);
    m_window->setObjectName(m_name);
    build(*m_window);
    loadedForms().append(this);
    Dispatch::run([this] { Form_Load(); });
}

FormWindow& Form::window() {
    Load();
    return *m_window;
}

bool Form::IsVisible() const {
    return m_window && m_window->isVisible();
}

void Form::Show() {
    Load();
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    QApplication::setActiveWindow(m_window);
    raiseActivate();
}

void Form::raiseActivate() {
    if (activeForm == this)
        return;
    activeForm = this;
    Dispatch::run([this] { Form_Activate(); });
}

void Form::windowActivated() {
    if (IsVisible())
        raiseActivate();
}

void Form::helpKeyPressed() {
    Dispatch::run([this] { showHelp(); });
}

void Form::Hide() {
    if (m_window)
        m_window->hide();
}

void Form::Refresh() {
    if (m_window && m_window->isVisible())
        m_window->repaint();
}

void Form::Unload() {
    if (!IsLoaded())
        return;
    int cancel = 0;
    Dispatch::run([&] { Form_QueryUnload(cancel, FromCode); });
    if (cancel == 0)
        destroyWindow();
}

bool Form::userClosing() {
    int cancel = 0;
    Dispatch::run([&] { Form_QueryUnload(cancel, FromControlMenu); });
    if (cancel != 0)
        return false;
    destroyWindow();
    return true;
}

void Form::destroyWindow() {
    if (!m_window)
        return;
    FormWindow* window = m_window;
    m_window = nullptr;
    loadedForms().removeOne(this);
    if (activeForm == this)
        activeForm = nullptr;
    window->hide();
    // The window may be in the middle of its own event (a click, a close).
    window->deleteLater();
}
