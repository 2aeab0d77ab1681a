// Storing a committed cell: the choice taken from the item, numbers as expressions, texts trimmed,
// list values by label, then the cell's edit callback (the model's field checks) accepts or refuses.
#include <QtCore/QCoreApplication>
#include <QtWidgets/QComboBox>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "console/expr.h"
#include "console/graphmode.h"
#include "dataeditor/cellvalues.h"
#include "dataeditor/matrixtable.h"
#include "groups/periodvalues.h"
#include "kernel/classids.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/nodeuom.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/uom.h"
#include "match/criteria.h"
#include "symfile/symfields.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("MatrixTableWidget", text); }

bool Starts(const char* label, const char* prefix) {
    return label != nullptr && std::strncmp(label, prefix, std::strlen(prefix)) == 0;
}

char* At(const QueryCell* cell) {
    return static_cast<char*>(cell->cellObject) + (cell->field->position >= 0 ? cell->field->position : 0);
}

bool BaseHidden(const QueryCell* cell) {
    const FieldDesc* f = cell->field;
    return f->hidden || cell->suppressed || f->type == FieldType::None;
}

// Cost fields that a Demand category storage-demand record may hold negative, as a load takes them.
bool MayBeNegative(const QueryCell* cell) {
    return cell->cellObject != nullptr && SymNegativeAllowed(cell->cellObject, *cell->field);
}

// The replace template's other cells follow its unit choice: locked and hidden for a unit, open for
// the blank entry.
void FollowTemplateUnit(QueryCell* cell, const char* unit) {
    if (GridTemplateHooks().replaceTemplate == nullptr) return;
    LoadSave* query = GridTemplateHooks().replaceTemplate();
    int32_t count = 0;
    QueryCell* cells = QueryCells(query, &count);
    if (cells == nullptr || static_cast<const QueryNatural*>(static_cast<const void*>(query))->queryObject !=
                                static_cast<LoadSave*>(cell->cellObject))
        return;
    const bool blank = std::strcmp(unit, "  ") == 0;
    for (int32_t i = 0; i < count; ++i) {
        QueryCell& c = cells[i];
        if (c.field == nullptr || Starts(c.field->label, "Unit of Measure") ||
            Starts(c.field->label, "Storage Level UOM") || Starts(c.field->label, "Name"))
            continue;
        c.markWord = blank ? FieldEditable : FieldReadOnly;
        c.suppressed = blank ? 0 : 1;
    }
}

bool CallEditCallback(QueryCell* cell, double factor) {
    SetDocumentModified(true);
    auto callback = reinterpret_cast<QueryEditCallback>(cell->editCallback);
    if (callback == nullptr) return true;
    return callback(static_cast<LoadSave*>(cell->cellObject), cell, &factor);
}

// The words of an unlimited value as the model file, the node browser and the replace results
// write it ("+infinity", "-infinity", "infinity", "+default_infinity"; "inf" too), case aside and
// between blanks: 1e20 or 1e75 with the sign. The expression language reads them as field names
// that no object has, so the value typed was dropped without a word.
bool InfinityWord(const char* text, double* value) {
    std::string word = text != nullptr ? text : "";
    TrimCellText(word.data());
    word.resize(std::strlen(word.c_str()));
    bool negative = false;
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
        negative = word[0] == '-';
        word.erase(0, 1);
    }
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    double magnitude = 0;
    if (word == "infinity" || word == "inf") magnitude = 1e20;
    else if (word == "default_infinity") magnitude = 1e75;
    else return false;
    *value = negative ? -magnitude : magnitude;
    return true;
}

// The leading decimal integer of a text (blanks and a sign allowed), 0 without one.
long long LeadingInteger(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    return std::strtoll(text, nullptr, 10);
}

}  // namespace

GridTemplateHookSet& GridTemplateHooks() {
    static GridTemplateHookSet hooks;
    return hooks;
}

void TrimCellText(char* text) {
    if (text == nullptr) return;
    char* start = text;
    while (*start != 0 && std::isspace(static_cast<unsigned char>(*start)) && static_cast<unsigned char>(*start) < 0x80)
        ++start;
    size_t length = std::strlen(start);
    while (length > 0 && static_cast<unsigned char>(start[length - 1]) < 0x80 &&
           std::isspace(static_cast<unsigned char>(start[length - 1])))
        --length;
    std::memmove(text, start, length);
    text[length] = 0;
}

