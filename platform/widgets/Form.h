#pragma once

#include <QString>
#include <QtGlobal>

class FormWindow;

// A form of the program: one object for the whole run, whose window and controls exist
// only while it is loaded. Load creates them from their design values and runs Load;
// Unload raises QueryUnload and destroys them; the object's own variables survive.
class Form {
public:
    // QueryUnload close reasons.
    static constexpr int FromControlMenu = 0; // the user closed the window
    static constexpr int FromCode = 1;        // the program unloads the form

    explicit Form(QString name);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    void Load();
    // Loads if needed, shows modeless and activates (Activate runs unless the form
    // already was the active one).
    void Show();
    void Hide();
    void Unload();
    // Paints the window at once.
    void Refresh();

    bool IsLoaded() const { return m_window != nullptr; }
    bool IsVisible() const;
    const QString& name() const { return m_name; }
    // The window; loads the form first, as any reference to a control does.
    FormWindow& window();

    // The help topic that F1 opens on this form; 0 stands for the help book's contents.
    qint32 HelpContextID = 0;

protected:
    // Creates the controls with their design values.
    virtual void build(FormWindow& window) = 0;
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_QueryUnload(int& cancel, int unloadMode) = 0;
    // F1 on the form: the program opens its help book at HelpContextID.
    virtual void showHelp() {}

private:
    friend class FormWindow;
    void raiseActivate();
    void windowActivated();
    void helpKeyPressed();
    bool userClosing();
    void destroyWindow();

    QString m_name;
    FormWindow* m_window = nullptr;
};

// The loaded forms in the order in which they were loaded.
namespace Forms {
int Count();
Form& At(int index);
} // namespace Forms
