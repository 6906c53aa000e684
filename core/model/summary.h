#pragma once

#include <QString>

#include <array>

namespace pleq {

enum class SummaryColor { Default, Green, Red };
const char* summaryColorName(SummaryColor color); // "default", "green", "red"

// One value of the summary under the result grid, named by what it is. The
// kit's definition gives its name, caption and slot (core/kits/catalogue.cpp);
// its calculation gives the value's text, its colour (green for a passed
// check, red for a failed one) and whether it shows.
struct SummaryValue {
    static constexpr int SlotCount = 10;

    QString name;    // what the value is ("ratio", "cutOffFirstWells"); empty in a slot no value holds
    QString caption; // the text before the value ("S+  = "); in a slot no value holds, its whole text ("-")
    QString value;   // the value's text ("0,3", "?")
    SummaryColor color = SummaryColor::Default;
    bool visible = true;
    int slot = 0; // 1..10: where the calculation window shows it, five columns of two

    QString text() const { return caption + value; } // as the window shows it
    bool operator==(const SummaryValue&) const = default;
};

// The name of a slot in `pleq-cli calc` and its JSON ("s0" .. "s5", "ot1",
// "ot2", "dC0", "dC1" for the slots 1 .. 10).
const char* summarySlotName(int slot);

// The summary the calculation window shows: what each of the ten slots holds.
// A calculation puts its kit's values into their slots; the other slots keep
// what they hold, the value of an earlier run or "-", and every slot keeps its
// colour until a check colours it again.
class Summary
{
public:
    Summary(); // every slot "-"

    const SummaryValue& at(int slot) const { return m_slots[size_t(slot - 1)]; }
    void put(const SummaryValue& value); // into its slot
    // No value stands any more: every slot shows "-"; colours and visibility stay.
    void clearValues();

    auto begin() const { return m_slots.begin(); }
    auto end() const { return m_slots.end(); }
    bool operator==(const Summary&) const = default;

private:
    std::array<SummaryValue, SummaryValue::SlotCount> m_slots;
};

} // namespace pleq
