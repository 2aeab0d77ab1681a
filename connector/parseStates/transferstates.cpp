// Transfer order states: reading and booking the orders, grouping them and writing the delay and
// single controller lines.
#include "connector/parseStates/transferstates.h"

#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/connectorparameters.h"
#include "connector/parseStates/nodes.h"
#include "foundation/util/connectorlog.h"

#include <map>

namespace tav {

// Turns the transfer orders of an extract into node lines, using three nested parse states. The
// top state pushes the list state, which appends an empty order to the top state's list and pushes
// a state that fills it from the child elements. When an order closes, it goes to Book, which
// picks its period and flags from its two dates. The lines are written only when the root element
// closes, because orders with the same lane, item, period and mode are summed first.
TransferOrderState::TransferOrderState(std::ostream& out, const PeriodHorizon* pHorizon,
                                       const NameHandler& nameHandler)
    : XmlImportState("vopr-extract"), mOut(out), mpHorizon(pHorizon), mNameHandler(nameHandler)
{
}

void TransferOrderState::OnStartElement()
{
    if (IsElement("transferOrderList"))
        (new TransferOrderListState(this))->Push(mpStatePath);
}

// Needs both dates to be filled in already, so it is called at the order's closing tag. It changes
// the order alone; grouping happens later in OnEndElement, which skips an order that leaves here
// without a flag.
void TransferOrderState::Book(TransferOrder& order) const
{
    const KefDate none;
    order.inTransit = order.shipDate != none;
    order.arriving = order.arriveDate != none;
    if (!order.arriving)
        order.inTransit = false;
    // Equal dates pass. An order with a later ship date than the default and no arrival date also
    // ends here, because its arrival still holds the default date.
    if (order.arriveDate.JulianDay() < order.shipDate.JulianDay()) {
        ConnectorLog::Warning(1, "Ship date \"" + order.shipDate.ToString() + "\" is later than arrival date \"" +
                                     order.arriveDate.ToString() + "\"");
        order.inTransit = false;
        order.arriving = false;
        return;
    }
    // PeriodStartFor gives a period start or one of the marks "+" and "-". The marks must be
    // sorted out before the result is stored, since period becomes part of the group key and of
    // the written line.
    const std::string ship = mpHorizon->PeriodStartFor(order.shipDate.ToString());
    const std::string arrive = mpHorizon->PeriodStartFor(order.arriveDate.ToString());
    auto clear = [&order] {
        order.inTransit = false;
        order.arriving = false;
    };
    if (ship == "+" || arrive == "+") {
        clear();
    } else if (ship == "-") {
        if (arrive == "-") {
            // Two "-" marks leave no period to book in, so the order goes to the first boundary
            // and counts as in transit there.
            order.inTransit = true;
            order.period = mpHorizon->FirstBoundary();
        } else {
            // The flags stay as the dates set them: an order with both dates writes an inject and
            // a minimum, both in the arrival period.
            order.period = arrive;
        }
    } else {
        // A ship date with a period of its own adds no inject, so the order counts only where it
        // arrives.
        order.inTransit = false;
        order.period = arrive;
    }
}

void TransferOrderState::OnEndElement()
{
    if (!IsElement("vopr-extract"))
        return;
    const std::string c = ConnectorParameters::Instance().concatenator;
    // The map sorts by key, so the lines come out in key order and not in the order of the
    // extract.
    std::map<std::string, TransferOrder> groups;
    for (const TransferOrder& order : orders) {
        if (!order.inTransit && !order.arriving)
            continue;
        const std::string key = order.originBranchCode + c + order.destinationBranchCode + c + order.itemCode + c +
                                order.period + c + order.transportMode;
        // The first order of a group is copied in whole, with both quantities set whatever its
        // flags say.
        auto [entry, added] = groups.emplace(key, order);
        if (added)
            continue;
        TransferOrder& group = entry->second;
        if (order.inTransit) {
            // A quantity counts only once its flag is set. If the first order only arrives with 10
            // and the second has both flags with 5, the inject is 5, replacing the copied 10, and
            // the minimum is 15.
            group.inTransitQuantity = group.inTransit ? group.inTransitQuantity + order.inTransitQuantity
                                                      : order.inTransitQuantity;
            group.inTransit = true;
        }
        if (order.arriving) {
            group.arrivingQuantity = group.arriving ? group.arrivingQuantity + order.arrivingQuantity
                                                    : order.arrivingQuantity;
            group.arriving = true;
        }
    }

    for (const auto& [key, group] : groups) {
        // The period is left out of the id and the name, so one lane and item keeps the same node
        // across periods, with one line for each period.
        const std::string code = group.originBranchCode + c + group.destinationBranchCode + c + group.itemCode + c +
                                 group.transportMode;
        const std::string display = mNameHandler.BranchName(group.originBranchCode) + c +
                                    mNameHandler.BranchName(group.destinationBranchCode) + c +
                                    mNameHandler.CommodityName(group.itemCode) + c + group.transportMode;
        if (group.inTransit) {
            DelayNode delay;
            delay.typePrefix = delay.Concatenate(delay.typePrefix, "DC");
            delay.integrationId = code;
            delay.name = display;
            double inject = group.inTransitQuantity;
            // The sign is tested on the group's sum: -3 and 10 give 7 without a warning, while -3
            // alone becomes 0.
            if (inject < 0) {
                ConnectorLog::Warning(1, "Delay node \"" + delay.GetName() + "\" has negative inject set to 0 in \"" +
                                             group.period + "\"");
                inject = 0;
            }
            CmdLine line = CmdLineBegin("addnode");
            CmdLineAddTaggedValue(line, "type", "Delay");
            CmdLineAddTaggedValue(line, "name", delay.GetName());
            CmdLineAddTaggedValue(line, "integrationId", delay.GetIntegrationId());
            CmdLineAddTaggedValue(line, "Category", "Transportation");
            CmdLineAddTaggedValue(line, "period", group.period);
            CmdLineAddTaggedValue(line, "inject", inject);
            mOut << line.Text() << '\n';
        }
        if (group.arriving) {
            ControllerSingleNode single;
            single.typePrefix = single.Concatenate(single.typePrefix, "DC_TR_C");
            single.integrationId = code;
            single.name = display;
            double minimum = group.arrivingQuantity;
            if (minimum < 0) {
                ConnectorLog::Warning(1, "ControllerSingle node \"" + single.GetName() +
                                             "\" has negative inject set to 0 in \"" + group.period + "\"");
                minimum = 0;
            }
            CmdLine line = CmdLineBegin("addnode");
            CmdLineAddTaggedValue(line, "type", "ControllerSingle");
            CmdLineAddTaggedValue(line, "name", single.GetName());
            CmdLineAddTaggedValue(line, "integrationId", single.GetIntegrationId());
            CmdLineAddTaggedValue(line, "Category", "Transportation");
            CmdLineAddTaggedValue(line, "userDefinedField1", "Inter-Organization");
            CmdLineAddTaggedValue(line, "period", group.period);
            CmdLineAddTaggedValue(line, "min", minimum);
            mOut << line.Text() << '\n';
        }
    }
    // The groups hold copies, so the list can be emptied once the lines are out.
    orders.clear();
    mOut.flush();
}

TransferOrderListState::TransferOrderListState(TransferOrderState* pTop)
    : XmlImportState("transferOrderList"), mpTop(pTop)
{
}

void TransferOrderListState::OnStartElement()
{
    if (!IsElement("transferOrder"))
        return;
    // The new state keeps this address while it parses. A std::list does not move its elements
    // when more orders are appended, as a vector could.
    TransferOrder& order = mpTop->Orders().emplace_back();
    (new TransferOrderEachState(mpTop, &order))->Push(mpStatePath);
}

TransferOrderEachState::TransferOrderEachState(TransferOrderState* pTop, TransferOrder* pOrder)
    : XmlImportState("transferOrder"), mpTop(pTop), mpOrder(pOrder)
{
}

void TransferOrderEachState::OnEndElement()
{
    TransferOrder& order = *mpOrder;
    if (IsElement("originBranchCode")) {
        order.originBranchCode = Text();
    } else if (IsElement("destinationBranchCode")) {
        order.destinationBranchCode = Text();
    } else if (IsElement("itemCode")) {
        order.itemCode = Text();
    } else if (IsElement("transportMode")) {
        order.transportMode = Text();
    } else if (IsElement("shipDate")) {
        // An empty date element keeps the default date, which Book reads as no date.
        if (!Text().empty())
            order.shipDate = KefDate(Text());
    } else if (IsElement("arriveDate")) {
        if (!Text().empty())
            order.arriveDate = KefDate(Text());
    } else if (IsElement("quantity")) {
        // The quantities stay 0 and the order is still booked. The warning can name the item only
        // if itemCode came before quantity.
        if (Text().empty()) {
            ConnectorLog::Warning(1, "TransferOrder quantity of item \"" + order.itemCode + "\" is empty.");
            return;
        }
        order.quantity = TextAsDouble();
        // Both sides get the full quantity; the flags set by Book decide which of them is used.
        order.inTransitQuantity = order.quantity;
        order.arrivingQuantity = order.quantity;
    } else if (IsElement("transferOrder")) {
        // Booking waits for the closing tag, so the child elements may come in any order.
        mpTop->Book(order);
    }
}

}  // namespace tav
