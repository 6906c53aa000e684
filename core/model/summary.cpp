#include "core/model/summary.h"

namespace pleq {

const char* summaryColorName(SummaryColor color)
{
    switch (color) {
    case SummaryColor::Green: return "green";
    case SummaryColor::Red: return "red";
    case SummaryColor::Default: break;
    }
    return "default";
}

const char* summarySlotName(int slot)
{
    static const char* const names[SummaryValue::SlotCount] = {"s0", "s1",  "s2",  "s3",  "s4",
                                                               "s5", "ot1", "ot2", "dC0", "dC1"};
    return names[slot - 1];
}

Summary::Summary()
{
    for (int slot = 1; slot <= SummaryValue::SlotCount; ++slot)
        m_slots[size_t(slot - 1)] = {QString(), QStringLiteral("-"), QString(), SummaryColor::Default, true, slot};
}

void Summary::put(const SummaryValue& value)
{
    Q_ASSERT(value.slot >= 1 && value.slot <= SummaryValue::SlotCount);
    m_slots[size_t(value.slot - 1)] = value;
}

void Summary::clearValues()
{
    for (SummaryValue& value : m_slots) {
        value.name.clear();
        value.caption = QStringLiteral("-");
        value.value.clear();
    }
}

} // namespace pleq
