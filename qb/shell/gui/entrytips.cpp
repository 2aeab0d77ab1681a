// The status tips of disabled entries: see entrytips.h.
#include "shell/gui/entrytips.h"

#include "console/graphmode.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/slotbodies.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QVariant>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>

namespace {

// Dynamic properties of the entry: its own tip, and the reason it is disabled with (empty: none).
constexpr const char* kOwnTip = "tavOwnStatusTip";
constexpr const char* kWhyDisabled = "tavWhyDisabled";

QString EntryTr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

void KeepOwnTipOnce(QAction* action)
{
    if (!action->property(kOwnTip).isValid())
        action->setProperty(kOwnTip, action->statusTip());
}

} // namespace

QString EntryOwnStatusTip(const QAction* action)
{
    const QVariant own = action->property(kOwnTip);
    return own.isValid() ? own.toString() : action->statusTip();
}

void KeepEntryOwnStatusTip(QAction* action, const QString& tip)
{
    action->setProperty(kOwnTip, tip);
}

void RefreshEntryStatusTip(QAction* action)
{
    if (IsEntryWaitingForBody(action))
        return;
    const QString why = action->property(kWhyDisabled).toString();
    action->setStatusTip(why.isEmpty() ? EntryOwnStatusTip(action) : why);
}

void SetEntryEnabled(QAction* action, bool enabled, const QString& whyDisabled)
{
    if (!action)
        return;
    KeepOwnTipOnce(action);
    // A disabled entry always says why, even when its caller has no better word for it.
    const QString why = whyDisabled.isEmpty() ? EntryTr("Not available now") : whyDisabled;
    action->setProperty(kWhyDisabled, enabled ? QString() : why);
    action->setEnabled(enabled);
    RefreshEntryStatusTip(action);
}

void SetEntryEnabled(QMenu* menu, bool enabled, const QString& whyDisabled)
{
    if (!menu)
        return;
    // The menu itself too: its entries are out of reach however it is opened.
    menu->setEnabled(enabled);
    SetEntryEnabled(menu->menuAction(), enabled, whyDisabled);
}

QString NotInButtonModeTip(int buttonMode)
{
    switch (buttonMode) {
    case kButtonModeReport:
        return EntryTr("Not available in Report mode");
    case kButtonModeMap:
        return EntryTr("Not available in Map mode");
    case kButtonModeFlow:
        return EntryTr("Not available in Flow mode");
    case kButtonModeKpi:
        return EntryTr("Not available in KPI mode");
    default:
        return EntryTr("Not available in this mode");
    }
}

QString NotInGraphModeTip(int graphMode)
{
    switch (graphMode) {
    case kGraphModeReport:
        return NotInButtonModeTip(kButtonModeReport);
    case kGraphModeFlow:
        return NotInButtonModeTip(kButtonModeFlow);
    case kGraphModeMap:
        return NotInButtonModeTip(kButtonModeMap);
    case kGraphModeKpi:
        return NotInButtonModeTip(kButtonModeKpi);
    default:
        return NotInButtonModeTip(-1);
    }
}

QString EmptyModelTip()
{
    return EntryTr("The model has no nodes");
}

QString NoSelectionTip()
{
    return EntryTr("Select nodes or arcs first");
}

QString NoBlocksTip()
{
    return EntryTr("The model has no blocks");
}
