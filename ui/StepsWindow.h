#pragma once

#include "Report.h"
#include "Steps.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableView;
class QTimer;
class TCommands;
class TEvaluationModel;
class TExpressionTree;
class TMarkedLine;
class TTranslationModel;

// «Пошаговый разбор»: the recorded translation and evaluation of the main
// window's expression as tables, its expression tree, and a check of the
// student's own POLIZ. It reads the translator and the recorder only in Refresh.
class TStepsWindow : public QWidget {
    Q_OBJECT

public:
    enum Tab { TranslationTab, EvaluationTab, TreeTab };

    TStepsWindow(const TCommands &commands, QWidget *owner = nullptr);

    // Takes the translator's state and the steps recorded for it.
    void Refresh();
    // Shows the window, or raises it when it is open already.
    void Open();

    // The current step of the shown table (the evaluation's on the tree tab), -1 for none.
    int CurrentStep() const;
    void MoveStep(int delta);
    void FirstStep();
    void LastStep();

    bool Playing() const;

    // Writes the report; a failure is shown in an error box. False on failure.
    bool SaveTo(const QString &fileName, TReportFormat format);
    const TReportEntry &Snapshot() const { return State; }

    TMarkedLine *ExpressionLine;
    TMarkedLine *PolizLine;
    QTabWidget *Tabs;
    QLabel *TranslationStatus;
    QLabel *RuleLine; // the current step's rule and remark, whole: its cell may elide them
    QTableView *TranslationView;
    QLabel *EvaluationStatus;
    QTableView *EvaluationView;
    QCheckBox *ShowBits;
    QLabel *TreeStatus;
    TExpressionTree *Tree;
    QPushButton *ButtonPrevious;
    QPushButton *ButtonNext;
    QPushButton *ButtonPlay;
    QComboBox *PlaySpeed; // seconds per step
    QLabel *StepLabel;
    QPushButton *ButtonSave;
    QPushButton *ButtonCopy;
    QLabel *CopyStatus;
    QLineEdit *StudentPoliz;
    QPushButton *ButtonCheck;
    QPushButton *ButtonAnswer; // «Показать ответ»: the expected entry, only when asked for
    QLabel *CheckResult;
    QTimer *PlayTimer;

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLayout *MakeLines();
    void MakeTranslationTab();
    void MakeEvaluationTab();
    void MakeTreeTab();
    QLayout *MakeStepBar();
    QWidget *MakePolizCheck();
    void SetTabOrder();
    void ConnectControls();
    void ConnectKeys();
    void FitScreen();

    QTableView *CurrentView() const;
    int Rows(const QTableView *view) const;
    void SelectStep(QTableView *view, int row);
    void UpdateMarks();
    void UpdateStatus();
    void UpdateTreeText();
    void Play(bool on);
    void PlayNext();
    void CheckStudentPoliz();
    void Save();
    void Copy();

    const TCommands &Commands;
    TReportEntry State;
    std::string Answer; // of the last check, given on «Показать ответ»
    TTranslationModel *TranslationModel;
    TEvaluationModel *EvaluationModel;
    QScrollArea *ExpressionArea;
    QScrollArea *PolizArea;
    QScrollArea *TreeArea;
    QString SaveFolder;
};
