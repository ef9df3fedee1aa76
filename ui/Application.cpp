/*
 * Sets up Qt, runs the main window's event loop and reports exceptions, all through one global
 * object. Initialize must come before the main window is created, since widgets need a live
 * QApplication; Run then shows that window. Shutdown takes it all down and runs again from the
 * destructor, finding empty pointers.
 */
#include "Application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <QWidget>

#include <cstdio>

TApplication Application;

TApplication::~TApplication() { Shutdown(); }

void TApplication::Shutdown()
{
    // Widgets must go before the QApplication, and the translator detaches from it while it still
    // exists.
    MainForm.reset();
    QtTranslation.reset();
    App.reset();
}

void TApplication::Initialize(int &argc, char **argv)
{
    // Qt keeps references to argc and argv, so both must outlive App.
    if (!App && !QApplication::instance())
        App = std::make_unique<QApplication>(argc, argv);
    // The window speaks Russian whatever the session's language, and so do
    // Qt's own dialogs and buttons; without the translation they stay English.
    if (!QtTranslation && (QtTranslation = LoadQtTranslation()))
        QCoreApplication::installTranslator(QtTranslation.get());
}

std::unique_ptr<QTranslator> LoadQtTranslation()
{
    auto translation = std::make_unique<QTranslator>();
    if (!translation->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translation;
}

int TApplication::Run()
{
    if (!MainForm)
        return 0;
    MainForm->show();
    return QApplication::exec();
}

void TApplication::ShowException(const Exception &e)
{
    // The cast also gives null for a plain QCoreApplication, which cannot show widgets.
    if (!qobject_cast<QApplication *>(QApplication::instance())) {
        std::fprintf(stderr, "%s\n", e.what());
        return;
    }
    QWidget *parent = QApplication::activeWindow();
    if (!parent)
        parent = MainForm.get();
    const QString title = parent ? parent->windowTitle() : QString();
    QMessageBox box(QMessageBox::Critical, title, QString::fromStdString(e.Message), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText); // the message may quote what the user typed
    box.exec();
}
