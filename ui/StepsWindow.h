#pragma once

#include "Practice.h"
#include "Report.h"
#include "StepView.h"

#include <array>

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTableView;
class QTimer;
class TCommands;
class TEvaluationModel;
class TExpressionTree;
class TMarkedLine;
class TStackView;
class TTranslationModel;

// «Пошаговый разбор»: the recorded translation and evaluation of the main
// window's expression as tables, beside them the stacks drawn and the tree
// as far as the step has built it, the whole tree, a check of the student's
// own POLIZ, and practice: the steps asked one at a time. It reads the
// translator and the recorder only in Refresh.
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
    bool Practising() const;
    // The practice of the shown table's phase (the evaluation's on the tree tab).
    const TPractice &CurrentPractice() const;

    // Writes the report; a failure is shown in an error box. False on failure.
    bool SaveTo(const QString &fileName, TReportFormat format);
    const TReportEntry &Snapshot() const { return View.Entry(); }
    const TStepView &StepView() const { return View; }

    TMarkedLine *ExpressionLine;
    TMarkedLine *PolizLine;
    QTabWidget *Tabs;
    QLabel *TranslationStatus;
    QLabel *RuleLine; // the current step's rule and remark, which its cell may cut short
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
    QSplitter *Split;            // the tabs | the stacks and the tree so far
    TStackView *OperationStack;  // beside the translation
    TStackView *ValueStack;      // beside the evaluation and the whole tree
    QLabel *GrowingTreeCaption;
    TExpressionTree *GrowingTree; // the tree as far as the current step has built it
    QCheckBox *PracticeMode;     // «Тренировка»
    QGroupBox *PracticePanel;
    QLabel *PracticeQuestion;
    QList<QPushButton *> Choices; // the translation question's choices, keys 1..9
    QLineEdit *PracticeValue;    // the evaluation question's answer
    QPushButton *ButtonReply;    // «Ответить»
    QPushButton *ButtonShow;     // «Показать»: the step revealed without a score
    QLabel *PracticeFeedback;
    QLabel *PracticeScore;
    QLabel *PracticeOperands; // an exercise's values: the main window's grid does not hold them
    QLabel *PracticeTally;    // the session so far
    QComboBox *ExerciseLevel;
    QPushButton *ButtonExercise; // «Новое упражнение»
    QPushButton *ButtonToMain;   // «В главное окно»: the exercise's expression into Edit1

signals:
    // «В главное окно»: the expression for the main window's Edit1, where the
    // student presses «Создать Полиз» as usual.
    void ExpressionWanted(const QString &expression);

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
    QWidget *MakeSidePanel();
    QWidget *MakePracticePanel();
    void SetTabOrder();
    void ConnectControls();
    void ConnectKeys();
    void FitScreen();
    // Each column as wide as its widest text, but no wider than a long name needs to be read.
    static void FitColumns(QTableView *view);

    QTableView *CurrentView() const;
    int Rows(const QTableView *view) const;
    void SelectStep(QTableView *view, int row);
    void UpdateMarks();
    void UpdateStatus();
    void UpdateStepBar();
    void UpdatePictures(int translationRow, int evaluationRow);
    TPracticePhase CurrentPhase() const;
    void StartPractice(TPracticePhase phase);
    void SetPractice(bool on);
    void ShowPractice();
    // Paints what the step view says of an answer, and reveals the row it opened.
    void Answered(const TStepFeedback &feedback);
    void NewExercise();
    void ToMain();
    // Takes the step view's entry into the tables, the lines and the pictures.
    void Reload();
    // The rows of each table the step view lets be on screen.
    void ShowVisibleRows();
    // What hides or shows changed: everything is drawn again.
    void Redraw();
    void ClearCheck();
    // The blind check begun (the trace hidden, its steps kept) or ended (the steps back).
    void Blind(bool on);
    void Play(bool on);
    void PlayNext();
    void CheckStudentPoliz();
    void Save();
    void Copy();

    // The step view learns the tab, the rows and the practice from the widgets that hold them.
    TStepView &Synced();

    const TCommands &Commands;
    TStepView View; // what every handler paints; the models read their cells from it
    std::string Answer; // of the last check, given on «Показать ответ»: «Ответ: ...»
    std::array<int, 2> CheckFrom = {-1, -1}; // the rows selected when the blind check began
    TTranslationModel *TranslationModel;
    TEvaluationModel *EvaluationModel;
    QScrollArea *ExpressionArea;
    QScrollArea *PolizArea;
    QScrollArea *TreeArea;
    QScrollArea *GrowingTreeArea;
    QString SaveFolder;
    bool Animate = false; // the next drawing of a stack animates its change
    // What the stacks and trees were last drawn for: rows and tab; -2 when they must be drawn anew.
    int DrawnTranslation = -2, DrawnEvaluation = -2, DrawnTab = -2;
};
