// Cell values: the item of each field type with its entry lists and unit choices, the refresh after
// a model change, and the numbers and texts shown.
#include "dataeditor/cellvalues.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "console/graphmode.h"
#include "dataeditor/matrixtable.h"
#include "dataeditor/queryperiods.h"
#include "groups/periodvalues.h"
#include "kernel/classids.h"
#include "kernel/commodities.h"
#include "kernel/fields.h"
#include "kernel/nodeclasses.h"
#include "kernel/nodeuom.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/ls.h"
#include "kernel/uom.h"

namespace {

// Texts are looked up in the "MatrixTableWidget" translation context; a text that has no
// translation there comes back unchanged.
QString CellTr(const char* text) { return QCoreApplication::translate("MatrixTableWidget", text); }

// A prefix match, so a label that goes on after the prefix matches too, where Is demands the whole
// label. A null label matches neither.
bool CellStarts(const char* label, const char* prefix) {
    return label != nullptr && std::strncmp(label, prefix, std::strlen(prefix)) == 0;
}
bool Is(const char* label, const char* text) { return label != nullptr && std::strcmp(label, text) == 0; }

// Address of the field's data inside the cell's object. A negative position counts as offset 0.
// Neither the object nor the field is checked here, so callers test cellObject first.
char* CellAt(const QueryCell* cell) {
    return static_cast<char*>(cell->cellObject) + (cell->field->position >= 0 ? cell->field->position : 0);
}

// Tries three sources in order: the cell's key text, the getter of a FuncString field, then the
// char* held in the object. The getter yields the address of a char*, hence the extra dereference.
// The result is borrowed, not a copy, and null means there is no text.
const char* StoredString(const QueryCell* cell) {
    if (cell->cellObject == nullptr) return nullptr;
    if (const char* key = QueryCellKeyText(cell)) return key;
    const FieldDesc* f = cell->field;
    if (f->type == FieldType::FuncString) {
        if (f->getter == nullptr || f->getter == FieldGetterPending) return nullptr;
        auto* p = static_cast<char* const*>(f->getter(cell->cellObject, const_cast<QueryCell*>(cell)));
        return p != nullptr ? *p : nullptr;
    }
    return *reinterpret_cast<char**>(CellAt(cell));
}

// Returns false without touching *out when there is no object, no usable getter or no getter
// result, so a caller's initial value survives.
bool StoredDouble(const QueryCell* cell, double* out) {
    if (cell->cellObject == nullptr) return false;
    const FieldDesc* f = cell->field;
    if (f->type == FieldType::FuncDouble) {
        if (f->getter == nullptr || f->getter == FieldGetterPending) return false;
        auto* v = static_cast<const double*>(f->getter(cell->cellObject, const_cast<QueryCell*>(cell)));
        if (v == nullptr) return false;
        *out = *v;
        return true;
    }
    *out = *reinterpret_cast<const double*>(CellAt(cell));
    return true;
}

// The labels are compared whole. A field labelled "Unit of Measure" plus a suffix is not a choice
// list here and takes the list of all units in SetMatrixItemFromCell instead.
bool IsChoiceListField(const FieldDesc* f) {
    return f->type == FieldType::NestedString &&
           (Is(f->label, "Risk Strategy") || Is(f->label, "Currency") || Is(f->label, "Storage Level UOM") ||
            Is(f->label, "Unit of Measure") || Is(f->label, "Category"));
}

QString FromStd(const std::string& s) { return QString::fromUtf8(s.c_str()); }

QStringList FromStd(const std::vector<std::string>& list) {
    QStringList out;
    for (const std::string& s : list) out << FromStd(s);
    return out;
}

const char* CommodityName(const Commodity* c) { return c != nullptr ? c->name : nullptr; }
bool IsStorageLevel(const Commodity* c) { return Is(CommodityName(c), "-Storage Level"); }
// Tolerates a null link and a link without attachment, whereas NextLink needs a non-null link.
Commodity* LinkCommodity(const AttachLink* l) { return l != nullptr && l->attach ? l->attach->commodity : nullptr; }
AttachLink* NextLink(const AttachLink* l) { return reinterpret_cast<AttachLink*>(l->base.next); }

// The entries of a list-valued NestedString field (step a of its list), null entries left out.
QStringList ValueListEntries(const FieldDesc* f) {
    QStringList entries;
    if (f->values == nullptr) return entries;
    const uint32_t count = f->choices > 0 ? f->choices : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const char* v = f->values[i];
        // Skipping nulls shifts positions: values {A, null, B} give the entries A, B, so B is
        // entry 1 but value 2. Selections in these lists therefore go by text, not by index.
        if (v == nullptr) continue;
        // A category field has all its entries translated. In a risk-strategy list the first entry
        // alone is translated, and the others stay as stored.
        const bool translate = f->category != 0 || (i == 0 && CellStarts(f->label, "Risk Strategy"));
        entries << (translate ? CellTr(v) : QString::fromUtf8(v));
    }
    return entries;
}

