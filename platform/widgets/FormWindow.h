#pragma once

#include <QPointer>
#include <QWidget>

class Form;
class QMenuBar;
class QStatusBar;
class QPushButton;

// Puts a top-level window in the middle of the primary screen's free area.
void centreOnScreen(QWidget& window);

// The top-level window of a loaded form. Controls go on client(); the menu bar, when
// the form has one, sits above it. Enter presses the default button (or the button
// that has the focus), Esc the cancel button, F1 opens the form's help and F10 its
// menu bar.
class FormWindow : public QWidget {
    Q_OBJECT
public:
    enum class Border { Fixed, Sizable };

    explicit FormWindow(Form& form);

    QWidget* client() const { return m_client; }
    QMenuBar* menuBar();
    // A status bar at the window's foot; made before the design size is set, it adds its
    // height to the window.
    QStatusBar* statusBar();

    // The designed outer size in twips; the client area grows where the controls need it.
    void setDesignSize(int widthTwips, int heightTwips, Border border);
    void setDefaultButton(QPushButton* button);
    void setCancelButton(QPushButton* button);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openMenuBar();
    void leaveMenuBar();
    void giveFocusBackFromIdleBar();

    Form& m_form;
    QWidget* m_client;
    QMenuBar* m_menuBar = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QPushButton* m_defaultButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_menuBarLit = false;
    QPointer<QWidget> m_focusBeforeMenuBar;
};
