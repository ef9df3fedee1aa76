#include "ReportSpill.h"

namespace report {
namespace {

thread_local TSpill *Spilling = nullptr;

// Large enough that an ordinary entry is written at once.
constexpr std::size_t SpillBound = 1 << 20;

} // namespace

TSpill::TSpill(std::string &text, std::ostream &out) : Text(text), Out(out), Outer(Spilling) { Spilling = this; }

TSpill::~TSpill() { Spilling = Outer; }

void TSpill::Now()
{
    if (!Spilling || Spilling->Text.size() < SpillBound)
        return;
    std::string &text = Spilling->Text;
    Spilling->Out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
    if (text.capacity() > 4 * SpillBound) // a huge cell's room, kept to no purpose
        text.shrink_to_fit();
}

} // namespace report
