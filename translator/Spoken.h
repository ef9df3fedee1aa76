#pragma once

#include "Arith.h"
#include "StepView.h"

#include <string>
#include <string_view>
#include <vector>

// What a screen reader says of a command of the main window, where the box
// that shows its outcome does not say it in words.
namespace Spoken {

// «Создать Полиз»: the POLIZ built, its entries apart so each is read as one.
std::string Poliz(const TArith &arith);

// «Изменить Таблицу»: the operands named, as the table holds them now
// («a = 3, b = 4»); names the table does not hold are left out.
std::string Values(const TArith &arith, const std::vector<std::string> &names);

// A step shown in the step view: which of how many, and its rule and remark
// («Шаг 2 из 7. стек пуст: + в стек»), a pasted name cut; the bar's label
// alone where no step is shown.
std::string Step(const TStepView &view);

} // namespace Spoken
