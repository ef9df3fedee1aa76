// «Пошаговый разбор» on the real windows: opened from the main window,
// following its commands, stepped with the keys and buttons, the tree, the
// check of a student's POLIZ, the report, and the error marked in Edit1.
#include "ExpressionTree.h"
#include "FormFixture.h"
#include "MarkedLine.h"
#include "ReportFile.h"
#include "StepIcons.h"
#include "StepsModel.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <cmath>

using namespace FormFixture;

Q_DECLARE_METATYPE(TReportFormat)
Q_DECLARE_METATYPE(TStepSign)

namespace {

// What an icon shows at a button's size and the given pixel ratio.
QImage Drawn(const QIcon &icon, qreal ratio = 1.0, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(16, 16), ratio, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The share of the picture's pixels that are not transparent.
double Inked(const QImage &image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 0;
    return image.isNull() ? 0.0 : double(inked) / (image.width() * image.height());
}

} // namespace

class StepsWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    void Build(const QString &expression) { FormFixture::Build(form.get(), expression); }
    void TypicalUse()
    {
        Build("a+b*2");
        TypeIntoCell(form->StringGrid2, 1, 1, "3");
        TypeIntoCell(form->StringGrid2, 1, 2, "4");
        QVERIFY(Click(form->Button4).isEmpty());
        QVERIFY(Click(form->Button3).isEmpty());
        QCOMPARE(form->Edit4->text(), QStringLiteral("11"));
    }
    TStepsWindow *OpenSteps()
    {
        QTest::mouseClick(form->ButtonSteps, Qt::LeftButton);
        TStepsWindow *steps = form->StepsWindow;
        if (steps) {
            QApplication::setActiveWindow(steps);
            steps->TranslationView->setFocus();
        }
        return steps;
    }
    static QStringList Row(const QAbstractItemModel *model, int row, const QList<int> &columns)
    {
        QStringList cells;
        for (const int column : columns)
            cells << model->data(model->index(row, column)).toString();
        return cells;
    }
    static QList<QStringList> Rows(const QAbstractItemModel *model, const QList<int> &columns)
    {
        QList<QStringList> rows;
        for (int r = 0; r < model->rowCount(); ++r)
            rows << Row(model, r, columns);
        return rows;
    }
    static void Key(TStepsWindow *steps, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target && target->window() == steps ? target : steps, key, modifiers);
    }

    static bool RowShown(QTableView *view)
    {
        const QRect row = view->visualRect(view->currentIndex());
        return view->currentIndex().isValid() && view->viewport()->rect().contains(row);
    }
    static QString TooManyTokens()
    {
        QString expression;
        for (int i = 0; i < 30; ++i)
            expression += "x+";
        return expression;
    }
    static QString TooManyOperands()
    {
        QStringList names;
        for (int i = 1; i <= 20; ++i)
            names << QStringLiteral("v%1").arg(i);
        return names.join('+');
    }
    // Relative luminance and contrast ratio as the accessibility guidelines define them.
    static double Luminance(const QColor &c)
    {
        const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    }
    static double Contrast(const QColor &a, const QColor &b)
    {
        const double la = Luminance(a), lb = Luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

    void CheckTypicalRows(TStepsWindow *steps)
    {
        using T = TTranslationModel;
        const QList<QStringList> translation = {
            {"a", "операнд → в Полиз", "", "a"},
            {"+", "операция + → в стек", "+", "a"},
            {"b", "операнд → в Полиз", "+", "a b"},
            {"*", "операция * → в стек", "+ *", "a b"},
            {"2", "операнд → в Полиз", "+ *", "a b 2"},
            {"", "конец: стек → в Полиз", "+", "a b 2 *"},
            {"", "конец: стек → в Полиз", "", "a b 2 * +"},
        };
        QCOMPARE(Rows(steps->TranslationView->model(), {T::TokenColumn, T::ActionColumn, T::StackColumn, T::PolizColumn}),
                 translation);
        QCOMPARE(steps->TranslationView->model()->data(steps->TranslationView->model()->index(3, T::RuleColumn)),
                 QStringLiteral("в стеке + (1) ниже * (2): * в стек"));

        using E = TEvaluationModel;
        const QList<QStringList> evaluation = {
            {"a", "a = 3 → в стек", "[3]", "", ""},
            {"b", "b = 4 → в стек", "[3][4]", "", ""},
            {"2", "2 = 2 → в стек", "[3][4][2]", "", ""},
            {"*", "4 * 2 = 8", "[3][8]", "8", "8"},
            {"+", "3 + 8 = 11", "[11]", "11", "11"},
        };
        QCOMPARE(Rows(steps->EvaluationView->model(),
                      {E::EntryColumn, E::ActionColumn, E::StackColumn, E::ExactColumn, E::StoredColumn}),
                 evaluation);
        QCOMPARE(steps->EvaluationStatus->text(), QStringLiteral("Значение выражения: 11"));
        // The translation shows the POLIZ so far; the evaluation reads all of it.
        QCOMPARE(steps->PolizLine->Text(), QStringLiteral("a …"));
        steps->Tabs->setCurrentIndex(TStepsWindow::EvaluationTab);
        QCOMPARE(steps->PolizLine->Text(), QStringLiteral("a b 2 * +"));
    }

private slots:
    void initTestCase() { PinCLocale(); }
    void init() { form = OpenForm(); }
    void cleanup() { form.reset(); }

    void buttonInTheMainWindow()
    {
        QPushButton *button = form->ButtonSteps;
        QCOMPARE(button->objectName(), QStringLiteral("ButtonSteps"));
        QCOMPARE(button->geometry(), QRect(16, 440, 121, 33));
        QCOMPARE(button->text(), QStringLiteral("Пошагово…"));
        QVERIFY(button->sizeHint().width() <= button->width());
        QCOMPARE(button->font().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(button->font().pixelSize(), 15);
        QVERIFY(!button->font().bold());
        QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
        // Last in the tab order, after «Обнулить Таблицу»; then round to Edit1.
        form->Button5->setFocus();
        QTest::keyClick(form->Button5, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        QVERIFY(!form->StepsWindow); // made only when asked for
    }

    void tooltipsShowNamesAsTyped()
    {
        Build("<h1>x+y");
        TStepsWindow *steps = OpenSteps();
        QAbstractItemModel *model = steps->TranslationView->model();
        const QModelIndex token = model->index(0, TTranslationModel::TokenColumn);
        QCOMPARE(model->data(token).toString(), QStringLiteral("<h1>x"));
        QTextDocument shown; // a tooltip renders what looks like markup as markup
        shown.setHtml(model->data(token, Qt::ToolTipRole).toString());
        QCOMPARE(shown.toPlainText(), QStringLiteral("<h1>x"));
    }

    void longNamesElidedWithTheWholeTextInTheTooltip()
    {
        const QString name = QString(200, QLatin1Char('x'));
        Build(name + "+b");
        TypeIntoCell(form->StringGrid2, 1, 1, "1");
        TypeIntoCell(form->StringGrid2, 1, 2, "2");
        QVERIFY(Click(form->Button4).isEmpty());
        QVERIFY(Click(form->Button3).isEmpty());
        TStepsWindow *steps = OpenSteps();
        QVERIFY(QTest::qWaitForWindowExposed(steps));
        QTextDocument shown;
        const auto tip = [&](const QAbstractItemModel *model, int row, int column) {
            shown.setHtml(model->data(model->index(row, column), Qt::ToolTipRole).toString());
            return shown.toPlainText();
        };
        struct Cell {
            QTableView *view;
            int row;
            int column;
        };
        const QList<Cell> cells = {
            {steps->TranslationView, 0, TTranslationModel::TokenColumn},
            {steps->EvaluationView, 0, TEvaluationModel::EntryColumn},
            {steps->EvaluationView, 0, TEvaluationModel::ActionColumn},
            {steps->TranslationView, 1, TTranslationModel::PolizColumn},
        };
        for (const Cell &cell : cells) {
            const QAbstractItemModel *model = cell.view->model();
            const QString text = model->data(model->index(cell.row, cell.column)).toString();
            QVERIFY2(text.contains(name), qPrintable(text));
            QVERIFY2(cell.view->columnWidth(cell.column) < cell.view->fontMetrics().horizontalAdvance(text),
                     qPrintable(text));
            QVERIFY2(tip(model, cell.row, cell.column).startsWith(text), qPrintable(text));
        }
        // The columns beside the long one stay on the screen.
        QTableView *view = steps->TranslationView;
        QVERIFY(view->columnViewportPosition(TTranslationModel::PolizColumn) < view->viewport()->width());
    }

    // A pasted name is quoted whole in Edit4, cut in the step window's status lines.
    void statusLinesCutALongName()
    {
        const QString name(1000, QLatin1Char('n'));
        Build(name);
        QVERIFY(Click(form->Button5).isEmpty()); // the name is no longer in the table
        QVERIFY(Click(form->Button3).isEmpty());
        const QString message = QStringLiteral("операнд «%1» не найден в таблице, нажмите «Создать Полиз»");
        QCOMPARE(form->Edit4->text(), QStringLiteral("Ошибка: ") + message.arg(name));
        TStepsWindow *steps = OpenSteps();
        const QString cut = message.arg(name.left(200) + QStringLiteral("…(ещё 800 символов)"));
        QCOMPARE(steps->EvaluationStatus->text(), QStringLiteral("Ошибка: ") + cut);
        QCOMPARE(steps->TreeStatus->text(), QStringLiteral("Дерево выражения; вычисление остановилось: Ошибка: ") + cut);
        QVERIFY2(steps->RuleLine->text().size() < 400, qPrintable(steps->RuleLine->text().left(300)));
    }

    void opensOneWindowAndRaisesIt()
    {
        TStepsWindow *steps = OpenSteps();
        QVERIFY(steps);
        QVERIFY(QTest::qWaitForWindowExposed(steps));
        QVERIFY(steps->isWindow());
        QCOMPARE(steps->windowTitle(), QStringLiteral("Пошаговый разбор"));
        QCOMPARE(steps->windowModality(), Qt::NonModal);
        QVERIFY(form->isVisible());

        // Back to the main window, which still takes commands; a second click raises the same one.
        QApplication::setActiveWindow(form.get());
        Build("a+b");
        QCOMPARE(form->Edit3->text(), QStringLiteral("ab+"));
        QTest::mouseClick(form->ButtonSteps, Qt::LeftButton);
        QCOMPARE(form->StepsWindow, steps);
        QVERIFY(QTest::qWaitForWindowActive(steps));
        QCOMPARE(form->findChildren<TStepsWindow *>().size(), 1);

        // Closed and asked for again: the same window comes back.
        steps->close();
        QVERIFY(!steps->isVisible());
        QTest::mouseClick(form->ButtonSteps, Qt::LeftButton);
        QCOMPARE(form->StepsWindow, steps);
        QVERIFY(steps->isVisible());
    }

    void tablesOfTheTypicalUse_data()
    {
        QTest::addColumn<bool>("openFirst");
        QTest::newRow("opened before") << true;
        QTest::newRow("opened after") << false; // the steps were recorded all the same
    }
    void tablesOfTheTypicalUse()
    {
        QFETCH(bool, openFirst);
        TStepsWindow *steps = openFirst ? OpenSteps() : nullptr;
        TypicalUse();
        if (!openFirst)
            steps = OpenSteps();
        QVERIFY(steps);
        CheckTypicalRows(steps);
    }

    void followsEveryCommand()
    {
        TStepsWindow *steps = OpenSteps();
        QCOMPARE(steps->TranslationView->model()->rowCount(), 0);
        QCOMPARE(steps->PolizLine->Text(), QString());

        Build("a+b*2");
        QCOMPARE(steps->TranslationView->model()->rowCount(), 7);
        QCOMPARE(steps->EvaluationView->model()->rowCount(), 0);
        QCOMPARE(steps->ExpressionLine->Text(), QStringLiteral("a+b*2"));

        TypeIntoCell(form->StringGrid2, 1, 1, "3");
        QVERIFY(Click(form->Button4).isEmpty());
        const auto &operands = steps->Snapshot().Operands;
        QCOMPARE(operands.at(0), (std::pair<AnsiString, float>("a", 3.0f)));

        QVERIFY(Click(form->Button3).isEmpty());
        QCOMPARE(steps->EvaluationView->model()->rowCount(), 5);
        QCOMPARE(steps->Snapshot().Status, TReportStatus::Value);
        const QString changed = QStringLiteral("значения операндов изменены после вычисления: нажмите «ВЫЧИСЛИТЬ!!!»");
        QVERIFY(!steps->EvaluationStatus->text().contains(changed));

        // «Изменить Таблицу» without a new «ВЫЧИСЛИТЬ!!!»: the steps keep a = 3, and say so.
        TypeIntoCell(form->StringGrid2, 1, 1, "5");
        QVERIFY(Click(form->Button4).isEmpty());
        QCOMPARE(steps->EvaluationStatus->text(), QStringLiteral("Значение выражения: 1\n") + changed);
        QCOMPARE(steps->Snapshot().Operands.at(0), (std::pair<AnsiString, float>("a", 3.0f)));

        // The table is emptied, but the evaluation shown read a = 3.
        QVERIFY(Click(form->Button5).isEmpty());
        QCOMPARE(steps->Snapshot().Operands.at(0), (std::pair<AnsiString, float>("a", 3.0f)));
        QCOMPARE(steps->Snapshot().OperandsSince, TOperandsSince::Removed);
        const QString removed = QStringLiteral("операнды удалены из таблицы после вычисления: "
                                               "нажмите «Создать Полиз», затем «ВЫЧИСЛИТЬ!!!»");
        QCOMPARE(steps->EvaluationStatus->text(), QStringLiteral("Значение выражения: 1\n") + removed);
        QVERIFY(steps->TreeStatus->text().endsWith(removed));

        // A refused build: no steps, and the reason shown.
        QString tooLong;
        for (int i = 0; i < 30; ++i)
            tooLong += "x+";
        Type(form->Edit1, tooLong);
        QCOMPARE(Click(form->Button1).size(), 1);
        QCOMPARE(steps->TranslationView->model()->rowCount(), 0);
        QCOMPARE(steps->Snapshot().Status, TReportStatus::Refused);
    }

    void steppingMovesTheMarks_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("keys");      // H Home, E End, L Left, R Right, < ◀, > ▶
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("token");     // marked in the expression
        QTest::addColumn<QString>("entry");     // marked in the POLIZ
        QTest::addColumn<QString>("label");

        const int T = TStepsWindow::TranslationTab, E = TStepsWindow::EvaluationTab;
        QTest::newRow("translation: first") << T << "H" << 0 << "a" << "a" << "Шаг 1 из 7";
        QTest::newRow("translation: push +") << T << "HR" << 1 << "+" << "" << "Шаг 2 из 7";
        QTest::newRow("translation: button ▶") << T << "H>>" << 2 << "b" << "b" << "Шаг 3 из 7";
        QTest::newRow("translation: last, the drain") << T << "E" << 6 << "" << "+" << "Шаг 7 из 7";
        QTest::newRow("translation: back from the end") << T << "EL" << 5 << "" << "*" << "Шаг 6 из 7";
        QTest::newRow("translation: ◀ stops at the first") << T << "H<<" << 0 << "a" << "a" << "Шаг 1 из 7";
        QTest::newRow("translation: ▶ stops at the last") << T << "ERR>" << 6 << "" << "+" << "Шаг 7 из 7";
        QTest::newRow("evaluation: first") << E << "H" << 0 << "a" << "a" << "Шаг 1 из 5";
        QTest::newRow("evaluation: 4 * 2") << E << "ELL>" << 3 << "*" << "*" << "Шаг 4 из 5";
        QTest::newRow("evaluation: last") << E << "E" << 4 << "+" << "+" << "Шаг 5 из 5";
        QTest::newRow("evaluation: number 2") << E << "E<<" << 2 << "2" << "2" << "Шаг 3 из 5";
    }
    void steppingMovesTheMarks()
    {
        QFETCH(int, tab);
        QFETCH(QString, keys);
        QFETCH(int, step);
        QFETCH(QString, token);
        QFETCH(QString, entry);
        QFETCH(QString, label);
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        steps->Tabs->setCurrentIndex(tab);
        (tab == TStepsWindow::TranslationTab ? steps->TranslationView : steps->EvaluationView)->setFocus();
        for (const QChar k : keys) {
            switch (k.toLatin1()) {
            case 'H': Key(steps, Qt::Key_Home); break;
            case 'E': Key(steps, Qt::Key_End); break;
            case 'L': Key(steps, Qt::Key_Left); break;
            case 'R': Key(steps, Qt::Key_Right); break;
            case '<': if (steps->ButtonPrevious->isEnabled()) QTest::mouseClick(steps->ButtonPrevious, Qt::LeftButton); break;
            case '>': if (steps->ButtonNext->isEnabled()) QTest::mouseClick(steps->ButtonNext, Qt::LeftButton); break;
            }
        }
        QCOMPARE(steps->CurrentStep(), step);
        QCOMPARE(steps->ExpressionLine->MarkedText(), token);
        QCOMPARE(steps->PolizLine->MarkedText(), entry);
        QCOMPARE(steps->StepLabel->text(), label);
        QCOMPARE(steps->ButtonPrevious->isEnabled(), step > 0);
    }

    void keyboardOnly()
    {
        TypicalUse();
        // Tab from «Обнулить Таблицу» reaches the button, Space opens the window.
        form->Button5->setFocus();
        QTest::keyClick(form->Button5, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->ButtonSteps);
        QTest::keyClick(form->ButtonSteps, Qt::Key_Space);
        TStepsWindow *steps = form->StepsWindow;
        QVERIFY(steps);
        QApplication::setActiveWindow(steps);
        // The keys step at once, without a click into the table first.
        QCOMPARE(QApplication::focusWidget(), steps->TranslationView);
        Key(steps, Qt::Key_Right);
        QCOMPARE(steps->CurrentStep(), 1);
        // Ctrl+Tab turns to the next tab, whose table takes the keys.
        Key(steps, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(steps->Tabs->currentIndex(), int(TStepsWindow::EvaluationTab));
        Key(steps, Qt::Key_End);
        QCOMPARE(steps->CurrentStep(), 4);
        QCOMPARE(steps->PolizLine->MarkedText(), QStringLiteral("+"));
    }

    void tabVisitsEachControlOnce_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("order"); // after the tab bar, round to it
        const QStringList rest = {"ButtonPrevious", "ButtonNext", "ButtonPlay",   "PlaySpeed",  "PracticeMode",
                                  "ButtonSave",     "ButtonCopy", "StudentPoliz", "ButtonCheck"};
        // The stack drawn beside the table, and the tree so far, follow it.
        QTest::newRow("translation") << int(TStepsWindow::TranslationTab)
                                     << QStringList{"TranslationView", "OperationStack", "GrowingTree"} + rest;
        QTest::newRow("evaluation") << int(TStepsWindow::EvaluationTab)
                                    << QStringList{"EvaluationView", "ShowBits", "ValueStack", "GrowingTree"} + rest;
        QTest::newRow("tree") << int(TStepsWindow::TreeTab) << QStringList{"Tree", "ValueStack"} + rest;
    }
    void tabVisitsEachControlOnce()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, order);
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        steps->Tabs->setCurrentIndex(tab);
        Key(steps, Qt::Key_Right); // ◀ comes into play
        const int step = steps->CurrentStep();
        QTabBar *bar = steps->Tabs->tabBar();
        bar->setFocus();
        QStringList visited;
        for (int i = 0; i <= order.size(); ++i) {
            Key(steps, Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            if (focus == bar)
                break;
            visited << focus->objectName();
        }
        QCOMPARE(visited, order);
        QCOMPARE(QApplication::focusWidget(), bar);
        // Passing through the table moved no step.
        QCOMPARE(steps->CurrentStep(), step);
        QCOMPARE(steps->Tabs->currentIndex(), tab);
    }

    void enterOrSpacePressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        for (const char *button : {"ButtonPrevious", "ButtonNext", "ButtonPlay", "ButtonCheck", "ButtonCopy"})
            for (const auto &[name, key] : {std::pair{"Enter", Qt::Key_Return}, std::pair{"Space", Qt::Key_Space}})
                QTest::addRow("%s, %s", button, name) << QString::fromLatin1(button) << int(key);
    }
    void enterOrSpacePressesTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        steps->PlayTimer->setInterval(60000);
        Key(steps, Qt::Key_Right);
        Type(steps->StudentPoliz, "ab2*+");
        QGuiApplication::clipboard()->clear();
        auto *target = steps->findChild<QPushButton *>(button);
        QVERIFY(target);
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));
        if (button == "ButtonPrevious")
            QCOMPARE(steps->CurrentStep(), 0);
        else if (button == "ButtonNext")
            QCOMPARE(steps->CurrentStep(), 2);
        else if (button == "ButtonPlay")
            QVERIFY(steps->PlayTimer->isActive());
        else if (button == "ButtonCheck")
            QCOMPARE(steps->CheckResult->text(), QStringLiteral("Верно"));
        else
            QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("3 + 8 = 11")));
    }

    void everyControlHasASpokenName()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        QVERIFY2(SpeechlessControls(steps).isEmpty(), qPrintable(SpeechlessControls(steps).join("; ")));
        // The step buttons say words, not their arrows.
        QCOMPARE(SpokenName(steps->ButtonPrevious), QStringLiteral("Назад"));
        QCOMPARE(SpokenName(steps->ButtonNext), QStringLiteral("Вперёд"));
        QCOMPARE(SpokenName(steps->TranslationView), QStringLiteral("Шаги трансляции"));
        QCOMPARE(SpokenName(steps->EvaluationView), QStringLiteral("Шаги вычисления"));
        QCOMPARE(SpokenName(steps->Tree), QStringLiteral("Дерево выражения"));
        // A combo box is named in its own right and by the label that is bound to it.
        QCOMPARE(steps->PlaySpeed->accessibleName(), QStringLiteral("Скорость"));
        QStringList labels;
        for (const auto &[label, relation] :
             QAccessible::queryAccessibleInterface(steps->PlaySpeed)->relations(QAccessible::Label))
            labels << label->text(QAccessible::Name);
        QCOMPARE(labels, QStringList{"Скорость:"});
    }

    void playIsAButtonThatSaysWhatItDoes()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        steps->PlayTimer->setInterval(60000);
        QAccessibleInterface *play = QAccessible::queryAccessibleInterface(steps->ButtonPlay);
        QVERIFY(play);
        QCOMPARE(play->role(), QAccessible::Button); // a checkable one is read as a check box
        QVERIFY(!play->state().checkable);
        const auto expect = [&](TStepSign sign, const QString &name, bool playing) {
            QCOMPARE(steps->ButtonPlay->text(), QString());
            QCOMPARE(Drawn(steps->ButtonPlay->icon()), Drawn(StepIcon(sign)));
            QCOMPARE(play->text(QAccessible::Name), name);
            QCOMPARE(steps->Playing(), playing);
        };
        expect(TStepSign::Play, "Воспроизвести", false);
        QTest::mouseClick(steps->ButtonPlay, Qt::LeftButton);
        expect(TStepSign::Pause, "Пауза", true);
        QTest::mouseClick(steps->ButtonPlay, Qt::LeftButton);
        expect(TStepSign::Play, "Воспроизвести", false);
        // Played to the end, it turns back by itself.
        steps->PlayTimer->setInterval(1);
        QTest::mouseClick(steps->ButtonPlay, Qt::LeftButton);
        QTRY_VERIFY(!steps->Playing());
        expect(TStepSign::Play, "Воспроизвести", false);
    }

    // No sign that a font may lack: each step control is an icon, drawn at any pixel ratio, with its name.
    void stepControlsAreDrawnNotWritten_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<TStepSign>("sign");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip");
        QTest::newRow("back") << "ButtonPrevious" << TStepSign::Previous << "Назад" << "Шаг назад (←)";
        QTest::newRow("forward") << "ButtonNext" << TStepSign::Next << "Вперёд" << "Шаг вперёд (→)";
        QTest::newRow("play") << "ButtonPlay" << TStepSign::Play << "Воспроизвести"
                              << "Показать шаги по одному; ещё раз — остановить";
    }
    void stepControlsAreDrawnNotWritten()
    {
        QFETCH(QString, button);
        QFETCH(TStepSign, sign);
        QFETCH(QString, name);
        QFETCH(QString, tip);
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        auto *control = steps->findChild<QPushButton *>(button);
        QVERIFY(control);
        QCOMPARE(control->text(), QString());
        QCOMPARE(SpokenName(control), name);
        QCOMPARE(control->toolTip(), tip);
        QCOMPARE(Drawn(control->icon()), Drawn(StepIcon(sign)));
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            const QImage image = Drawn(control->icon(), ratio);
            QCOMPARE(image.size(), QSize(16, 16) * ratio); // drawn at the ratio, not scaled up
            QVERIFY2(Inked(image) > 0.15 && Inked(image) < 0.85, qPrintable(QString::number(Inked(image))));
        }
        // A disabled button greys its sign as it would its text.
        QVERIFY(Drawn(control->icon(), 1.0, QIcon::Disabled) != Drawn(control->icon()));
    }

    void eachSignIsItsOwn()
    {
        const QList<TStepSign> signs{TStepSign::Previous, TStepSign::Next, TStepSign::Play, TStepSign::Pause};
        for (qsizetype i = 0; i < signs.size(); ++i)
            for (qsizetype j = i + 1; j < signs.size(); ++j)
                QVERIFY2(Drawn(StepIcon(signs[i])) != Drawn(StepIcon(signs[j])), qPrintable(QStringLiteral("%1, %2").arg(i).arg(j)));
    }

    void speedChoiceSetsTheTimeOfAStep_data()
    {
        QTest::addColumn<int>("key"); // 0: none
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("interval");
        QTest::newRow("faster") << int(Qt::Key_Up) << "0,5 с/шаг" << 500;
        QTest::newRow("as it opens") << 0 << "1 с/шаг" << 1000;
        QTest::newRow("slower") << int(Qt::Key_Down) << "2 с/шаг" << 2000;
    }
    void speedChoiceSetsTheTimeOfAStep()
    {
        QFETCH(int, key);
        QFETCH(QString, shown);
        QFETCH(int, interval);
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        steps->PlaySpeed->setFocus();
        if (key)
            Key(steps, Qt::Key(key));
        QCOMPARE(steps->PlaySpeed->currentText(), shown);
        QTest::mouseClick(steps->ButtonPlay, Qt::LeftButton);
        QVERIFY(steps->Playing());
        QCOMPARE(steps->PlayTimer->interval(), interval);
        QTest::mouseClick(steps->ButtonPlay, Qt::LeftButton);
    }

    void escapeClosesTheWindow_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("table") << "TranslationView";
        QTest::newRow("typed POLIZ") << "StudentPoliz";
        QTest::newRow("speed") << "PlaySpeed";
    }
    void escapeClosesTheWindow()
    {
        QFETCH(QString, focus);
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        Type(steps->StudentPoliz, "ab+");
        steps->findChild<QWidget *>(focus)->setFocus();
        Key(steps, Qt::Key_Escape);
        QVERIFY(!steps->isVisible());
        QVERIFY(form->isVisible());
    }

    void arrowsOnTheTabBarTurnTheTabs()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        Key(steps, Qt::Key_Right);
        QCOMPARE(steps->CurrentStep(), 1);
        steps->Tabs->tabBar()->setFocus();
        for (const auto &[key, tab] : {std::pair{Qt::Key_Right, TStepsWindow::EvaluationTab},
                                       std::pair{Qt::Key_Right, TStepsWindow::TreeTab},
                                       std::pair{Qt::Key_Left, TStepsWindow::EvaluationTab},
                                       std::pair{Qt::Key_Left, TStepsWindow::TranslationTab}}) {
            Key(steps, key);
            QCOMPARE(steps->Tabs->currentIndex(), int(tab));
        }
        QCOMPARE(steps->CurrentStep(), 1); // no step moved meanwhile
    }

    void currentRowStaysInViewAfterAResize()
    {
        QString longest = "v0";
        for (int i = 1; i < 25; ++i)
            longest += QStringLiteral("*v%1").arg(i % 10);
        Build(longest);
        TStepsWindow *steps = OpenSteps();
        QVERIFY(QTest::qWaitForWindowExposed(steps));
        Key(steps, Qt::Key_End);
        QVERIFY(RowShown(steps->TranslationView));
        steps->resize(steps->minimumSize());
        QTRY_VERIFY(RowShown(steps->TranslationView));
    }

    void refusalIsSaidOnEveryTab_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("too many tokens") << TooManyTokens();
        QTest::newRow("too many operands") << TooManyOperands();
    }
    void refusalIsSaidOnEveryTab()
    {
        QFETCH(QString, expression);
        TStepsWindow *steps = OpenSteps();
        QApplication::setActiveWindow(form.get());
        Type(form->Edit1, expression);
        QCOMPARE(Click(form->Button1).size(), 1);
        QCOMPARE(steps->Snapshot().Status, TReportStatus::Refused);
        const QString refusal = QStringLiteral("Полиз не построен: ") + QString::fromStdString(Arith.Error);
        for (const int tab : {TStepsWindow::TranslationTab, TStepsWindow::EvaluationTab, TStepsWindow::TreeTab}) {
            steps->Tabs->setCurrentIndex(tab);
            QStringList said;
            for (QLabel *label : steps->Tabs->widget(tab)->findChildren<QLabel *>())
                if (label->isVisible())
                    said << label->text();
            QVERIFY2(said.contains(refusal), qPrintable(QString::number(tab) + ": " + said.join(" | ")));
            QVERIFY2(!steps->StepLabel->text().contains(QStringLiteral("нажмите")), qPrintable(steps->StepLabel->text()));
        }
        QCOMPARE(steps->Tree->accessibleDescription(), refusal); // what the empty tree shows
        QVERIFY(!steps->PolizLine->accessibleName().contains(QStringLiteral("пуст")));

        // Built again: the refusal goes.
        QApplication::setActiveWindow(form.get());
        Build("a+b");
        QCOMPARE(steps->TranslationStatus->text(), QStringLiteral("Полиз построен: элементов 3."));
    }

    // What will stop the evaluation is said at the translation, in words on
    // its row and in the tab's status; after a failure the evaluation tab
    // opens at the row that names it.
    void faultsAreSaidWhereTheyEnter_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("status");
        QTest::newRow("stray )") << "a)" << 1 << "Вычисление остановится: лексема 2 «)»: непарная )";
        QTest::newRow("operand after operand") << "a b" << 1 << "Вычисление остановится: лексема 2 «b»: операнд сразу после операнда";
        QTest::newRow("unpaired (") << "(a" << 2 << "Вычисление остановится: в конце выражения: непарная (";
    }
    void faultsAreSaidWhereTheyEnter()
    {
        QFETCH(QString, expression);
        QFETCH(int, row);
        QFETCH(QString, status);
        TStepsWindow *steps = OpenSteps();
        QApplication::setActiveWindow(form.get());
        Build(expression);
        QVERIFY2(steps->TranslationStatus->isVisible() && steps->TranslationStatus->text().startsWith(status),
                 qPrintable(steps->TranslationStatus->text()));
        const QAbstractItemModel *model = steps->TranslationView->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString remark = model->index(r, TTranslationModel::RemarkColumn).data().toString();
            QCOMPARE(remark.startsWith(QStringLiteral("ошибка: ")), r == row);
        }
    }
    void evaluationOpensAtItsError()
    {
        TStepsWindow *steps = OpenSteps();
        QApplication::setActiveWindow(form.get());
        Build("1+4/0");
        QVERIFY(Click(form->Button3).isEmpty());
        steps->Tabs->setCurrentIndex(TStepsWindow::EvaluationTab);
        const QModelIndex current = steps->EvaluationView->currentIndex();
        QCOMPARE(current.row(), steps->EvaluationView->model()->rowCount() - 1);
        QCOMPARE(current.siblingAtColumn(TEvaluationModel::ActionColumn).data().toString(),
                 QStringLiteral("4 / 0: деление на ноль"));
        // The stack as the division found it: 1, 4 and 0.
        QCOMPARE(current.siblingAtColumn(TEvaluationModel::StackColumn).data().toString(), QStringLiteral("[1][4][0]"));
    }

    void dimmedEntriesStayReadable_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("base");
        QTest::newRow("the window's own") << QColor() << QColor();
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("dark theme") << QColor(224, 224, 224) << QColor(32, 32, 32);
        QTest::newRow("navy on cream") << QColor(0, 0, 128) << QColor(255, 250, 230);
    }
    void dimmedEntriesStayReadable()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, base);
        Build("a+b*2");
        TStepsWindow *steps = OpenSteps();
        Key(steps, Qt::Key_Home); // the entries after the first are dimmed
        TMarkedLine *line = steps->PolizLine;
        if (text.isValid()) {
            QPalette palette = line->palette();
            palette.setColor(QPalette::WindowText, text);
            palette.setColor(QPalette::Base, base);
            line->setPalette(palette);
        }
        const QColor background = line->palette().color(QPalette::Base);
        const QColor dim = line->DimColour();
        QVERIFY2(Contrast(dim, background) >= 4.5, qPrintable(QString::number(Contrast(dim, background))));
        // Still told apart from the entries reached.
        QVERIFY(Contrast(dim, line->palette().color(QPalette::WindowText)) > 1.5);
    }

    void unchangedRefreshKeepsTheStep()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        steps->Tabs->setCurrentIndex(TStepsWindow::EvaluationTab);
        Key(steps, Qt::Key_End);
        const int last = steps->CurrentStep();
        QVERIFY(last > 0);
        // «Изменить Таблицу» and «ВЫЧИСЛИТЬ!!!» again with the same values: the same rows, the same step.
        QApplication::setActiveWindow(form.get());
        QVERIFY(Click(form->Button4).isEmpty());
        QVERIFY(Click(form->Button3).isEmpty());
        QCOMPARE(steps->CurrentStep(), last);
    }

    void treeStatus_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("evaluate");
        QTest::addColumn<QString>("status");
        QTest::newRow("built") << "a+b" << false
                               << "Дерево выражения. Значения узлов появятся после «ВЫЧИСЛИТЬ!!!».";
        QTest::newRow("evaluated") << "a+b" << true
                                   << "Дерево выражения; значение узла появляется на шаге вычисления, который его вычислил.";
        QTest::newRow("failed in the middle")
            << "a/(b-b)*2" << true << "Дерево выражения; вычисление остановилось: Ошибка: деление на ноль";
    }
    void treeStatus()
    {
        QFETCH(QString, expression);
        QFETCH(bool, evaluate);
        QFETCH(QString, status);
        Build(expression);
        if (evaluate)
            QVERIFY(Click(form->Button3).isEmpty());
        TStepsWindow *steps = OpenSteps();
        steps->Tabs->setCurrentIndex(TStepsWindow::TreeTab);
        QCOMPARE(steps->TreeStatus->text(), status);
    }

    void bigTreeScrollsToTheMarkedNode_data()
    {
        QTest::addColumn<QString>("expression"); // of 49 tokens
        QTest::addColumn<bool>("refusedFirst");  // the window showed a refused build before the big one
        QTest::addColumn<int>("tab");            // shown meanwhile
        QString deep = "v0";
        for (int i = 1; i < 25; ++i)
            deep += QStringLiteral("*v%1").arg(i % 10);
        const QString wide = "a+b*c-d/e+f*g-h/i+j*k-l/m+n*o-p/q+r*s-a/b+c*d-e/f";
        const int tree = TStepsWindow::TreeTab, table = TStepsWindow::TranslationTab;
        QTest::newRow("deep, opened on it") << deep << false << tree;
        QTest::newRow("deep, after a refusal, on the tree") << deep << true << tree;
        QTest::newRow("deep, after a refusal, on the table") << deep << true << table;
        QTest::newRow("wide, opened on it") << wide << false << tree;
        QTest::newRow("wide, after a refusal, on the tree") << wide << true << tree;
        QTest::newRow("wide, after a refusal, on the table") << wide << true << table;
    }
    void bigTreeScrollsToTheMarkedNode()
    {
        QFETCH(bool, refusedFirst);
        QFETCH(int, tab);
        if (refusedFirst) {
            QString tooLong;
            for (int i = 0; i < 30; ++i)
                tooLong += "x+";
            Type(form->Edit1, tooLong);
            QCOMPARE(Click(form->Button1).size(), 1);
            TStepsWindow *steps = OpenSteps();
            steps->Tabs->setCurrentIndex(tab);
            QVERIFY(QTest::qWaitForWindowExposed(steps));
            QCoreApplication::processEvents();
        }
        QFETCH(QString, expression);
        QApplication::setActiveWindow(form.get());
        Build(expression);
        QVERIFY(Click(form->Button3).isEmpty());
        // An open window follows the commands; a closed one is opened now.
        TStepsWindow *steps = refusedFirst ? form->StepsWindow : OpenSteps();
        QApplication::setActiveWindow(steps);
        steps->Tabs->setCurrentIndex(TStepsWindow::TreeTab);
        auto *area = qobject_cast<QScrollArea *>(steps->Tree->parentWidget()->parentWidget());
        QVERIFY(area);
        // Never drawn below its smallest scale: what does not fit scrolls.
        const auto fits = [&] {
            const QSize least = steps->Tree->minimumSizeHint();
            return steps->Tree->width() >= least.width() && steps->Tree->height() >= least.height();
        };
        QTRY_VERIFY(fits());
        auto shown = [&] {
            const QRect mark = steps->Tree->MarkRect();
            return !mark.isEmpty() &&
                   area->viewport()->rect().contains(QRect(steps->Tree->mapTo(area->viewport(), mark.topLeft()), mark.size()));
        };
        // The first operand at the bottom left, then the root at the top right.
        for (const Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Home}) {
            Key(steps, key);
            QTRY_VERIFY(shown());
        }
        QCOMPARE(steps->Tree->MarkedEntry(), 0);
    }

    void playOnlyWhereThereIsSomethingToPlay_data()
    {
        QTest::addColumn<QString>("expression"); // null: nothing built
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing built") << QString() << false;
        QTest::newRow("a single operand") << "a" << false;
        QTest::newRow("two steps") << "(a)" << true;
    }
    void playOnlyWhereThereIsSomethingToPlay()
    {
        QFETCH(QString, expression);
        QFETCH(bool, enabled);
        if (!expression.isNull())
            Build(expression);
        TStepsWindow *steps = OpenSteps();
        QCOMPARE(steps->ButtonPlay->isEnabled(), enabled);
    }

    void closingStopsThePlay()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        steps->PlayTimer->setInterval(60000);
        QTest::mouseClick(steps->ButtonPlay, Qt::LeftButton);
        QVERIFY(steps->PlayTimer->isActive());
        steps->close();
        QVERIFY(!steps->PlayTimer->isActive());
        QVERIFY(!steps->Playing());
    }

    void selectingARowMarksItsToken()
    {
        Build("длина+ш*2");
        TStepsWindow *steps = OpenSteps();
        QTableView *view = steps->TranslationView;
        const QRect cell = view->visualRect(view->model()->index(2, TTranslationModel::ActionColumn));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(steps->CurrentStep(), 2);
        QCOMPARE(steps->ExpressionLine->MarkedText(), QStringLiteral("ш"));
        QCOMPARE(steps->PolizLine->MarkedText(), QStringLiteral("ш"));
        // The entries this step has not produced yet are not given away.
        QCOMPARE(steps->PolizLine->Text(), QStringLiteral("длина ш …"));
        // A screen reader hears the lines and their marks.
        QCOMPARE(SpokenName(steps->ExpressionLine), QStringLiteral("Выражение: длина+ш*2"));
        QCOMPARE(SpokenName(steps->PolizLine), QStringLiteral("Полиз: длина ш …"));
        QAccessibleInterface *poliz = QAccessible::queryAccessibleInterface(steps->PolizLine);
        QCOMPARE(poliz->text(QAccessible::Description), QStringLiteral("отмечено «ш»; ещё не пройдено: …"));
    }

    void playShowsEachStepAndStopsAtTheLast()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        steps->Tabs->setCurrentIndex(TStepsWindow::EvaluationTab);
        QCOMPARE(steps->PlayTimer->interval(), 1000); // about one step a second
        steps->PlayTimer->setInterval(5);
        QList<int> seen;
        connect(steps->EvaluationView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [&seen](const QModelIndex &current) { seen << current.row(); });
        Key(steps, Qt::Key_End);
        seen.clear();
        QTest::mouseClick(steps->ButtonPlay, Qt::LeftButton); // from the last it starts over
        QVERIFY(steps->PlayTimer->isActive());
        QTRY_VERIFY(!steps->PlayTimer->isActive());
        QCOMPARE(seen, (QList<int>{0, 1, 2, 3, 4}));
        QVERIFY(!steps->Playing());

        // A second click stops it where it is.
        steps->PlayTimer->setInterval(60000);
        QTest::mouseClick(steps->ButtonPlay, Qt::LeftButton);
        QVERIFY(steps->PlayTimer->isActive());
        QTest::mouseClick(steps->ButtonPlay, Qt::LeftButton);
        QVERIFY(!steps->PlayTimer->isActive());
        QCOMPARE(steps->CurrentStep(), 0);
    }

    void evaluationShowsTheRounding()
    {
        Build("1/3");
        QVERIFY(Click(form->Button3).isEmpty());
        TStepsWindow *steps = OpenSteps();
        const QAbstractItemModel *model = steps->EvaluationView->model();
        const int division = 2;
        QCOMPARE(model->data(model->index(division, TEvaluationModel::ExactColumn)).toString(),
                 QStringLiteral("0.3333333333333333"));
        QCOMPARE(model->data(model->index(division, TEvaluationModel::StoredColumn)).toString(),
                 QStringLiteral("0.33333334"));
        QVERIFY(model->data(model->index(division, TEvaluationModel::StoredColumn), Qt::BackgroundRole).isValid());
        QVERIFY(!model->data(model->index(0, TEvaluationModel::StoredColumn), Qt::BackgroundRole).isValid());

        // The bits on demand.
        QVERIFY(steps->EvaluationView->isColumnHidden(TEvaluationModel::BitsColumn));
        steps->Tabs->setCurrentIndex(TStepsWindow::EvaluationTab);
        QTest::mouseClick(steps->ShowBits, Qt::LeftButton);
        QVERIFY(!steps->EvaluationView->isColumnHidden(TEvaluationModel::BitsColumn));
        QCOMPARE(model->data(model->index(division, TEvaluationModel::BitsColumn)).toString(), QStringLiteral("3EAAAAAB"));
        QCOMPARE(model->data(model->index(0, TEvaluationModel::BitsColumn)).toString(), QStringLiteral("3F800000"));
        QCOMPARE(model->data(model->index(division, TEvaluationModel::RoundedColumn)).toString(), QStringLiteral("да"));
        QCOMPARE(model->data(model->index(0, TEvaluationModel::RoundedColumn)).toString(), QString());
    }

    // The window and the report show the same columns, and the same cells but
    // the value stack, which each medium joins its own way.
    void stepTablesAsTheReportWritesThem()
    {
        Build("1/3+a");
        TypeIntoCell(form->StringGrid2, 1, 1, "2");
        QVERIFY(Click(form->Button4).isEmpty());
        QVERIFY(Click(form->Button3).isEmpty());
        TStepsWindow *steps = OpenSteps();

        // Markdown: «| heading | heading |» under each table's title.
        const QString markdown = QString::fromStdString(Report(TReportFormat::Markdown, steps->Snapshot()));
        const auto mdHeadings = [&](const QString &title) {
            const qsizetype at = markdown.indexOf(QStringLiteral("### ") + title + QStringLiteral("\n\n"));
            if (at < 0)
                return QStringList();
            const qsizetype from = markdown.indexOf(QLatin1Char('|'), at);
            const QString line = markdown.mid(from, markdown.indexOf(QLatin1Char('\n'), from) - from);
            return line.mid(2, line.size() - 4).split(QStringLiteral(" | "));
        };
        const auto headings = [](const QAbstractItemModel *model) {
            QStringList list;
            for (int c = 0; c < model->columnCount(); ++c)
                list << model->headerData(c, Qt::Horizontal).toString();
            return list;
        };
        const QAbstractItemModel *translation = steps->TranslationView->model();
        const QAbstractItemModel *evaluation = steps->EvaluationView->model();
        QCOMPARE(headings(translation), mdHeadings(QStringLiteral("Трансляция")));
        QCOMPARE(headings(evaluation), mdHeadings(QStringLiteral("Вычисление")));
        QCOMPARE(headings(evaluation).at(TEvaluationModel::EntryColumn), QStringLiteral("Элемент"));

        // CSV: the step tables are the last two; no cell here holds a comma or a quote.
        const QStringList tables =
            QString::fromStdString(Report(TReportFormat::Csv, steps->Snapshot())).split(QStringLiteral("\r\n\r\n"));
        QCOMPARE(tables.size(), 7);
        const auto csvRows = [&](int table) {
            QList<QStringList> rows;
            for (const QString &line : tables.at(table).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                rows << line.split(QLatin1Char(','));
            return rows;
        };
        // CSV writes text that begins as a formula does, as + does, after an apostrophe.
        const auto shown = [](const QString &cell) {
            return cell.startsWith(QLatin1Char('\'')) ? cell.mid(1) : cell;
        };
        const auto compareRows = [&](const QAbstractItemModel *model, const QList<QStringList> &csv, int skipped) {
            QCOMPARE(csv.size(), model->rowCount() + 1);
            QCOMPARE(csv.at(0).mid(1), headings(model).mid(1)); // CSV names the table in its first heading
            for (int r = 0; r < model->rowCount(); ++r)
                for (int c = 0; c < model->columnCount(); ++c)
                    if (c != skipped)
                        QCOMPARE(model->data(model->index(r, c)).toString(), shown(csv.at(r + 1).at(c)));
        };
        compareRows(translation, csvRows(5), -1);
        compareRows(evaluation, csvRows(6), TEvaluationModel::StackColumn);
        // Operand rows carry bits too, and a rounded row its mark.
        QCOMPARE(Row(evaluation, 3, {TEvaluationModel::EntryColumn, TEvaluationModel::RoundedColumn,
                                     TEvaluationModel::BitsColumn}),
                 (QStringList{"a", "", "40000000"}));
        QCOMPARE(Row(evaluation, 2, {TEvaluationModel::EntryColumn, TEvaluationModel::RoundedColumn,
                                     TEvaluationModel::BitsColumn}),
                 (QStringList{"/", "да", "3EAAAAAB"}));
    }

    void treeOfTheExpression()
    {
        Build("(a+b)*c");
        TStepsWindow *steps = OpenSteps();
        steps->Tabs->setCurrentIndex(TStepsWindow::TreeTab);
        const TExpressionForest &forest = steps->Tree->Forest();
        QVERIFY(forest.IsTree());
        const TTreeNode &root = forest.Nodes.at(forest.Roots.at(0));
        const TTreeNode &left = forest.Nodes.at(root.Left);
        QCOMPARE(left.Text, std::string("+"));
        QCOMPARE(steps->Tree->ValueText(root.Entry), QString()); // not evaluated yet
        // Each refresh builds the forest anew: keep the entries, not the nodes.
        const int rootEntry = root.Entry;
        const int leftEntry = left.Entry;

        QApplication::setActiveWindow(form.get());
        TypeIntoCell(form->StringGrid2, 1, 1, "1");
        TypeIntoCell(form->StringGrid2, 1, 2, "2");
        TypeIntoCell(form->StringGrid2, 1, 3, "4");
        QVERIFY(Click(form->Button4).isEmpty());
        QVERIFY(Click(form->Button3).isEmpty());
        // At the first step of the evaluation only its operand has a value.
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(steps->Tree);
        QCOMPARE(spoken->text(QAccessible::Description), QStringLiteral("* (+ (a = 1 [отмечен], b), c)"));
        QCOMPARE(steps->Tree->ValueText(rootEntry), QString());

        // The focused tree steps through the evaluation and marks its node.
        QApplication::setActiveWindow(steps);
        steps->Tree->setFocus();
        Key(steps, Qt::Key_End);
        QCOMPARE(steps->Tree->ValueText(rootEntry), QStringLiteral("12"));
        QCOMPARE(steps->Tree->ValueText(leftEntry), QStringLiteral("3"));
        QCOMPARE(steps->Tree->MarkedEntry(), rootEntry);
        Key(steps, Qt::Key_Left);
        Key(steps, Qt::Key_Left);
        QCOMPARE(steps->Tree->MarkedEntry(), leftEntry);
        QCOMPARE(steps->PolizLine->MarkedText(), QStringLiteral("+"));
        // The values of the steps to come are not shown yet.
        QCOMPARE(spoken->text(QAccessible::Description), QStringLiteral("* (+ = 3 [отмечен] (a = 1, b = 2), c)"));

        // Fifty tokens still fit: scaled, or scrolled where they must.
        QString longest = "v0";
        for (int i = 1; i < 25; ++i)
            longest += QStringLiteral("*v%1").arg(i % 10);
        QApplication::setActiveWindow(form.get());
        Build(longest);
        QCOMPARE(Arith.TokenCount, 49); // the longest a well-formed expression gets
        QVERIFY(steps->Tree->Forest().IsTree());
        steps->grab(); // paints at every size without a fault
        QVERIFY(steps->Tree->minimumSizeHint().width() < steps->Tree->sizeHint().width());
    }

    void malformedPolizDrawsAForest_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("problem");
        QTest::newRow("stray )") << "a)+b" << "запись 2: непарная скобка «)»";
        QTest::newRow("unmatched (") << "(a+b" << "запись 4: непарная скобка «(»";
        QTest::newRow("missing operand") << "a+" << "запись 2: операции «+» не хватает операнда";
        QTest::newRow("no operand at all") << "*" << "запись 1: операции «*» не хватает операнда";
        QTest::newRow("surplus operand") << "a b" << "лишний операнд: деревьев 2 вместо одного";
        QTest::newRow("only brackets") << "())(" << "запись 1: непарная скобка «)»";
    }
    void malformedPolizDrawsAForest()
    {
        QFETCH(QString, expression);
        QFETCH(QString, problem);
        Build(expression);
        QVERIFY(Click(form->Button3).isEmpty());
        TStepsWindow *steps = OpenSteps();
        steps->Tabs->setCurrentIndex(TStepsWindow::TreeTab);
        QVERIFY2(steps->TreeStatus->text().contains(problem), qPrintable(steps->TreeStatus->text()));
        QVERIFY(steps->TreeStatus->text().startsWith(QStringLiteral("Полиз не образует одного дерева")));
        for (const Qt::Key key : {Qt::Key_Home, Qt::Key_Right, Qt::Key_End})
            Key(steps, key);
        steps->grab();
        // The error row marks the node where the evaluation failed, if there is one.
        const QAbstractItemModel *model = steps->EvaluationView->model();
        QCOMPARE(steps->CurrentStep(), model->rowCount() - 1);
        QCOMPARE(steps->Tree->MarkedEntry(), Arith.ErrorEntry);
    }

    void missingOperandOnItsSide_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("missingOnTheRight");
        QTest::newRow("a+") << "a+" << true;
        QTest::newRow("+a") << "+a" << false;
        QTest::newRow("a*b+: a subtree on the left") << "a*b+" << true;
        QTest::newRow("+a*b: a subtree on the right") << "+a*b" << false;
    }
    void missingOperandOnItsSide()
    {
        QFETCH(QString, expression);
        QFETCH(bool, missingOnTheRight);
        Build(expression);
        TStepsWindow *steps = OpenSteps();
        steps->Tabs->setCurrentIndex(TStepsWindow::TreeTab);
        QVERIFY(QTest::qWaitForWindowExposed(steps));
        const TExpressionForest &forest = steps->Tree->Forest();
        QCOMPARE(forest.Roots.size(), std::size_t(1));
        const int root = forest.Roots.front();
        const TTreeNode &node = forest.Nodes.at(root);
        const bool leftMissing = forest.Nodes.at(node.Left).Missing;
        QVERIFY(leftMissing != forest.Nodes.at(node.Right).Missing);
        const int missing = leftMissing ? node.Left : node.Right;
        const int present = leftMissing ? node.Right : node.Left;
        const int missingX = steps->Tree->NodeRect(missing).center().x();
        const int presentX = steps->Tree->NodeRect(present).center().x();
        QCOMPARE(missingX > presentX, missingOnTheRight);
    }

    void checksTheStudentsPoliz_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("selectedStep"); // -1: the selection stays
        QTest::addColumn<QString>("token");
        QTest::newRow("together") << "ab2*+" << "Верно" << -1 << "";
        QTest::newRow("with spaces") << "a b 2 * +" << "Верно" << -1 << "";
        // The entry that differs and the rule of the step that puts the right one there; not the answer.
        QTest::newRow("third entry differs")
            << "ab+2*"
            << "Запись 3: введено «+», а здесь другая запись\nЭту запись ставит шаг 5: операнды идут в Полиз сразу" << 4
            << "2";
        QTest::newRow("one short") << "ab2*"
                                   << "Запись 5: введённые записи кончились, а Полиз ещё нет\nЭту запись ставит шаг 7: "
                                      "конец выражения: + из стека в Полиз"
                                   << 6 << "";
        QTest::newRow("one too many") << "ab2*++" << "Запись 6: введено «+», а Полиз уже закончился" << 6 << "";
        QTest::newRow("nothing typed")
            << "" << "Введите свой Полиз: записи через пробел (a b 2 * +) или слитно (ab2*+)" << -1 << "";
    }
    void checksTheStudentsPoliz()
    {
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QFETCH(int, selectedStep);
        QFETCH(QString, token);
        Build("a+b*2");
        TStepsWindow *steps = OpenSteps();
        steps->Tabs->setCurrentIndex(TStepsWindow::EvaluationTab);
        Type(steps->StudentPoliz, typed);
        QTest::mouseClick(steps->ButtonCheck, Qt::LeftButton);
        QVERIFY2(steps->CheckResult->text() == answer, qPrintable(steps->CheckResult->text()));
        QCOMPARE(steps->CheckResult->textFormat(), Qt::PlainText);
        if (selectedStep >= 0) {
            QCOMPARE(steps->Tabs->currentIndex(), int(TStepsWindow::TranslationTab));
            QCOMPARE(steps->CurrentStep(), selectedStep);
            QCOMPARE(steps->ExpressionLine->MarkedText(), token);
        } else {
            QCOMPARE(steps->Tabs->currentIndex(), int(TStepsWindow::EvaluationTab));
        }
        // Enter in the line checks as well; the keys there move the cursor, not the steps.
        Type(steps->StudentPoliz, typed);
        const int before = steps->CurrentStep();
        QTest::keyClick(steps->StudentPoliz, Qt::Key_Home);
        QTest::keyClick(steps->StudentPoliz, Qt::Key_Right);
        QCOMPARE(steps->StudentPoliz->cursorPosition(), typed.isEmpty() ? 0 : 1);
        QCOMPARE(steps->CurrentStep(), before);
        steps->CheckResult->clear();
        QTest::keyClick(steps->StudentPoliz, Qt::Key_Return);
        QCOMPARE(steps->CheckResult->text(), answer);
    }

    // The right entry only when asked for, and only for the answer checked.
    void answerOnlyOnRequest()
    {
        Build("a+b*2");
        TStepsWindow *steps = OpenSteps();
        QVERIFY(!steps->ButtonAnswer->isEnabled());
        Type(steps->StudentPoliz, "ab+2*");
        QTest::mouseClick(steps->ButtonCheck, Qt::LeftButton);
        QVERIFY(!steps->CheckResult->text().contains(QStringLiteral("«2»")));
        QVERIFY(steps->ButtonAnswer->isEnabled());
        QTest::mouseClick(steps->ButtonAnswer, Qt::LeftButton);
        QVERIFY2(steps->CheckResult->text().endsWith(QStringLiteral("\nОтвет: ожидалось «2»")),
                 qPrintable(steps->CheckResult->text()));
        QVERIFY(!steps->ButtonAnswer->isEnabled());
        Type(steps->StudentPoliz, "ab2*+");
        QTest::mouseClick(steps->ButtonCheck, Qt::LeftButton);
        QCOMPARE(steps->CheckResult->text(), QStringLiteral("Верно"));
        QVERIFY(!steps->ButtonAnswer->isEnabled());
    }

    void failedEvaluationSelectsInEdit1_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("windowOpen");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("selected");
        QTest::newRow("stray )") << "a+b)" << false << 3 << ")";
        QTest::newRow("unmatched (") << "(a" << true << 0 << "(";
        QTest::newRow("operation lacks an operand") << "a*b+" << false << 3 << "+";
        QTest::newRow("division by zero in the middle") << "a*2/(b-b)+1" << true << 3 << "/";
        QTest::newRow("Cyrillic before it") << "длина/(ш-ш)" << false << 5 << "/";
        QTest::newRow("Cyrillic stray bracket") << "длина + ширина)" << true << 14 << ")";
        QTest::newRow("operand not in the table") << "a+b" << false << 0 << "a";
        QTest::newRow("empty expression") << "" << false << -1 << "";
        // Found at the end, marked where it came in.
        QTest::newRow("surplus operand") << "a b" << true << 2 << "b";
        QTest::newRow("surplus operand, no step window") << "(a)(b+c)" << false << 3 << "(";
    }
    void failedEvaluationSelectsInEdit1()
    {
        QFETCH(QString, expression);
        QFETCH(bool, windowOpen);
        QFETCH(int, start);
        QFETCH(QString, selected);
        if (windowOpen)
            OpenSteps();
        Build(expression);
        if (QTest::currentDataTag() == QByteArray("operand not in the table"))
            QVERIFY(Click(form->Button5).isEmpty()); // the operands are gone
        QApplication::setActiveWindow(form.get());
        form->Edit1->setSelection(0, 0);
        QVERIFY(Click(form->Button3).isEmpty());
        QVERIFY(form->Edit4->text().startsWith(QStringLiteral("Ошибка: ")));
        QCOMPARE(form->Edit4->text(), QString::fromStdString(Arith.Error));
        QCOMPARE(form->Edit1->selectionStart(), start);
        QCOMPARE(form->Edit1->selectedText(), selected);
        QCOMPARE(form->Edit1->text(), expression); // only selected, never changed
        if (windowOpen)
            QCOMPARE(form->StepsWindow->Snapshot().Status, TReportStatus::Failed);
    }

    void errorInAnEditedExpressionSelectsNothing()
    {
        Build("a)");
        Type(form->Edit1, "a)+b");
        QVERIFY(Click(form->Button3).isEmpty());
        QCOMPARE(form->Edit4->text(), QStringLiteral("Ошибка: непарная скобка"));
        QCOMPARE(form->Edit1->selectedText(), QString());
    }

    void saveWritesEachFormat_data()
    {
        QTest::addColumn<TReportFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("marker");
        QTest::newRow("Markdown") << TReportFormat::Markdown << "разбор.md" << "3 + 8 = 11";
        QTest::newRow("HTML") << TReportFormat::Html << "разбор.html" << "<html";
        QTest::newRow("CSV") << TReportFormat::Csv << "разбор.csv" << "a = 3 → в стек";
        QTest::newRow("JSON") << TReportFormat::Json << "разбор.json" << "3 + 8 = 11";
    }
    void saveWritesEachFormat()
    {
        QFETCH(TReportFormat, format);
        QFETCH(QString, name);
        QFETCH(QString, marker);
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(name);
        QFile::remove(path);
        QList<Box> boxes;
        bool saved = false;
        boxes = CloseBoxes([&] { saved = steps->SaveTo(path, format); });
        QVERIFY(saved);
        QVERIFY(boxes.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QCOMPARE(written, QByteArray::fromStdString(Report(format, steps->Snapshot())));
        QVERIFY(QString::fromUtf8(written).contains(marker));
        if (format == TReportFormat::Json)
            QVERIFY(!QJsonDocument::fromJson(written).isNull());
        // Saved again over it: replaced whole.
        QVERIFY(steps->SaveTo(path, format));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
    }

    void formatFromTheFilterOrTheExtension_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<TReportFormat>("format");
        const QString md = "Markdown (*.md)", html = "HTML (*.html *.htm)", csv = "CSV (*.csv)", json = "JSON (*.json)";
        QTest::newRow("extension and filter agree") << "/t/r.csv" << csv << "/t/r.csv" << TReportFormat::Csv;
        QTest::newRow("extension wins") << "/t/r.json" << md << "/t/r.json" << TReportFormat::Json;
        QTest::newRow("upper-case extension") << "/t/r.HTML" << json << "/t/r.HTML" << TReportFormat::Html;
        QTest::newRow("htm") << "/t/r.htm" << csv << "/t/r.htm" << TReportFormat::Html;
        QTest::newRow("no extension: the filter's") << "/t/r" << csv << "/t/r.csv" << TReportFormat::Csv;
        QTest::newRow("unknown extension kept") << "/t/r.txt" << json << "/t/r.txt" << TReportFormat::Json;
        QTest::newRow("no filter") << "/t/разбор" << "" << "/t/разбор.md" << TReportFormat::Markdown;
    }
    void formatFromTheFilterOrTheExtension()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, filter);
        QFETCH(QString, fileName);
        QFETCH(TReportFormat, format);
        const TReportFile file = ReportFileFor(chosen, filter);
        QCOMPARE(file.FileName, fileName);
        QCOMPARE(file.Format, format);
        QVERIFY(filter.isEmpty() || ReportFilters().split(";;").contains(filter));
    }

    void unwritableFileGivesAnErrorBox_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("folder that is a file") << "plain.txt/разбор.md";
        QTest::newRow("name of a folder") << "folder.md";
        QTest::newRow("missing folder") << "missing/разбор.md";
    }
    void unwritableFileGivesAnErrorBox()
    {
        QFETCH(QString, where);
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            QFile plain(dir.filePath("plain.txt"));
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkdir("folder.md"));
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const QString path = dir.filePath(where);

        bool saved = true;
        const auto boxes = CloseBoxes([&] { saved = steps->SaveTo(path, TReportFormat::Markdown); });
        QVERIFY(!saved);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().icon, QMessageBox::Critical);
        QCOMPARE(boxes.first().format, Qt::PlainText);
        QVERIFY2(boxes.first().text.startsWith(QStringLiteral("Не удалось сохранить «%1»: ").arg(path)),
                 qPrintable(boxes.first().text));
        QVERIFY(!boxes.first().text.endsWith(QStringLiteral(": "))); // the reason is there
        // Nothing left behind, not even a temporary file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        QVERIFY(QDir(dir.filePath("folder.md")).isEmpty());
    }

    void copyPutsTheMarkdownOnTheClipboard()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(steps->ButtonCopy, Qt::LeftButton);
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, QString::fromStdString(Report(TReportFormat::Markdown, steps->Snapshot())));
        QVERIFY(copied.contains(QStringLiteral("3 + 8 = 11")));
        QVERIFY(steps->CopyStatus->isVisible());
        QCOMPARE(steps->CopyStatus->text(), QStringLiteral("Отчёт скопирован"));
        QCOMPARE(steps->CopyStatus->textFormat(), Qt::PlainText);
        // A new command makes another report: the note goes.
        QApplication::setActiveWindow(form.get());
        Build("a-b");
        QCOMPARE(steps->CopyStatus->text(), QString());
    }

    void userTextIsNeverMarkup()
    {
        Build("<b>x</b>+&amp;");
        TStepsWindow *steps = OpenSteps();
        QCOMPARE(steps->ExpressionLine->Text(), QStringLiteral("<b>x</b>+&amp;"));
        QCOMPARE(steps->TreeStatus->textFormat(), Qt::PlainText);
        Type(steps->StudentPoliz, "<i>");
        QTest::mouseClick(steps->ButtonCheck, Qt::LeftButton);
        QCOMPARE(steps->CheckResult->textFormat(), Qt::PlainText);
        QVERIFY(steps->CheckResult->text().contains(QStringLiteral("введено «<i>»")));
    }

    // Last: it runs the event loop until the application quits.
    void closingTheMainWindowEndsTheProgram()
    {
        TStepsWindow *steps = OpenSteps();
        QVERIFY(steps->isVisible());
        QTimer::singleShot(0, form.get(), [this] { form->close(); });
        QTimer guard; // fires only if the step window kept the program running
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(5000);
        QCOMPARE(QApplication::exec(), 0);
    }
};

QTEST_MAIN(StepsWindowTest)
#include "StepsWindowTest.moc"
