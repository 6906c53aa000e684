#pragma once

#include "core/model/summary.h"

#include <QTest>

namespace pleq {

// A summary value as a failed QCOMPARE prints it: slot, name, caption|value, colour, shown.
inline char* toString(const SummaryValue& value)
{
    const QString text = QStringLiteral("%1 %2: \"%3|%4\" %5%6")
                             .arg(value.slot)
                             .arg(value.name, value.caption, value.value, QLatin1String(summaryColorName(value.color)),
                                  value.visible ? QString() : QStringLiteral(" hidden"));
    return qstrdup(text.toUtf8().constData());
}

inline char* toString(const Summary& summary)
{
    QStringList values;
    for (const SummaryValue& value : summary) {
        char* text = toString(value);
        values << QString::fromUtf8(text);
        delete[] text;
    }
    return qstrdup(values.join(QStringLiteral("; ")).toUtf8().constData());
}

} // namespace pleq
