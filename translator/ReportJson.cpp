#include "Bits.h"
#include "DecimalText.h"
#include "ReportCells.h"
#include "ReportEscape.h"
#include "ReportWriters.h"
#include "StepColumns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

namespace report {

using namespace std::string_view_literals;
namespace {

// The inside of a JSON string.
void AppendJsonChars(std::string &out, std::string_view text)
{
    static constexpr TAsciiSet special = AsciiSet("\"\\", true, "\x7F");
    AppendEscaped(out, text, special, [](std::string &o, char c) {
        switch (c) {
        case '"': o += "\\\""sv; break;
        case '\\': o += "\\\\"sv; break;
        case '\b': o += "\\b"sv; break;
        case '\f': o += "\\f"sv; break;
        case '\n': o += "\\n"sv; break;
        case '\r': o += "\\r"sv; break;
        case '\t': o += "\\t"sv; break;
        default: {
            static const char hex[] = "0123456789abcdef";
            o += "\\u00"sv;
            o += hex[c >> 4];
            o += hex[c & 15];
        }
        }
    });
}

// An evaluation row's action as the tables show it; an operand's row names
// its entry, which goes as it stands rather than through a copy.
void AppendJsonAction(std::string &out, const TEvaluationRow &r)
{
    out += '"';
    std::string text;
    if (ActionNamesEntry(r)) {
        AppendJsonChars(out, r.EntryText);
        AppendActionRest(text, r, NumberText);
    } else {
        AppendAction(text, r, NumberText);
    }
    AppendJsonChars(out, text);
    out += '"';
}

// A field that only the objects that have it carry: none for an empty text.
void AppendJsonField(std::string &out, std::string_view key, std::string_view text)
{
    if (text.empty())
        return;
    out += key;
    WriteJsonString(out, text);
}

// A key and its index, null for none.
void AppendJsonIndex(std::string &out, std::string_view key, int index)
{
    out += key;
    if (index >= 0)
        AppendInt(out, index);
    else
        out += "null"sv;
}

void AppendJsonBool(std::string &out, bool value) { out += value ? "true" : "false"; }

template <typename Items, typename F>
void JsonArray(std::string &out, const Items &items, F item)
{
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        item(items[i]);
    }
    out += ']';
}

// In the order of TReportStatus.
const char *const JsonStatus[] = {"built", "value", "refused", "failed"};

} // namespace