// The extra entry goes last, so a fallback to item 0 lands on a real value whenever the list has
// one.
void AppendGoToEntry(const FieldDesc* f, QStringList& entries) {
    if (Is(f->label, "Risk Strategy") && GridOpeners().openRiskRegistry != nullptr)
        entries << CellTr("(Go to Risk Registry ...)");
    else if (Is(f->label, "Currency") && GridOpeners().openCurrencyTable != nullptr)
        entries << CellTr("(Go to Currency Table ...)");
}

// The unit entries of a unit field by the class of the cell's object; disable when fixed.
void UnitEntries(QueryCell* cell, QStringList& entries, bool* disable) {
    // The class id read through the common LoadSave start decides which type the object is cast
    // to. The caller has already made sure the object is not null. An object of no listed class
    // keeps the entries passed in.
    auto* object = static_cast<LoadSave*>(cell->cellObject);
    UOMManager* units = UOMManager::instance();
    const int32_t id = object->classId;
    if (id == ClassArc) {
        auto* arc = reinterpret_cast<Arc*>(object);
        if (!IsStorageLevel(arc->commodity)) {
            entries = FromStd(units->commodityUomNames(arc->commodity, false));
        } else {
            // An arc carrying the storage level has no choice of unit: its own unit becomes the
            // single entry and the item is disabled.
            entries = QStringList{QString::fromUtf8(arc->uom ? arc->uom : "")};
            *disable = true;
        }
    } else if (id == ClassPALink) {
        entries = FromStd(units->commodityUomNames(LinkCommodity(reinterpret_cast<AttachLink*>(object)), false));
    } else if (id == ClassController || id == ClassControllerSingle || id == ClassBlender || id == ClassSeparator) {
        // These four classes are tested before the general node branch, so their list comes from
        // the commodities' common units and not from the first attached commodity.
        entries = FromStd(GetCommonCommodityUOMs(reinterpret_cast<Node*>(object)));
    } else if (IsNodeClass(id)) {
        auto* node = reinterpret_cast<Node*>(object);
        AttachLink* first = node->attachFirst;
        if (first != nullptr && IsStorageLevel(LinkCommodity(first))) {
            const std::string unit = GetAttachArcsUOM(first);
            entries = QStringList{FromStd(unit)};
            // Building the list also writes to the model here: the node takes over the unit of its
            // arcs. A text pointer read from the field earlier must not be used afterwards.
            LSSetString(&node->uom, unit.c_str());
            *disable = true;
        } else {
            // The first attached commodity that is not reserved supplies the units. If there is
            // none, the entries stay as the caller filled them.
            for (AttachLink* l = first; l != nullptr; l = NextLink(l))
                if (LinkCommodity(l) != nullptr && !IsReservedCommodity(LinkCommodity(l))) {
                    entries = FromStd(units->commodityUomNames(LinkCommodity(l), false));
                    break;
                }
        }
    }
    TranslateDefaultUom(entries);
}

// A row grows to fit a list or check box; it never shrinks below the table's row height.
void FitRow(MatrixTableWidget* grid, int row) {
    // The height before resizing is a floor as well: with a row of 30, a default of 24 and
    // contents needing 20, the row stays at 30.
    const int before = std::max(grid->rowHeight(row), grid->verticalHeader()->defaultSectionSize());
    grid->resizeRowToContents(row);
    grid->setRowHeight(row, std::max(grid->rowHeight(row), before));
}

// The cell widget goes first, since a check box editor left behind would cover the new item.
// setItem takes ownership and deletes the old item, but takeItem hands it back, so the null case
// has to delete it.
void PutItem(MatrixTableWidget* grid, int row, int column, QTableWidgetItem* item) {
    grid->removeCellWidget(row, column);
    if (item != nullptr) grid->setItem(row, column, item);
    else delete grid->takeItem(row, column);
}

void Disable(QTableWidgetItem* item) {
    if (item != nullptr) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
}

// Unlike Disable, this leaves the item enabled.
void NotEditable(QTableWidgetItem* item) {
    if (item != nullptr) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
}

void (*g_beepObserver)() = nullptr;

}  // namespace

