/*
 * Draws the map legend from the key list held by the current model's root and lets the user edit
 * that list in a table. Both windows take names and colours from the same two index-matched lists.
 * The editor copies the keys into rows when it is built, works on the rows alone, and on Apply
 * deletes the stored keys and rebuilds them in row order. The legend window keeps no copy of the
 * keys: it walks the list at each paint, so list order is drawing order. The background colour
 * goes straight to the root, outside the Apply path.
 */
#include "views/maplegend.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "display/gdisplay.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/notify.h"
#include "kernel/records.h"
#include "kernel/tagtable.h"
#include "kernel/walkers.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/slotbodies.h"

namespace {

// The number doubles as the limit for a stored mapSymbol. A further symbol needs an entry in
// SSMapSymbolNames and its own case in paintEvent, or it is drawn as a square.
constexpr int kSymbolCount = 5; // Square, Circle, Triangle, Star, Cloud

MapLegendKey* NextKey(const MapLegendKey* key) { return reinterpret_cast<MapLegendKey*>(key->base.next); }

// The constructor measures descriptions with this font and paintEvent draws with it. Both must use
// the same one, or the fixed window width would not fit the text.
QFont LegendFont(const QWidget* fallback)
{
    if (GDisplayWidget* display = DisplayWidget())
        return display->font();
    return fallback->font();
}

} // namespace

// The strings are what keys store in mapNodeColor, parentheses included, so they are data and not
// labels to translate. The order must match MapLegendColors entry for entry.
const QStringList& MapLegendColorNames()
{
    static const QStringList names = {"WHITE()", "GRAY()",  "YELLOW()", "RED()",  "BLUE()",
                                      "GREEN()", "BLACK()", "ORANGE()", "PINK()", "VIOLET()"};
    return names;
}

// Paired with the names by position: "RED()" is entry 3 and so is QColor(255, 0, 0). Entry 0,
// white, is the fallback for names that are not found.
const std::vector<QColor>& MapLegendColors()
{
    static const std::vector<QColor> colors = {
        QColor(255, 255, 255), QColor(160, 160, 164), QColor(255, 255, 0), QColor(255, 0, 0),   QColor(0, 0, 255),
        QColor(0, 255, 0),     QColor(0, 0, 0),       QColor(255, 85, 0),  QColor(252, 74, 213), QColor(178, 128, 230)};
    return colors;
}

QColor MapLegendColorOf(const char* name)
{
    // The match is exact: "BLUE()" gives index 4, while "BLUE" or null gives -1 and ends up as
    // white.
    const int i = name ? MapLegendColorNames().indexOf(QString::fromUtf8(name)) : -1;
    return MapLegendColors()[i < 0 ? 0 : static_cast<size_t>(i)];
}

// Accepts two scales for the stored components. If one of them exceeds 1, all three are taken as
// 0..255; otherwise they are fractions, so (0.5, 0.25, 1) becomes (127, 63, 255). An invalid
// QColor means there is no usable colour, and callers must test isValid().
QColor MapLegendBackgroundColor(const Root* root)
{
    if (!root)
        return QColor();
    const double r = root->mapLegendRed, g = root->mapLegendGreen, b = root->mapLegendBlue;
    double rgb[3] = {r, g, b};
    if (r > 1.0 || g > 1.0 || b > 1.0) {
        // Already 0..255.
    } else if (r == 1.0 && g == 1.0 && b == 1.0) {
        return QColor(Qt::white);
    } else if (r == 0.0 && g == 0.0 && b == 0.0) {
        return QColor(Qt::black);
    } else {
        for (double& v : rgb)
            v *= 255.0;
    }
    int c[3];
    for (int i = 0; i < 3; ++i) {
        // The open bounds match the truncation below: 255.9 still becomes 255 and -0.5 becomes 0,
        // while 256 is refused. Checking before the cast matters because converting an
        // out-of-range double to int is undefined.
        if (!(rgb[i] > -1.0 && rgb[i] < 256.0)) // also refuses NaN
            return QColor();
        c[i] = static_cast<int>(std::trunc(rgb[i]));
    }
    return QColor(c[0], c[1], c[2], 255);
}

// Needs a non-null root. The links are handled as LoadSave pointers because the list helpers work
// on that base record.
void ClearMapLegendKeys(Root* root)
{
    auto** head = reinterpret_cast<LoadSave**>(&root->legendFirst);
    auto** tail = reinterpret_cast<LoadSave**>(&root->legendLast);
    while (root->legendFirst) {
        auto* key = reinterpret_cast<LoadSave*>(root->legendFirst);
        // Unlinking comes before deletion so the list never points at a freed key. It also moves
        // legendFirst on, which is what ends the loop.
        UnlinkLink(head, tail, key);
        LSDeleteObj(LSTable(), key, nullptr);
    }
}