// Indices ("token", "entry", "polizEntry", "errorEntry") count from 0;
// "number" counts the steps from 1, as the tables do.
void WriteJson(std::string &out, const TReportEntry &e)
{
    out += "{\"expression\":"sv;
    WriteJsonString(out, e.Expression);
    TSpill::Now(); // each field may hold a huge expression: handed on before the next
    out += ",\n \"tokens\":"sv;
    JsonArray(out, e.Tokens, [&](const TReportToken &t) {
        out += "{\"text\":"sv;
        WriteJsonString(out, t.Text);
        AppendJsonIndex(out, ",\"offset\":", t.Offset);
        AppendJsonIndex(out, ",\"length\":", t.Length);
        out += '}';
    });
    TSpill::Now();
    out += ",\n \"poliz\":"sv;
    JsonArray(out, e.Poliz, [&](const TReportPolizEntry &p) {
        out += "{\"text\":"sv;
        WriteJsonString(out, p.Text);
        AppendJsonIndex(out, ",\"token\":", p.Token);
        out += '}';
    });
    TSpill::Now();
    out += ",\n \"polizText\":"sv;
    WriteJsonString(out, SpacedPolizText(e));
    TSpill::Now();
    out += ",\n \"operations\":"sv;
    JsonArray(out, e.Operations, [&](const std::pair<std::string, int> &op) {
        out += "{\"name\":"sv;
        WriteJsonString(out, op.first);
        out += ",\"priority\":"sv;
        AppendInt(out, op.second);
        out += '}';
    });
    out += ",\n \"operands\":"sv;
    JsonArray(out, e.Operands, [&](const std::pair<AnsiString, float> &op) {
        out += "{\"name\":"sv;
        WriteJsonString(out, op.first);
        out += ",\"value\":"sv;
        WriteJsonNumber(out, op.second);
        out += '}';
    });
    TSpill::Now();
    out += ",\n \"translation\":["sv;
    TOperationStackReplay operations(e.Translation);
    std::string text;
    for (std::size_t i = 0; i < e.Translation.size(); ++i) {
        const TTranslationRow &r = e.Translation[i];
        TSpill::Now(); // each row holds the POLIZ so far: a huge one is not held whole
        out += i ? ",\n  " : "\n  ";
        out += "{\"number\":"sv;
        AppendInt(out, r.Number);
        AppendJsonIndex(out, ",\"token\":", r.Token);
        out += ",\"tokenText\":"sv;
        WriteJsonString(out, r.TokenText);
        out += ",\"action\":"sv;
        text.clear();
        AppendTranslationAction(text, r);
        WriteJsonString(out, text);
        out += ",\"rule\":"sv;
        text.clear();
        AppendTranslationRule(text, r);
        WriteJsonString(out, text);
        out += ",\"stack\":"sv;
        JsonArray(out, operations.After(i), [&](const std::string &s) { WriteJsonString(out, s); });
        out += ",\"poliz\":"sv;
        const auto built = static_cast<std::size_t>(std::clamp(r.PolizCount, 0, static_cast<int>(e.Poliz.size())));
        JsonArray(out, std::span(e.Poliz.data(), built),
                  [&](const TReportPolizEntry &p) { WriteJsonString(out, p.Text); });
        AppendJsonIndex(out, ",\"polizEntry\":", r.PolizEntry);
        AppendJsonField(out, ",\"fault\":", r.Fault);
        AppendJsonField(out, ",\"note\":", r.Note);
        out += '}';
    }
    out += "],\n \"evaluation\":["sv;
    TValueStackReplay values(e.Evaluation);
    for (std::size_t i = 0; i < e.Evaluation.size(); ++i) {
        const TEvaluationRow &r = e.Evaluation[i];
        TSpill::Now();
        out += i ? ",\n  " : "\n  ";
        out += "{\"number\":"sv;
        AppendInt(out, r.Number);
        AppendJsonIndex(out, ",\"entry\":", r.Entry);
        out += ",\"entryText\":"sv;
        WriteJsonString(out, r.EntryText);
        out += ",\"action\":"sv;
        AppendJsonAction(out, r);
        out += ",\"stack\":"sv;
        JsonArray(out, values.After(i), [&](float v) { WriteJsonNumber(out, v); });
        out += ",\"operation\":"sv;
        AppendJsonBool(out, r.IsOperation);
        if (r.IsOperation) {
            out += ",\"exact\":"sv;
            WriteJsonNumber(out, r.Exact);
            out += ",\"stored\":"sv;
            WriteJsonNumber(out, r.Stored);
            out += ",\"rounded\":"sv;
            AppendJsonBool(out, r.Rounded());
        }
        // The bits of the value the row pushes, as the tables show them.
        if (const std::optional<float> pushed = r.Pushed()) {
            out += ",\"bits\":"sv;
            out += '"';
            step_columns::AppendBits(out, *pushed);
            out += '"';
        }
        out += ",\"error\":"sv;
        AppendJsonBool(out, r.IsError);
        AppendJsonField(out, ",\"note\":", r.Note);
        out += '}';
    }
    out += "],\n \"status\":\""sv;
    out += JsonStatus[static_cast<int>(e.Status)];
    out += "\",\n \"value\":"sv;
    if (e.Status == TReportStatus::Value)
        WriteJsonNumber(out, e.Value);
    else
        out += "null"sv;
    out += ",\n \"error\":"sv;
    if (e.Status == TReportStatus::Refused || e.Status == TReportStatus::Failed)
        WriteJsonString(out, e.Error);
    else
        out += "null"sv;
    AppendJsonIndex(out, ",\n \"errorEntry\":", e.ErrorEntry);
    // Only when the evaluation read other values than the table holds now:
    // "operands" then holds the table as it read it.
    if (e.OperandsSince != TOperandsSince::Same) {
        out += ",\n \"operandsSince\":"sv;
        out += e.OperandsSince == TOperandsSince::Changed ? "\"changed\"" : "\"removed\"";
    }
    // Only when the expression is not UTF-8: its strings hold U+FFFD for each broken byte.
    AppendJsonField(out, ",\n \"utf8Note\":", Utf8Note(e));
    out += '}';
}

void WriteJsonString(std::string &out, std::string_view text)
{
    out += '"';
    AppendJsonChars(out, text);
    out += '"';
}

// The shortest text that a reader of doubles (any JSON reader) reads as the
// value itself, with a point whatever the locale: a single widened first, as
// the single's own shortest digits read as a double are another number. No
// NaN or infinity in JSON.
void WriteJsonNumber(std::string &out, double value)
{
    if (!std::isfinite(value)) {
        out += "null"sv;
        return;
    }
    out += ShortestDecimal(value).View();
}

} // namespace report
