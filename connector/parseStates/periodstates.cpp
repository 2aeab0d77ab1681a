// Period states: model parameters, period lines, the horizon and the period count check.
#include "connector/parseStates/periodstates.h"

#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/connectorparameters.h"
#include "foundation/util/kefdate.h"
#include "foundation/util/kefexception.h"

namespace tav {

// The horizon and the snapshot date are passed down as pointers through the nested states, which
// write into them directly, so both must outlive the parse.
PeriodState::PeriodState(std::ostream& out, PeriodHorizon* pHorizon, std::string* pSnapshotDate)
    : XmlImportState("vopr-extract"), mOut(out), mpHorizon(pHorizon), mpSnapshotDate(pSnapshotDate)
{
}

void PeriodState::OnStartElement()
{
    if (IsElement("vopr-extract"))
        ConnectorParameters::Instance().SetExtractVersion(XmlGetRequiredAttribute(Attributes(), "version"));
    else if (IsElement("modelParametersList"))
        (new ModelParametersListState(mOut, mpHorizon, mpSnapshotDate))->Push(mpStatePath);
}

ModelParametersListState::ModelParametersListState(std::ostream& out, PeriodHorizon* pHorizon,
                                                   std::string* pSnapshotDate)
    : XmlImportState("modelParametersList"), mOut(out), mpHorizon(pHorizon), mpSnapshotDate(pSnapshotDate)
{
}

void ModelParametersListState::OnStartElement()
{
    if (IsElement("modelParameters"))
        (new ModelParametersState(mOut, mpHorizon, mpSnapshotDate))->Push(mpStatePath);
}

ModelParametersState::ModelParametersState(std::ostream& out, PeriodHorizon* pHorizon, std::string* pSnapshotDate)
    : XmlImportState("modelParameters"), mOut(out), mpHorizon(pHorizon), mpSnapshotDate(pSnapshotDate)
{
}

// PeriodListState reads expectedPeriods as each period ends, and the last Build reads periodSize,
// so both elements have to come before the period list in the document.
void ModelParametersState::OnStartElement()
{
    if (IsElement("periodList"))
        (new PeriodListState(mOut, mpHorizon))->Push(mpStatePath);
}

// The values are stored as their elements close. The "addroot" line waits for the end of
// "modelParameters", when the nested period list has been read and HorizonEnd can give the final
// boundary.
void ModelParametersState::OnEndElement()
{
    if (IsElement("numberOfPlanningPeriods")) {
        mpHorizon->expectedPeriods = TextAsUnsigned();
    } else if (IsElement("periodSize")) {
        mpHorizon->periodSize = Text();
    } else if (IsElement("snapShotDate")) {
        *mpSnapshotDate = Text();
    } else if (IsElement("modelParameters")) {
        CmdLine line = CmdLineBegin("addroot");
        CmdLineAddTaggedValue(line, "periodSize", mpHorizon->periodSize);
        CmdLineAddTaggedValue(line, "horizonEndDate", mpHorizon->HorizonEnd());
        CmdLineWrite(line, mOut);
    }
}

PeriodListState::PeriodListState(std::ostream& out, PeriodHorizon* pHorizon)
    : XmlImportState("periodList"), mOut(out), mpHorizon(pHorizon)
{
}

void PeriodListState::OnEndElement()
{
    if (IsElement("period")) {
        // Surplus periods are counted but neither parsed nor written. With 12 expected and 15
        // listed, the last three are skipped and the check at the list's end still passes.
        ++periodCount;
        if (periodCount > mpHorizon->expectedPeriods)
            return;
        KefDate start;
        // The date error is thrown again with the element's name added. It leaves before the line
        // is written and before Build, so a bad date adds nothing to the horizon.
        try {
            start = KefDate(Text());
        } catch (const KefException& e) {
            throw KefException(e.Message() + " (while parsing \"period\")");
        }
        // One bucket serves all periods of the list and is reset for each. Its text goes both into
        // the "addperiod" line and into the horizon, so period names and boundaries agree.
        bucket.Reset();
        bucket.SetPeriod(start.ToString());
        CmdLine line = CmdLineBegin("addperiod");
        CmdLineAddTaggedValue(line, "name", bucket.Period());
        CmdLineWrite(line, mOut);
        mpHorizon->Build(bucket.Period());
    } else if (IsElement("periodList")) {
        // Without a count every listed period is dropped: the model would have no period, and every
        // dated package of the command would find its dates outside the horizon.
        if (periodCount > 0 && mpHorizon->expectedPeriods == 0)
            throw KefException("Got " + std::to_string(periodCount) +
                               " periods, but numberOfPlanningPeriods is 0 or not given before them (while parsing "
                               "\"periodList\")");
        // An expected count of 0 can't fail this unsigned comparison, which is why that case has
        // its own check above. A list with no periods and an expected count of 0 passes both and
        // leaves the horizon as it was.
        if (periodCount < mpHorizon->expectedPeriods)
            throw KefException("Expected " + std::to_string(mpHorizon->expectedPeriods) + " periods, but got only " +
                               std::to_string(periodCount) + " (while parsing \"periodList\")");
    }
}

}  // namespace tav
