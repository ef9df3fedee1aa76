#pragma once

#include "Exception.h"

#include <QApplication>

#include <memory>

class QTranslator;
class QWidget;

// Our stand-in for the toolkit's application object: it owns the Qt
// application and the main window, and shows exceptions to the user.
class TApplication {
public:
    TApplication() = default;
    ~TApplication();
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    // Qt takes its own options (-platform, -style...) from the arguments.
    void Initialize(int &argc, char **argv);

    // Creates the main window; the application owns it.
    template <typename Form>
    void CreateForm(Form *&reference)
    {
        auto form = std::make_unique<Form>();
        reference = form.get();
        MainForm = std::move(form);
    }

    // Shows the main window and dispatches events until it is closed.
    int Run();

    // Destroys the main window and the Qt application. Called at the end of
    // the entry: at static destruction Qt's own globals are already gone.
    void Shutdown();

    // A modal error box with the message; on the terminal before Initialize.
    void ShowException(const Exception &e);

    // Runs action; an exception it lets out is shown, and the result is false.
    template <typename Action>
    bool Guard(Action &&action)
    {
        try {
            action();
            return true;
        } catch (const Exception &e) {
            ShowException(e);
        } catch (...) {
            ShowException(Exception());
        }
        return false;
    }

private:
    std::unique_ptr<QApplication> App;
    std::unique_ptr<QTranslator> QtTranslation;
    std::unique_ptr<QWidget> MainForm;
};

extern TApplication Application;

// Qt's Russian translation, for the texts Qt writes itself (dialog buttons,
// command-line messages); null when it is not installed. Install it on the
// running application and keep it while the application lives.
std::unique_ptr<QTranslator> LoadQtTranslation();