// ---- The legend window.

MapLegendDialogImpl::MapLegendDialogImpl(QWidget* parent, const char* name, bool modal)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QString::fromLatin1(name ? name : "MapLegend"));
    setModal(modal);
    setWindowTitle(tr("Map Legend"));
    colorNames_ = MapLegendColorNames();
    colors_ = MapLegendColors();

    // This pass finds the number of keys and the widest description, which together decide the
    // window size. A null description counts as empty text.
    const QFontMetrics metrics(LegendFont(this));
    Root* root = CurrentModelRoot();
    int count = 0;
    int widest = 0;
    for (MapLegendKey* key = root ? root->legendFirst : nullptr; key; key = NextKey(key)) {
        ++count;
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(key->description ? key->description : "")));
    }
    const QColor stored = MapLegendBackgroundColor(root);
    // With no keys the stored colour is ignored and background_ keeps its initial value. The same
    // happens when the stored colour is invalid.
    if (count > 0 && stored.isValid())
        background_ = stored;
    QPalette p = palette();
    p.setColor(QPalette::Window, background_);
    setPalette(p);
    setAutoFillBackground(true);

    // These numbers mirror the layout in paintEvent: text starts at x = 60, which leaves 20 pixels
    // to its right, and each key takes 30 pixels of height. Three keys give a height of 116, with
    // rows centred at 20, 50 and 80.
    const int w = count > 0 ? widest + 80 : 120;
    const int h = count > 0 ? 30 * count + 26 : 300;
    // Places the window 20 pixels above the bottom of the parent's height, or at 20 when the
    // parent is too short or absent.
    int y = parent ? parent->height() - h - 20 : 20;
    if (y < 0)
        y = 20;
    setGeometry(20, y, w, h);
    setMinimumSize(w, h);
    setFixedSize(w, h);
    update();
}

// The signal follows the base call, so the dialog is already hidden when the main window hears of
// it.
void MapLegendDialogImpl::accept()
{
    QDialog::accept();
    emit mapLegendDialogClosedSignal();
}

void MapLegendDialogImpl::reject()
{
    // Closed like accept(): the legend has no cancel.
    QDialog::accept();
    emit mapLegendDialogClosedSignal();
}

// An invalid stored colour leaves the previous background in place. Unlike the constructor, this
// applies the stored colour even when there are no keys.
void MapLegendDialogImpl::RefreshMapLegendBackground()
{
    const QColor stored = MapLegendBackgroundColor(CurrentModelRoot());
    if (stored.isValid())
        background_ = stored;
    QPalette p = palette();
    p.setColor(QPalette::Window, background_);
    setPalette(p);
    update();
}

