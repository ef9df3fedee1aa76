#include "Spoken.h"

#include "SysUtils.h"

namespace Spoken {

std::string Poliz(const TArith &arith)
{
    std::string text = "Полиз:";
    for (int i = 0; i < arith.PolizCount; ++i)
        text += " " + arith.Poliz[static_cast<std::size_t>(i)].str();
    return text;
}

std::string Values(const TArith &arith, const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names) {
        const int i = arith.OperandTable.IndexOf(name);
        if (i < 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += name + " = " + FloatToStr(arith.OperandTable.Items[i].Value);
    }
    return text.empty() ? "Значения не заданы" : text;
}

} // namespace Spoken