std::string CutCellText(const char* text) {
    std::string s = text != nullptr ? text : "";
    if (s.size() <= 512) return s;
    size_t end = 512;
    // Back to the start of the character that would be cut.
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}

double EvaluateCellExpression(const char* text, double defaultValue, QueryCell* cell) {
    if (text == nullptr || *text == 0) return defaultValue;
    if (double word = 0; InfinityWord(text, &word)) return word;
    const char* errorPos = nullptr;
    CompiledExpr* expr = ExprCompile(text, &errorPos);
    if (expr == nullptr) {
        GridBeep();
        return defaultValue;
    }
    double result = defaultValue;
    ExprFieldResolver resolver = GetExprFieldCallback() != nullptr ? GetExprFieldCallback() : ResolveObjFieldValue;
    if (ExprEvaluate(&result, expr, defaultValue, resolver, cell) == 0) result = defaultValue;
    ExprFree(expr);
    return result;
}

namespace {
// The text a list value is stored as: a Category by its untranslated entry, the translated "No Risk"
// as "No Risk", any other text as it is.
const char* NestedStringValue(const QueryCell* cell, const char* text) {
    const FieldDesc* f = cell->field;
    const QString given = QString::fromUtf8(text);
    if (f->category != 0) {
        for (uint32_t i = 0; f->values != nullptr && i < f->choices; ++i)
            if (f->values[i] != nullptr && Tr(f->values[i]) == given) return f->values[i];
        return text;
    }
    if (Starts(f->label, "Risk Strategy") && given == Tr("No Risk")) return "No Risk";
    return text;
}

// The choice's own value in the object (a byte, or the index of a Multi field).
int32_t ChoiceValue(const QueryCell* cell) {
    if (cell->field->type == FieldType::Multi) return *reinterpret_cast<const int32_t*>(At(cell));
    return *reinterpret_cast<const uint8_t*>(At(cell));
}
}  // namespace

void SetNestedStringField(QueryCell* cell, const char* text) {
    LSSetString(reinterpret_cast<char**>(At(cell)), NestedStringValue(cell, text));
}