void MapLegendDialogImpl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QFont font = LegendFont(this);
    painter.setFont(font);
    const int d = QFontMetrics(font).descent();
    const int s = 16;
    const int cx = 20;
    Root* root = CurrentModelRoot();
    int i = 0;
    for (MapLegendKey* key = root ? root->legendFirst : nullptr; key; key = NextKey(key), ++i) {
        const int cy = 20 + 30 * i;
        const int ci = key->mapNodeColor ? colorNames_.indexOf(QString::fromUtf8(key->mapNodeColor)) : -1;
        // An unknown or null colour name falls back to entry 0, as in MapLegendColorOf.
        const QColor color = colors_[ci < 0 ? 0 : static_cast<size_t>(ci)];
        painter.setBrush(QBrush(color, Qt::SolidPattern));
        // A 16-pixel box centred on (20, cy); the square and the circle both fill it.
        const QRect square(12, cy - 8, 16, 16);
        switch (key->mapSymbol) {
        case 1:
            painter.drawEllipse(square);
            break;
        case 2: {
            const QPoint tri[3] = {{cx, cy - s / 2}, {cx - s / 2, cy + s / 2}, {cx + s / 2, cy + s / 2}};
            painter.drawPolygon(tri, 3);
            break;
        }
        case 3: {
            // Integer division makes the star's unit 3 pixels. The lambda truncates towards zero,
            // so x(-2.5) is 20 - 7 = 13 and x(2.5) is 27, which keeps both halves symmetrical.
            const int u = s / 5;
            const auto x = [&](double dx) { return cx + static_cast<int>(dx * u); };
            const QPoint star[10] = {{cx, cy - 3 * u},        {x(-1), cy - u},   {x(-3), cy - u},
                                     {x(-1.5), cy + u},      {x(-2.5), cy + 3 * u}, {cx, cy + 2 * u},
                                     {x(2.5), cy + 3 * u},   {x(1.5), cy + u},  {x(3), cy - u},
                                     {x(1), cy - u}};
            painter.drawPolygon(star, 10, Qt::OddEvenFill);
            break;
        }
        case 4: {
            // The cloud is built in two passes. Four ellipses and a rectangle are filled without a
            // pen, so no inner outlines show, then arcs trace the outer edge.
            const QPen pen = painter.pen();
            painter.setPen(Qt::NoPen);
            const QRect e1(cx - s / 2, cy - s / 2, s, s), e2(cx + s / 2, cy - s / 2, s, s);
            const QRect e3(cx, cy - 4 * s / 5, s, s / 2), e4(cx, cy + s / 5, s, s / 2);
            for (const QRect& r : {e1, e2, e3, e4})
                painter.drawEllipse(r);
            painter.drawRect(QRect(cx - s / 3, cy - s / 3, s, s / 2));
            // The pen must be restored here, both for the arcs and for the keys drawn after this
            // one. The brush needs no restoring since each key sets its own.
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // Qt measures arc angles in sixteenths of a degree, counter-clockwise from three
            // o'clock. This one runs from 80 to 290 degrees, the left side of the cloud; the next
            // three cover the right, top and bottom.
            painter.drawArc(e1, 80 * 16, 210 * 16);
            painter.drawArc(e2, 260 * 16, 210 * 16);
            painter.drawArc(e3, 10 * 16, 210 * 16);
            painter.drawArc(e4, 170 * 16, 210 * 16);
            break;
        }
        default: // 0 and any value out of range
            painter.drawRect(square);
            break;
        }
        if (key->description && *key->description)
            painter.drawText(QPoint(60, cy + d + 1), QString::fromUtf8(key->description));
    }
}

// ---- The key editor.

QWidget* MapDialogItemEditorFactory::createEditor(int userType, QWidget* parent) const
{
    // Limits typed text to 25 characters. In the key table this reaches the description column, as
    // the other two columns hold combo boxes. Descriptions loaded from the model enter the table
    // at full length.
    QWidget* editor = QItemEditorFactory::createEditor(userType, parent);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setMaxLength(25);
    return editor;
}

MapLegendDialog::MapLegendDialog(QWidget* parent, const char* name)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QString::fromLatin1(name ? name : "MapLegendDialog"));
    setWindowTitle(tr("Edit Map Legend Keys"));
    // The position in symbolNames_ is the mapSymbol value, so the order must be kept. The names
    // are translated, and slotApply turns them back into numbers by looking them up in this same
    // list.
    for (int i = 0; i < kSymbolCount; ++i)
        symbolNames_ << tr(SSMapSymbolNames[i]);
    colorNames_ = MapLegendColorNames();

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    QMenu* menu = bar->addMenu(tr("&Actions"));
    menu->addAction(tr("&New Key"), this, &MapLegendDialog::slotAddKey);
    deleteAction_ = menu->addAction(tr("&Delete Key"), this, &MapLegendDialog::slotDeleteKey);
    menu->addSeparator();
    moveUpAction_ = menu->addAction(tr("&Move Key Up"), this, &MapLegendDialog::slotMoveKeyUp);
    moveDownAction_ = menu->addAction(tr("Move &Key Down"), this, &MapLegendDialog::slotMoveKeyDown);
    menu->addSeparator();
    menu->addAction(tr("&Background Color"), this, &MapLegendDialog::slotSetFillColor);
    menu->addSeparator();
    menu->addAction(tr("&Close"), this, &QWidget::close);
    // Nothing is selected yet; updateActions enables these once a row is.
    for (QAction* a : {deleteAction_, moveUpAction_, moveDownAction_})
        a->setEnabled(false);

    table_ = new QTableWidget(0, 3, this);
    table_->setObjectName(QStringLiteral("mapLegendTable"));
    table_->setHorizontalHeaderLabels({tr("Map Item"), tr("Color"), tr("Description")});
    table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    table_->setMinimumSize(400, 150);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setCornerButtonEnabled(false);
    table_->setContentsMargins(0, 0, 0, 0);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::AnyKeyPressed);
    if (auto* delegate = qobject_cast<QStyledItemDelegate*>(table_->itemDelegate()))
        delegate->setItemEditorFactory(&factory_);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &MapLegendDialog::slotSelectionChanged);
    layout->addWidget(table_);

    auto* buttons = new QHBoxLayout();
    auto* apply = new QPushButton(tr("Apply"), this);
    auto* ok = new QPushButton(tr("OK"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    connect(apply, &QPushButton::clicked, this, &MapLegendDialog::slotApply);
    connect(ok, &QPushButton::clicked, this, &MapLegendDialog::slotAccept);
    // Row edits live in the table until Apply or OK, so closing is enough to drop them.
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(apply);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);

    Root* root = CurrentModelRoot();
    for (MapLegendKey* key = root ? root->legendFirst : nullptr; key; key = NextKey(key)) {
        // Values the combo boxes can't show are replaced here: a symbol of 5 or more becomes the
        // first symbol and an unknown colour becomes white. A later Apply writes these
        // replacements to the model.
        const QString symbol = symbolNames_[key->mapSymbol < kSymbolCount ? static_cast<int>(key->mapSymbol) : 0];
        const QString color = key->mapNodeColor ? QString::fromUtf8(key->mapNodeColor) : QString();
        appendRow(symbol, colorNames_.contains(color) ? color : colorNames_.first(),
                  QString::fromUtf8(key->description ? key->description : ""));
    }
    table_->resizeRowsToContents();
}