GridOpenerHooks& GridOpeners() {
    // Created on first use, so openers can be registered from any start-up code. The reference is
    // to the one shared set, and changes to it affect lists built or refreshed later.
    static GridOpenerHooks hooks;
    return hooks;
}

void SetGridBeepObserver(void (*observer)()) { g_beepObserver = observer; }

void GridBeep() {
    if (g_beepObserver != nullptr) g_beepObserver();
    else QApplication::beep();
}

void TranslateDefaultUom(QStringList& list) {
    // Matches the whole entry and replaces it in place, so the order of the list is kept.
    const int at = list.indexOf(QStringLiteral("Default_UOM"));
    if (at >= 0) list[at] = CellTr("Default_UOM");
}

bool CellFitsRow(const QueryCell* cell) {
    if (cell == nullptr || cell->field == nullptr) return false;
    switch (cell->field->type) {
    // A list field gets an item even without an object, while the choice types below get one only
    // with an object; the two answers follow that difference.
    case FieldType::NestedString: return true;
    case FieldType::Boolean:
    case FieldType::YesNo:
    case FieldType::OnOff:
    case FieldType::BooleanIgnore:
    case FieldType::YesNoIgnore:
    case FieldType::OnOffIgnore:
    case FieldType::Multi: return cell->cellObject != nullptr;
    default: return false;
    }
}

void SetMatrixItemFromCell(MatrixTableWidget* grid, int row, int column, QueryCell* cell, bool fitRow) {
    if (grid == nullptr || cell == nullptr || cell->field == nullptr) return;
    const FieldDesc* f = cell->field;
    const bool editable = IsCellEditable(cell);
    FieldType type = f->type;
    // Set by the types shown as one of a fixed set of labels; their item is built after the
    // switch, in one place for all of them.
    bool asChoice = false;
    switch (type) {
    case FieldType::Boolean:
    case FieldType::YesNo:
    case FieldType::OnOff:
        // The check box reads the stored byte directly, so it needs an object. A read-only cell,
        // or a grid without check boxes, shows the label instead.
        if (grid->showsCheckBoxes() && editable && cell->cellObject != nullptr) {
            const bool checked = *reinterpret_cast<uint8_t*>(CellAt(cell)) != 0;
            PutItem(grid, row, column, new ZelQCheckTableItem(checked));
            auto* editor = new ZelQCheckTableItemEditor(grid->viewport(), row, column, checked);
            QObject::connect(editor, &ZelQCheckTableItemEditor::toggled, grid, &MatrixTableWidget::slot_ValueChanged);
            // Has to follow PutItem, which removes the cell's widget. The table owns the editor
            // from here on.
            grid->setCellWidget(row, column, editor);
            break;
        }
        asChoice = true;
        break;
    case FieldType::BooleanIgnore:
    case FieldType::YesNoIgnore:
    case FieldType::OnOffIgnore:
    case FieldType::Multi: asChoice = true; break;
    case FieldType::Integer:
    case FieldType::PosInteger:
        // Emptying the cell first drops an earlier list item, its flags and any check box, so that
        // nothing of them remains under the new text.
        PutItem(grid, row, column, nullptr);
        grid->setText(row, column, QString::fromStdString(FormatCellValue(cell)));
        if (!editable) NotEditable(grid->item(row, column));
        break;
    case FieldType::Double:
    case FieldType::PosDouble:
    case FieldType::FuncDouble:
        PutItem(grid, row, column, nullptr);
        grid->setText(row, column, QString::fromStdString(FormatCellValue(cell)));
        if (!editable) NotEditable(grid->item(row, column));
        break;
    case FieldType::String:
    case FieldType::FuncString: {
        PutItem(grid, row, column, nullptr);
        const char* s = StoredString(cell);
        grid->setText(row, column, QString::fromUtf8(s ? s : ""));
        if (!editable) {
            NotEditable(grid->item(row, column));
            // A read-only text that exists is disabled too; a null one is merely not editable.
            if (s != nullptr) Disable(grid->item(row, column));
        }
        break;
    }
    case FieldType::NestedString: {
        // Read straight from the object, without the key text that StoredString would prefer.
        // FormatCellValue does the same for this type.
        const char* stored = cell->cellObject != nullptr ? *reinterpret_cast<char**>(CellAt(cell)) : nullptr;
        const QString current = stored == nullptr ? QString() : f->category ? CellTr(stored) : QString::fromUtf8(stored);
        if (!editable) {
            PutItem(grid, row, column, nullptr);
            grid->setText(row, column, current.isEmpty() ? QStringLiteral(" ") : current);
            NotEditable(grid->item(row, column));
            break;
        }
        QStringList entries = ValueListEntries(f);
        bool disable = false;
        const bool listField = IsChoiceListField(f);
        if (listField) {
            AppendGoToEntry(f, entries);
            // UnitEntries reads the object's class, hence the test for an object. Without one the
            // field's own value list stays.
            if ((Is(f->label, "Unit of Measure") || Is(f->label, "Storage Level UOM")) && cell->cellObject != nullptr)
                UnitEntries(cell, entries, &disable);
        } else if (CellStarts(f->label, "Unit of Measure") || CellStarts(f->label, "Storage Level UOM")) {
            entries = FromStd(UOMManager::instance()->uomNames(true));
            // The two-space entry stands for no unit and is what gets selected below when the
            // stored text is not in the list.
            entries << QStringLiteral("  ");
            TranslateDefaultUom(entries);
        }
        auto* combo = new ComboTableItem(entries);
        // A unit field may have just been written (a storage-level node takes its arcs' unit).
        const char* now = cell->cellObject != nullptr ? *reinterpret_cast<char**>(CellAt(cell)) : nullptr;
        QString shown = now == nullptr ? QString() : f->category ? CellTr(now) : QString::fromUtf8(now);
        // The entries already hold the translated name, so the stored one must be translated
        // before the search by text.
        if (shown == QLatin1String("Default_UOM")) shown = CellTr("Default_UOM");
        if (!combo->setCurrentText(shown)) {
            // The fallback changes what is shown, not the stored value.
            if (listField) combo->setCurrentItem(0);
            else combo->setCurrentText(QStringLiteral("  "));
        }
        if (disable) Disable(combo);
        PutItem(grid, row, column, combo);
        break;
    }
    default: break;
    }
    if (asChoice && cell->cellObject != nullptr) {
        // Needs an object, because the reduced index is written back to it. The labels are then
        // indexed without a further range check.
        const int index = ReduceChoiceIndex(cell);
        const char* const* labels = ChoiceLabels(f);
        const int count = ChoiceCount(f);
        auto entryText = [labels](int i) {
            const char* v = labels != nullptr ? labels[i] : nullptr;
            return CellTr(v ? v : "");
        };
        if (!editable) {
            QString text = entryText(index);
            if (type == FieldType::Multi && text.isEmpty()) text = QStringLiteral(" ");
            PutItem(grid, row, column, nullptr);
            grid->setText(row, column, text);
            NotEditable(grid->item(row, column));
        } else {
            QStringList entries;
            // Null labels stay in as empty entries, unlike in ValueListEntries, so that an entry's
            // position equals the stored index and setCurrentItem can use it.
            for (int i = 0; i < count; ++i) entries << entryText(i);
            auto* combo = new ComboTableItem(entries);
            combo->setCurrentItem(index);
            PutItem(grid, row, column, combo);
        }
    }
    if (fitRow && CellFitsRow(cell)) FitRow(grid, row);
    // Comes last because the branches above replace the item, and a new item would lose the
    // disabled state.
    if (!grid->isEditable()) Disable(grid->item(row, column));
}