bool UpdateVerifyWithoutMatrix(QueryCell* cell, const char* text) {
    if (cell == nullptr || cell->field == nullptr || cell->field->label == nullptr) return false;
    const FieldDesc* f = cell->field;
    if (BaseHidden(cell) && IsQueryCellHidden(cell, true, false)) return false;
    const std::string copy = CutCellText(text);
    const auto code = static_cast<uint32_t>(f->type);
    if (code < 1 || code >= FieldTypeCount) return true;
    if (cell->cellObject == nullptr) return false;
    bool error = false;
    double factor = 1.0;
    switch (f->type) {
    case FieldType::Integer:
    case FieldType::PosInteger: {
        auto* slot = reinterpret_cast<int32_t*>(At(cell));
        double v = std::trunc(EvaluateCellExpression(copy.c_str(), *slot, cell));
        // A batch sequence lies within 0 to 999, whatever the text that gives it: a typed
        // expression ("1e3", "500*3"), a paste or the model tree, as the grid's own rule for typed
        // numbers makes it.
        if (Starts(f->label, "Sequence") && std::isfinite(v) && (v > 999 || v < 0)) v = 999;
        // A result that is no 32-bit integer is refused rather than wrapped.
        if (!std::isfinite(v) || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
            GridBeep();
            return false;
        }
        bool changed = false;
        if (static_cast<int32_t>(v) != *slot) {
            *slot = static_cast<int32_t>(v);
            changed = true;
        }
        if (f->type == FieldType::PosInteger && *slot < 0) {
            *slot = 0;
            error = true;
        }
        if (!changed && !error) return true;
        break;
    }
    case FieldType::Double:
    case FieldType::PosDouble:
    case FieldType::FuncDouble: {
        double* slot = nullptr;
        double scratch = 0.0;
        if (f->type == FieldType::FuncDouble) {
            if (f->getter == nullptr || f->getter == FieldGetterPending) return false;
            auto* v = static_cast<const double*>(f->getter(cell->cellObject, cell));
            if (v == nullptr) return false;
            slot = const_cast<double*>(v);
        } else {
            slot = reinterpret_cast<double*>(At(cell));
        }
        bool changed = false;
        if (double word = 0; InfinityWord(copy.c_str(), &word)) {
            if (word != *slot) {
                *slot = word;
                changed = true;
            }
        } else if (!copy.empty()) {
            const char* errorPos = nullptr;
            CompiledExpr* expr = ExprCompile(copy.c_str(), &errorPos);
            if (expr == nullptr) {
                GridBeep();
            } else {
                scratch = *slot;
                ExprFieldResolver resolver =
                    GetExprFieldCallback() != nullptr ? GetExprFieldCallback() : ResolveObjFieldValue;
                const bool evaluated = ExprEvaluate(&scratch, expr, *slot, resolver, cell) != 0;
                ExprFree(expr);
                if (!evaluated) scratch = *slot;
                // Model values are finite (no limit is 1e20, typed "*"): a new value that is none, as
                // POWER(-1,0.5) or 1e400 give, is refused as in the integer cells.
                if (evaluated && !std::isfinite(scratch) && scratch != *slot) {
                    GridBeep();
                    return false;
                }
                if (scratch != *slot) {
                    *slot = scratch;
                    changed = true;
                }
            }
        }
        if (f->type == FieldType::PosDouble && *slot < 0.0 && !MayBeNegative(cell)) {
            *slot = 0.0;
            error = true;
        }
        if (!changed && !error) return true;
        break;
    }
    case FieldType::String:
    case FieldType::FuncString: {
        // A computed text's getter hands out a passing copy, never the model's string: a Name shown
        // as its association key is stored as the name it stands for, and a text without a field of
        // its own (an arc's ends) takes nothing.
        if (f->type == FieldType::FuncString && f->position < 0) return false;
        auto** slot = reinterpret_cast<char**>(At(cell));
        std::string trimmed = copy;
        TrimCellText(trimmed.data());
        trimmed.resize(std::strlen(trimmed.c_str()));
        if (*slot != nullptr && trimmed == *slot) return true;
        LSSetString(slot, trimmed.c_str());
        break;
    }
    case FieldType::NestedString: {
        const char* label = f->label;
        auto* object = static_cast<LoadSave*>(cell->cellObject);
        const bool stored = Starts(label, "Risk Strategy") || Starts(label, "Currency") || Starts(label, "Category") ||
                            Starts(label, "Unit of Measure") || Starts(label, "Storage Level UOM");
        // The value the field holds already (the list's entry picked again) changes nothing.
        const char* now = *reinterpret_cast<char**>(At(cell));
        if (stored && now != nullptr && std::strcmp(NestedStringValue(cell, copy.c_str()), now) == 0) {
            if (Starts(label, "Unit of Measure")) FollowTemplateUnit(cell, copy.c_str());
            return true;
        }
        if (Starts(label, "Storage Level UOM")) {
            SetStorageLevelUom(*UOMManager::instance(), reinterpret_cast<Node*>(object), copy.c_str());
        } else if (Starts(label, "Unit of Measure")) {
            FollowTemplateUnit(cell, copy.c_str());
            factor = GetObjUomFactor(object, copy.c_str());
        }
        if (stored) SetNestedStringField(cell, copy.c_str());
        if (Starts(label, "Storage Level UOM")) {
            SetDocumentModified(true);
            return true;
        }
        break;
    }
    default:
        // The choice types were stored from the item already.
        break;
    }
    if (!CallEditCallback(cell, factor)) error = true;
    if (error) {
        GridBeep();
        return false;
    }
    return true;
}

bool StoreCellText(MatrixTableWidget* grid, QueryCell* cell, int row, int column, const QString& text) {
    if (cell == nullptr || cell->field == nullptr) return false;
    QString value = text;
    if ((Starts(cell->field->label, "Unit of Measure") || Starts(cell->field->label, "Storage Level UOM")) &&
        value == Tr("Default_UOM"))
        value = QStringLiteral("Default_UOM");
    const QByteArray utf8 = value.toUtf8();
    const bool stored = UpdateVerifyWithoutMatrix(cell, utf8.constData());
    if (stored && grid != nullptr) RefreshCellItem(grid, cell, row, column);
    // A refused computed text: the cell shows what it shows again.
    if (!stored && cell->field->type == FieldType::FuncString && cell->cellObject != nullptr) {
        GridBeep();
        if (grid != nullptr) RefreshCellItem(grid, cell, row, column);
    }
    return stored;
}