// Text that is not in a list selects entry 0. An empty description gets no table item, which
// descriptionText reads back as an empty string.
void MapLegendDialog::insertRow(int row, const QString& symbol, const QString& color, const QString& description)
{
    table_->insertRow(row);
    auto* symbolBox = new QComboBox();
    symbolBox->addItems(symbolNames_);
    symbolBox->setCurrentIndex(std::max(0, static_cast<int>(symbolNames_.indexOf(symbol))));
    auto* colorBox = new QComboBox();
    colorBox->addItems(colorNames_);
    colorBox->setCurrentIndex(std::max(0, static_cast<int>(colorNames_.indexOf(color))));
    table_->setCellWidget(row, 0, symbolBox);
    table_->setCellWidget(row, 1, colorBox);
    if (!description.isEmpty())
        table_->setItem(row, 2, new QTableWidgetItem(description));
}

void MapLegendDialog::appendRow(const QString& symbol, const QString& color, const QString& description)
{
    insertRow(table_->rowCount(), symbol, color, description);
}

// Single selection of whole rows means there is at most one range, so its top row is the answer;
// -1 stands for no selection.
int MapLegendDialog::selectedRow() const
{
    const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

QString MapLegendDialog::symbolText(int row) const
{
    auto* box = qobject_cast<QComboBox*>(table_->cellWidget(row, 0));
    return box ? box->currentText() : QString();
}

QString MapLegendDialog::colorText(int row) const
{
    auto* box = qobject_cast<QComboBox*>(table_->cellWidget(row, 1));
    return box ? box->currentText() : QString();
}

QString MapLegendDialog::descriptionText(int row) const
{
    QTableWidgetItem* item = table_->item(row, 2);
    return item ? item->text() : QString();
}

// The first row can't move up and the last can't move down. With three rows, row 0 allows only
// down, row 2 only up, and -1 disables all three actions.
void MapLegendDialog::updateActions()
{
    const int row = selectedRow();
    deleteAction_->setEnabled(row != -1);
    moveUpAction_->setEnabled(row >= 1);
    moveDownAction_->setEnabled(row >= 0 && row <= table_->rowCount() - 2);
}

void MapLegendDialog::slotSelectionChanged() { updateActions(); }

void MapLegendDialog::slotAddKey()
{
    appendRow(symbolNames_.first(), colorNames_.first(), QString());
    table_->resizeRowsToContents();
    // Adding a row leaves the selection alone, so no signal arrives. Yet a selected row that was
    // last can now move down.
    updateActions();
}

void MapLegendDialog::slotDeleteKey()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // Only an explicit OK deletes: Cancel is the default and a dismissed box keeps the row.
    if (ShowInformationBox(this, QStringLiteral("TAV Question"),
                           tr("Are you sure you want to delete the selected map item?"), tr("OK"), tr("Cancel"),
                           QString(), 2) != 1)
        return;
    table_->removeRow(row);
    updateActions();
}

// Needs row to be at least 1. The texts are read first because removing the row destroys its combo
// boxes, and insertRow then builds new ones. Callers select the moved key afterwards.
void MapLegendDialog::moveRowUp(int row)
{
    const QString symbol = symbolText(row), color = colorText(row), description = descriptionText(row);
    table_->removeRow(row);
    insertRow(row - 1, symbol, color, description);
    table_->resizeRowsToContents();
    updateActions();
}

void MapLegendDialog::slotMoveKeyUp()
{
    const int row = selectedRow();
    if (row < 1)
        return;
    moveRowUp(row);
    table_->selectRow(row - 1);
}