std::string FormatCellValue(QueryCell* cell) {
    if (cell == nullptr || cell->field == nullptr || cell->cellObject == nullptr) return std::string();
    const FieldDesc* f = cell->field;
    const auto code = static_cast<uint32_t>(f->type);
    // Rejects type codes outside the table before the switch, whose default branch treats what is
    // left as a choice and looks up its label.
    if (code == 0 || code >= FieldTypeCount) return std::string();
    switch (f->type) {
    case FieldType::Integer:
    case FieldType::PosInteger: return std::to_string(*reinterpret_cast<int32_t*>(CellAt(cell)));
    case FieldType::Double:
    case FieldType::PosDouble:
    case FieldType::FuncDouble: {
        double v = 0.0;
        return StoredDouble(cell, &v) ? FormatFieldDouble(v, cell) : std::string();
    }
    case FieldType::String:
    case FieldType::FuncString:
    case FieldType::NestedString: {
        const char* s = f->type == FieldType::NestedString ? *reinterpret_cast<char**>(CellAt(cell)) : StoredString(cell);
        return s != nullptr ? std::string(s) : std::string();
    }
    default: {
        const int index = ReduceChoiceIndex(cell);
        const char* const* labels = ChoiceLabels(f);
        // The label is returned untranslated; RefreshCellItem translates it for display.
        const char* v = labels != nullptr ? labels[index] : nullptr;
        return v != nullptr ? std::string(v) : std::string();
    }
    }
}