void MatrixTableWidget::slot_ValueChanged(int row, int column) {
    QueryCell* cell = cellAt(row, column);
    if (cell == nullptr || cell->field == nullptr || cell->cellObject == nullptr) return;
    if (!IsCellEditable(cell)) return;
    const FieldDesc* f = cell->field;
    QString text = cellText(row, column);
    QTableWidgetItem* it = item(row, column);
    if (it != nullptr && (it->type() == kComboItemType || it->type() == kCheckItemType)) {
        const int current = it->type() == kComboItemType ? static_cast<ComboTableItem*>(it)->currentItem() : 0;
        const auto code = static_cast<uint32_t>(f->type);
        const bool choice = (code >= 1 && code <= 6) || f->type == FieldType::Multi;
        const int32_t before = choice ? ChoiceValue(cell) : 0;
        switch (f->type) {
        case FieldType::Boolean:
        case FieldType::YesNo:
        case FieldType::OnOff: {
            auto* slot = reinterpret_cast<uint8_t*>(At(cell));
            QWidget* widget = cellWidget(row, column);
            if (widget != nullptr && qstrcmp(widget->metaObject()->className(), "ZelQCheckTableItemEditor") == 0) {
                const bool checked = static_cast<ZelQCheckTableItemEditor*>(widget)->isChecked();
                *slot = checked ? 1 : 0;
                if (it->type() == kCheckItemType) static_cast<ZelQCheckTableItem*>(it)->setChecked(checked);
                text = checked ? tr("Yes") : tr("No");
            } else if (*slot != current) {
                *slot = current > 0 ? 1 : 0;
            }
            break;
        }
        case FieldType::BooleanIgnore:
        case FieldType::YesNoIgnore:
        case FieldType::OnOffIgnore:
            *reinterpret_cast<uint8_t*>(At(cell)) = static_cast<uint8_t>(current == 0 ? 0 : current == 1 ? 1 : 2);
            break;
        case FieldType::NestedString: {
            const QString chosen = static_cast<ComboTableItem*>(it)->currentText();
            const bool registry = chosen == Tr("(Go to Risk Registry ...)");
            const bool currencies = chosen == Tr("(Go to Currency Table ...)");
            if (registry || currencies) {
                // The cell goes back to the field's value; the dialog is opened instead of storing.
                const char* stored = *reinterpret_cast<char**>(At(cell));
                auto* combo = static_cast<ComboTableItem*>(it);
                if (!combo->setCurrentText(QString::fromUtf8(stored ? stored : "")))
                    if (f->values != nullptr)
                        for (uint32_t i = 0; i < f->choices; ++i)
                            if (f->values[i] != nullptr && stored != nullptr && std::strcmp(f->values[i], stored) == 0)
                                combo->setCurrentItem(static_cast<int>(i));
                if (auto* editor = qobject_cast<QComboBox*>(openEditor()); editor && editRow() == row && editColumn() == column) {
                    const QSignalBlocker block(editor);
                    editor->setCurrentIndex(combo->currentItem());
                }
                if (registry && GridOpeners().openRiskRegistry) GridOpeners().openRiskRegistry(this);
                if (currencies && GridOpeners().openCurrencyTable) GridOpeners().openCurrencyTable(this);
                return;
            }
            StoreCellText(this, cell, row, column, chosen);
            return;
        }
        case FieldType::Multi: *reinterpret_cast<int32_t*>(At(cell)) = current; break;
        default: break;
        }
        // The entry the field holds picked again: nothing to store, check or mark.
        if (choice && ChoiceValue(cell) == before) {
            RefreshCellItem(this, cell, row, column);
            return;
        }
    }
    if (std::strncmp(f->label ? f->label : "", "Sequence", 8) == 0 && !text.isNull()) {
        const long long n = LeadingInteger(text.toUtf8().constData());
        if (n > 999 || n < 0) text = QStringLiteral("999");
    }
    StoreCellText(this, cell, row, column, text);
}
