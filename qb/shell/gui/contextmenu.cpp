// The network display's context menu: scaling, property tables and charts, node creation, blocks,
// duplication, deletion, alignment, find and replace, block images and export, each entry calling a
// slot of the main window on the current selection; the visibility groups of every entry; and the
// window services (report mode, recent node types, Unselect) the popup rules use.
#include "shell/gui/contextmenu.h"

#include "console/hooks.h"
#include "display/gdisplay.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/localsettings.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/slotbodies.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QMenu>

namespace {

using W = QORBQtMainWindow;
using Slot = void (QORBQtMainWindow::*)();

constexpr unsigned G(GdMenuGroup group)
{
    return 1u << group;
}
constexpr unsigned kAll = G(GdMenuAll);
constexpr unsigned kNotReport = G(GdMenuNotReport);
constexpr unsigned kNotMap = G(GdMenuNotMap);
constexpr unsigned kNode = G(GdMenuNode);
constexpr unsigned kArc = G(GdMenuArc);

// The entries the popup rules name one by one.
enum class Role { None, ScaleToFit, NodeBarChart, AddNodes, RecentTypesEnd, Find, Replace };

// One row: an entry (text and slot), a separator (neither), or a submenu (title and its two entries).
struct Row {
    const char* text = nullptr;
    Slot slot = nullptr;
    unsigned groups = 0;
    Role role = Role::None;
    const char* subText[2] = {nullptr, nullptr};
    Slot subSlot[2] = {nullptr, nullptr};
};

QString ContextmenuTr(const char* text)
{
    return QCoreApplication::translate("GDisplayWidget", text);
}

const Row kRows[] = {
    {"Scale Selected Nodes", &W::slotMagnify, kAll | kNode},
    {"Scale To Fit", &W::slotScaleToFit, kAll, Role::ScaleToFit},
    {},
    {"Node Single-Period Properties", &W::slotNodeTables, kAll | kNotReport | kNode},
    {"Node Multi-Period Properties", &W::slotNodeMulties, kAll | kNotReport | kNode},
    {"Node Bar Chart Properties", &W::slotQueryMultiBarchartSelectedNodes, kAll | kNotReport | kNode,
     Role::NodeBarChart},
    {"Node Properties", &W::slotEditMgtNodesUI, kAll | G(GdMenuReportOnly) | kNode | G(GdMenuReportNode)},
    {},
    {"Arc Single-Period Properties", &W::slotArcTables, kAll | kNotReport | kArc},
    {"Arc Multi-Period Properties", &W::slotArcMulties, kAll | kNotReport | kArc},
    {"Arc Bar Chart Properties", &W::slotQueryMultiBarchartSelectedArcs, kAll | kNotReport | kArc},
    {"Arc Properties", &W::slotEditMgtArcsUI, kAll | G(GdMenuReportOnly) | kArc | G(GdMenuReportArc)},
    {},
    {"Add Nodes...", &W::slotNodeUI, kAll | kNotMap | G(GdMenuCreate), Role::AddNodes},
    {nullptr, nullptr, 0, Role::RecentTypesEnd},
    {"Add Block", &W::slotBlock, kAll | kNotReport | kNotMap | kNode},
    {"Duplicate", nullptr, kAll | G(GdMenuAnySelection), Role::None,
     {"Selected Nodes and Arcs", "Selected Nodes, Arcs and Paths"},
     {&W::slotCopySelectedMenu, &W::slotCopySelectedWithPathsMenu}},
    {"Delete", &W::slotDeleteAll, kAll | G(GdMenuAnySelection)},
    {},
    {"Align Nodes in Column (Sorted)", &W::slotAlignColumnSorted, kAll | kNotReport | kNotMap | G(GdMenuAlign)},
    {"Align Nodes in Row (Sorted)", &W::slotAlignRowSorted, kAll | kNotReport | kNotMap | G(GdMenuAlign)},
    {},
    {"Find", &W::slotFind, kAll | kNotReport, Role::Find},
    {"Replace", &W::slotReplace, kAll | kNotReport, Role::Replace},
    {},
    {"Block Image", nullptr, kAll | kNotReport | kNotMap | G(GdMenuBlockImage), Role::None, {"&Select", "&Remove"},
     {&W::slotSelectImage, &W::slotRemoveImage}},
    {},
    {"Export...", &W::slotExport, kAll | kNotReport | kNotMap | G(GdMenuAnySelection)},
};

} // namespace

void BuildDisplayContextMenu(QORBQtMainWindow* window, GDisplayWidget* display)
{
    // The registry the popup's report-mode rule reads.
    ButtonList::instance(true);
    GdContextMenu& menu = display->contextMenu();
    menu = GdContextMenu{};
    menu.menu = new QMenu(display);
    for (const Row& row : kRows) {
        QAction* action;
        if (row.subText[0]) {
            QMenu* sub = menu.menu->addMenu(ContextmenuTr(row.text));
            for (int i = 0; i < 2; ++i)
                AddWindowSlotEntry(sub, ContextmenuTr(row.subText[i]), window, row.subSlot[i]);
            action = sub->menuAction();
        } else if (row.text) {
            action = AddWindowSlotEntry(menu.menu, ContextmenuTr(row.text), window, row.slot);
        } else {
            action = menu.menu->addSeparator();
        }
        for (int g = 0; g < GdMenuGroupCount; ++g)
            if (row.groups & (1u << g))
                menu.groups[g].push_back(action);
        switch (row.role) {
        case Role::ScaleToFit: menu.scaleToFit = action; break;
        case Role::NodeBarChart: menu.nodeBarChart = action; break;
        case Role::AddNodes: menu.addNodes = action; break;
        case Role::RecentTypesEnd: menu.recentTypesEnd = action; break;
        case Role::Find: menu.find = action; break;
        case Role::Replace: menu.replace = action; break;
        case Role::None: break;
        }
    }
}

void RegisterContextMenuHooks()
{
    DisplayHooks().isReportMode = IsReportModeButtons;
    // The "Add <type> Node" entries create through the node dialog: none while it has not come.
    DisplayHooks().recentNodeTypes = [] {
        return HasWindowSlotBody(&QORBQtMainWindow::slotNodeUI) ? LocalSettings::instance()->recentlyAddedNodes
                                                                : QStringList();
    };
    DisplayHooks().unselectAll = [] {
        if (QORBQtMainWindow* window = MainWindow())
            window->slotUnselect();
    };
}