std::string HeldNumberText(QueryCell* cell) {
    if (cell == nullptr || cell->field == nullptr) return std::string();
    const FieldType t = cell->field->type;
    if (t != FieldType::Double && t != FieldType::PosDouble && t != FieldType::FuncDouble) return std::string();
    double v = 0.0;
    // Infinities have to be dropped before the next test, which would otherwise accept them as
    // large numbers.
    if (!StoredDouble(cell, &v) || !std::isfinite(v)) return std::string();
    if (v >= 1e20 || v <= -1e20) return FormatFieldDouble(v, cell);
    // The shortest text that reads back as the same double, in the C locale's form.
    char buffer[64];
    // Without a format or precision, to_chars writes the shortest exact form: 0.1 gives "0.1", and
    // the sum 0.1 + 0.2 gives "0.30000000000000004". It adds no terminating zero, so the string is
    // built from the two pointers.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v);
    return end.ec == std::errc() ? std::string(buffer, end.ptr) : std::string();
}

bool RefreshCellItem(MatrixTableWidget* grid, QueryCell* cell, int row, int column) {
    if (cell == nullptr || cell->field == nullptr || cell->field->label == nullptr) return false;
    const FieldDesc* f = cell->field;
    if (f->type == FieldType::NestedString) {
        QTableWidgetItem* item = grid->item(row, column);
        // A cell without an item has nothing to refresh and still counts as handled.
        if (item == nullptr) return true;
        const char* stored = cell->cellObject != nullptr ? *reinterpret_cast<char**>(CellAt(cell)) : nullptr;
        QString current = QString::fromUtf8(stored ? stored : "");
        if (f->category && stored != nullptr) current = CellTr(stored);
        else if ((CellStarts(f->label, "Unit of Measure") || CellStarts(f->label, "Storage Level UOM")) &&
                 current == QLatin1String("Default_UOM"))
            current = CellTr("Default_UOM");
        // The kind of item made by SetMatrixItemFromCell decides the path; a text item is not
        // turned into a list here.
        if (item->type() != kComboItemType) {
            // A read-only cell shows its value as text.
            item->setText(current.isEmpty() ? QStringLiteral(" ") : current);
            return true;
        }
        // These two lists are rebuilt rather than reselected, so that values added to or removed
        // from the field since the item was made show up.
        if (Is(f->label, "Risk Strategy") || Is(f->label, "Currency")) {
            QStringList entries;
            if (f->values != nullptr)
                for (uint32_t i = 0; i < f->choices; ++i) {
                    if (f->values[i] == nullptr) continue;
                    entries << (i == 0 && Is(f->label, "Risk Strategy") ? CellTr("No Risk") : QString::fromUtf8(f->values[i]));
                }
            AppendGoToEntry(f, entries);
            // A new item starts out enabled, so the old state is read before setItem deletes the
            // old item.
            const bool enabled = (item->flags() & Qt::ItemIsEnabled) != 0;
            auto* combo = new ComboTableItem(entries);
            // Compared untranslated: with a translated interface a stored "No Risk" matches no
            // entry, and the fallback to item 0 lands on its translation.
            if (!combo->setCurrentText(QString::fromUtf8(stored ? stored : ""))) combo->setCurrentItem(0);
            if (!enabled) Disable(combo);
            grid->setItem(row, column, combo);
            return true;
        }
        static_cast<ComboTableItem*>(item)->setCurrentText(current);
        return true;
    }
    const auto code = static_cast<uint32_t>(f->type);
    // Relies on the numeric order of FieldType; renumbering the types changes which texts get
    // translated below.
    const bool choice = (code >= 1 && code <= 6) || f->type == FieldType::Multi;
    const QString text = QString::fromStdString(FormatCellValue(cell));
    grid->setText(row, column, choice ? CellTr(text.toUtf8().constData()) : text);
    return true;
}

void UpdateMatrixCell(QueryCell* cell) {
    MatrixTableWidget* grid = cell != nullptr ? MatrixTableWidget::live(cell->cellGrid) : nullptr;
    if (grid == nullptr) return;
    int row = -1, column = -1;
    // A cell not found on its grid ends the update before the document is marked modified.
    if (!grid->findCellPosition(&row, &column, cell)) return;
    SetDocumentModified(true);
    // The document is already marked by now, even if there is no display. An unset hook counts as
    // no display.
    if (QueryHooks().displayExists == nullptr || !QueryHooks().displayExists()) return;
    RefreshCellItem(grid, cell, row, column);
    RefreshCellGroupValue(grid, cell);
}
