#include "core/calc/kits.h"

#include "core/calc/precision.h"
#include "core/calc/steps.h"
#include "core/model/project.h"

namespace pleq {

namespace {

const QString Ratio1Message =
    QStringLiteral("Не верное отношение коэффициентов.\n\r(C-)/(S+)<2.\n\r Результат не действителен.");
const QString Ratio2Message =
    QStringLiteral("Не верное отношение коэффициентов.\n\r(C-!)/(R+!)<2.\n\r Результат не действителен.");

// The position that tells first from second wells: the column when the
// layout runs down the columns, the row when it runs along the rows.
int position(const Project& project, int col, int row)
{
    return project.horizontal() ? row : col;
}

// First wells lie at the parity of the "S+" well (the last one, as the
// control lookup takes it), so a layout begun in an even row or column is
// judged against the right cut-offs; with no "S+" well, odd positions.
int firstWellParity(const Project& project)
{
    int parity = 1;
    forEachWell([&](int col, int row) {
        if (project.plateLayout().cell(col, row) == QLatin1String("S+"))
            parity = position(project, col, row) % 2;
    });
    return parity;
}

} // namespace

void calculateKit01(Project& project, const MessageSink& message)
{
    DensityMatrix values = readDensities(project.densityTable());
    const PlateGrid& layout = project.plateLayout();
    const double sPlus = controlValue(values, layout, u"S+");
    const double sPlus2 = controlValue(values, layout, u"S+!");
    const double rPlus = controlValue(values, layout, u"R+");
    const double rPlus2 = controlValue(values, layout, u"R+!");
    const double cMinus = controlValue(values, layout, u"C-");
    const double cMinus2 = controlValue(values, layout, u"C-!");

    SummaryWriter summary(project);
    summary.show("positiveControlS", numberText(sPlus));
    summary.show("positiveControlSSecond", numberText(sPlus2));
    summary.show("positiveControlR", numberText(rPlus));
    summary.show("positiveControlRSecond", numberText(rPlus2));
    summary.show("negativeControl", numberText(cMinus));
    summary.show("negativeControlSecond", numberText(cMinus2));

    // All four quotients before any check: a zero S+ or R+! stops the run here.
    const double r1 = store(divide(cMinus, sPlus));
    const double r2 = store(divide(cMinus2, rPlus2));
    const double d1 = store(Extended(cMinus) / 1.5L);
    const double d2 = store(Extended(cMinus2) / 1.5L);

    // A failed ratio leaves its wells' cut-off unknown ("?"); it is used all the same.
    const bool firstPassed = r1 >= 2;
    summary.check("ratioFirstWells", firstPassed);
    summary.show("ratioFirstWells", numberText(r1), firstPassed);
    summary.show("cutOffFirstWells", firstPassed ? numberText(d1) : QStringLiteral("?"));
    if (!firstPassed)
        message(Ratio1Message);
    const bool secondPassed = r2 >= 2;
    summary.check("ratioSecondWells", secondPassed);
    summary.show("ratioSecondWells", numberText(r2), secondPassed);
    summary.show("cutOffSecondWells", secondPassed ? numberText(d2) : QStringLiteral("?"));
    if (!secondPassed)
        message(Ratio2Message);

    // Every well, controls and empty wells included, against the cut-off of
    // its kind; a value equal to the cut-off stays positive.
    const int firstParity = firstWellParity(project);
    forEachWell([&](int col, int row) {
        const double cutOff = position(project, col, row) % 2 == firstParity ? d1 : d2;
        double& v = values.at(col, row);
        if (v > cutOff)
            v = -v;
    });
    writeResults(project, values, false);
}

} // namespace pleq