void MapLegendDialog::slotMoveKeyDown()
{
    const int row = selectedRow();
    if (row < 0 || row >= table_->rowCount() - 1)
        return;
    // Moving down is done by lifting the row below. With A, B, C and A selected, B goes up to row
    // 0, which leaves A at row 1, and that row is selected next.
    moveRowUp(row + 1);
    table_->selectRow(row + 1);
}

// A map item is the pair of symbol and colour; the description does not count. Two red circles are
// refused whatever their texts, and so are two new keys left at their defaults.
bool MapLegendDialog::checkDuplicates()
{
    for (int i = 0; i < table_->rowCount(); ++i)
        for (int j = i + 1; j < table_->rowCount(); ++j)
            if (symbolText(i) == symbolText(j) && colorText(i) == colorText(j)) {
                ShowWarningBox(this, QStringLiteral("TAV Error"), tr("There can't be duplicate map items."), tr("OK"),
                               QString(), QString(), 1);
                return false;
            }
    return true;
}

// Returns false, with the stored keys untouched, when there are duplicates or no model. The check
// must come first because the old keys are deleted before the new ones are built.
bool MapLegendDialog::slotApply()
{
    if (!checkDuplicates())
        return false;
    Root* root = CurrentModelRoot();
    if (!root)
        return false;
    ClearMapLegendKeys(root);
    auto** head = reinterpret_cast<LoadSave**>(&root->legendFirst);
    auto** tail = reinterpret_cast<LoadSave**>(&root->legendLast);
    for (int row = 0; row < table_->rowCount(); ++row) {
        auto* key = CreateObjectAs<MapLegendKey>(ClassMapLegendKey);
        if (!key)
            break;
        const int symbol = symbolNames_.indexOf(symbolText(row));
        key->mapSymbol = static_cast<uint32_t>(symbol < 0 ? 0 : symbol);
        const QString color = colorText(row);
        LSSetString(&key->mapNodeColor, (colorNames_.contains(color) ? color : colorNames_.first()).toUtf8().constData());
        LSSetString(&key->description, descriptionText(row).toUtf8().constData());
        // Appending keeps the row order, which becomes the order in the legend window and in this
        // table when it is next opened.
        PushBackLink(head, tail, reinterpret_cast<LoadSave*>(key));
    }
    // The map view and the legend window follow the change; the model is marked here too, since the
    // map view only does so once it exists.
    LoadSave* probe = CreateObject(ClassMapLegendKey);
    // The probe is never linked into the root's list. It gives the notification an object of the
    // key class to carry and is deleted straight after.
    if (probe) {
        NotifyObjChanged(probe, 1, nullptr);
        LSDeleteObjAll(LSTable(), probe);
    }
    SetModelModified(true);
    return true;
}

// When Apply refuses, the dialog stays open so the rows can be corrected.
void MapLegendDialog::slotAccept()
{
    if (slotApply())
        close();
}

void MapLegendDialog::slotSetFillColor()
{
    Root* root = CurrentModelRoot();
    if (!root)
        return;
    QColor current = MapLegendBackgroundColor(root);
    if (!current.isValid())
        current = Qt::white;
    // Cancelling the picker returns an invalid colour, and the root is left unchanged.
    const QColor chosen = QColorDialog::getColor(current, this);
    if (!chosen.isValid())
        return;
    // Written at once in 0..255 form, without waiting for Apply. Orange (255, 85, 0) has a
    // component above 1, so MapLegendBackgroundColor reads it back without scaling.
    root->mapLegendRed = chosen.red();
    root->mapLegendGreen = chosen.green();
    root->mapLegendBlue = chosen.blue();
    SetModelModified(true);
}

int RunMapLegendKeyEditor(QWidget* parent)
{
    // The editor lives on the stack, so it and its table are gone when exec returns.
    MapLegendDialog editor(parent, "MapLegendDialog");
    return editor.exec();
}

void RegisterMapLegend()
{
    SetWindowSlotBody(&QORBQtMainWindow::slotShowMapLegend, [](QORBQtMainWindow* window, QAction*) {
        QDialog* legend = window->mapLegendDialog();
        // An existing legend window is shown again. Connecting only on creation keeps one close
        // from reaching the main window's slot more than once.
        if (!legend) {
            auto* created = new MapLegendDialogImpl(window, "MapLegend", false);
            legend = created;
            QObject::connect(created, &MapLegendDialogImpl::mapLegendDialogClosedSignal, window,
                             &QORBQtMainWindow::slotMapLegendDialogClosed);
        }
        window->setMapLegendShown(legend);
        legend->show();
    });
}
