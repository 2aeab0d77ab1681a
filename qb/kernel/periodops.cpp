// Checked period operations: the period dialog's add, rename and delete, with their messages and the
// refreshes of the windows that list periods.
#include "kernel/periodops.h"

#include <algorithm>

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>

#include "console/graphmode.h"
#include "kernel/checks.h"
#include "kernel/costtotals.h"
#include "kernel/create.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/notify.h"
#include "kernel/periods.h"
#include "console/messages.h"

namespace {

// The longest period name a model file carries: the reader drops a longer one on reload.
constexpr int kFileNameLimit = 255;

Period* NextPeriod(Period* p) { return reinterpret_cast<Period*>(p->base.base.base.next); }

void Call(void (*hook)()) {
    if (hook) hook();
}

void Critical(const QString& text, QWidget* parent = nullptr) {
    ShowMessageDialogQString(parent, kMessageCritical, text, nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk,
                             false);
}

QString TrQ(const char* text) { return QCoreApplication::translate("QObject", text); }

// The rename's refusals of a stripped name (utf8) typed as given: too long, or a period's name.
bool RefusedAsPeriodName(const QString& given, const QByteArray& utf8) {
    // The length counts blanks around the name, as typed; the file's limit applies whatever the
    // string length limit is, or a saved model would lose the period on reload.
    const int length = static_cast<int>(given.toUtf8().size());
    if (length > MaxStringLength || length > kFileNameLimit) {
        // The message names the limit that applies: the file's when it is the tighter one.
        const int limit = std::min(MaxStringLength, kFileNameLimit);
        Critical(TrQ("Period names must be shorter than %1 characters. Please choose another.").arg(limit));
        return true;
    }
    if (FindPeriodByName(utf8.constData())) {
        Critical(TrQ("Period names must be unique. Please choose a unique name."));
        return true;
    }
    return false;
}

// The typed name in the form the model file keeps: the uniqueness test then sees the name a reload
// gives, and a period "a\"b" beside "a'b" cannot reload as a second "a'b" that the reader drops with
// its data. Blanks are trimmed as typed (any white space) before the file's own trimming.
QString KeptPeriodName(const QString& typed) {
    // Whole, with any NUL inside: the caller refuses a name that starts with one.
    const QByteArray bytes = typed.trimmed().toUtf8();
    return QString::fromStdString(KeptName(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
}

void RefreshPeriodWindows() {
    Call(PeriodHooks().refreshPeriodLists);
    Call(PeriodHooks().refreshEventPeriodRanges);
    Call(PeriodHooks().fillPeriodTabBar);
}

}  // namespace

Period* AddPeriodFromDialog(const QString& name, Period* reference) {
    const QString stripped = KeptPeriodName(name);
    if (stripped.isEmpty()) return nullptr;
    const QByteArray utf8 = stripped.toUtf8();
    if (utf8.isNull() || utf8.at(0) == '\0') {
        Critical(TrQ("Invalid period name."));
        return nullptr;
    }
    Root* root = CurrentModelRoot();
    if (!root) return nullptr;
    if (RefusedAsPeriodName(name, utf8)) return nullptr;
    Call(PeriodHooks().closeAllQueries);
    Call(PeriodHooks().closeCamOptionsDialog);
    auto* period = CreateObjectAs<Period>(ClassPeriod);
    LSSetString(&period->name, utf8.constData());
    // With no period above it, the new period heads the list, where the dialog shows it.
    if (reference)
        InsertPeriod(period, reference, false);
    else
        InsertPeriod(period, root->firstPeriod, true);
    Period* next = NextPeriod(period);
    MakePeriodCurrent(next ? next : period);
    RefreshPeriodWindows();
    SetDocumentModified(true);
    return period;
}

bool RenamePeriodChecked(const QString& name, Period* period) {
    const QString stripped = KeptPeriodName(name);
    if (!period || stripped.isEmpty()) {
        Critical(TrQ("Invalid period name. Original name is restored."));
        return false;
    }
    const QByteArray utf8 = stripped.toUtf8();
    Call(PeriodHooks().closeAllQueries);
    if (RefusedAsPeriodName(name, utf8)) return false;
    // The uniqueness test above covers the period's own name, so RenamePeriod cannot refuse here.
    RenamePeriod(period, utf8.constData());
    NotifyObjChanged(period, 1, &period->name);
    SetDocumentModified(true);
    RefreshPeriodWindows();
    Call(PeriodHooks().updateWindowTitle);
    return true;
}

bool CheckPeriodDeletable(Period* period, QWidget* parent) {
    // Without a parent the GUI's message box places the box over the main window.
    if (!period) {
        Critical(TrQ("No period to delete. Please select a period."), parent);
        return false;
    }
    Root* root = CurrentModelRoot();
    if (!root || root->firstPeriod == root->lastPeriod) {
        Critical(TrQ("Cannot delete last period."), parent);
        return false;
    }
    Call(PeriodHooks().pruneHiddenPeriodList);
    int shown = 0;
    bool periodShown = false;
    for (Period* p = root->firstPeriod; p; p = NextPeriod(p)) {
        if (p->ignore) continue;
        ++shown;
        if (p == period) periodShown = true;
    }
    if (shown == 1 && periodShown) {
        Critical(TrQ("You cannot delete period %1 because it is the only shown period.  Use Show/Hide Fields to show "
                    "another period before deleting this period.")
                     .arg(QString::fromUtf8(period->name ? period->name : "")),
                 parent);
        return false;
    }
    return true;
}

void DeletePeriodAndRefresh(Period* period) {
    Root* root = CurrentModelRoot();
    if (!root || !period) return;
    Call(PeriodHooks().closeAllQueries);
    DeletePeriod(root, period);
    // The costs and flows of the period went with its buckets: the totals follow what is left.
    RecomputeModelCosts();
    SetDocumentModified(true);
    RefreshPeriodWindows();
    Call(PeriodHooks().applyDisplayFilters);
    Call(PeriodHooks().repaintNetworkDisplay);
}

void RefreshPeriodDisplay(void*, Root*) {
    Call(PeriodHooks().fillPeriodGroupLevelCombo);
    Call(PeriodHooks().fillPeriodTabBar);
}
