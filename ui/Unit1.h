#pragma once

#include "Arith.h"
#include "Commands.h"
#include "StepsWindow.h"
#include "StringGrid.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class TMainNoteLine;

// The main window: the expression, its tokens and POLIZ, the operation
// table, the operand grid and the value.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget *owner = nullptr);

    QLineEdit *Edit1;
    QPushButton *Button1;
    QLineEdit *Edit2;
    QLabel *Label1;
    QLabel *Label2;
    QLineEdit *Edit3;
    QLabel *Label3;
    TStringGrid *StringGrid1;
    QLabel *Label4;
    QLabel *Label5;
    TStringGrid *StringGrid2;
    QLabel *Label6;
    QLineEdit *Edit4;
    QPushButton *Button3;
    QPushButton *Button4;
    QPushButton *Button5;
    QLabel *Label7;
    QPushButton *ButtonSteps;
    TMainNoteLine *NoteLine;             // beside the controls, in room the layout leaves free
    TCommands Commands;                  // the commands on Arith, its steps recorded from the start
    TStepsWindow *StepsWindow = nullptr; // made on the first click of ButtonSteps

    void FormCreate(QObject *sender);
    void Button1Click(QObject *sender);
    void Button3Click(QObject *sender);
    void Button4Click(QObject *sender);
    void Button5Click(QObject *sender);
    void ButtonStepsClick(QObject *sender);

    // «В главное окно» of the step window: the exercise's expression in Edit1,
    // nothing else; the student builds it with «Создать Полиз».
    void TakeExpression(const QString &expression);

private:
    void AddNoteLine();
    void AnnounceOutcome(const QObject *sender);
};

extern TForm1 *Form1;

// The one translator of the process; every command works on it.
extern TArith Arith;
