// The list-widget helper and the two editor delegates.
#include "shell/gui/widgetutil.h"

#include <QtGui/QDoubleValidator>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>


// Reads a list widget's selection and builds cell editors with limited input: each delegate lets
// QItemDelegate create the editor, then adds its limits only if the result is a line edit.
QListWidgetItem* FirstSelectedListWidgetItem(QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QWidget* MaxWidthDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QWidget* editor = QItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setMaxLength(maxLength_);
    return editor;
}

QWidget* DoubleValidatorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    QWidget* editor = QItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // The line edit is the validator's parent because setValidator takes no ownership; both go
        // together.
        auto* validator = new QDoubleValidator(line);
        // The tables read the texts in the C locale, whatever the user's locale.
        validator->setLocale(QLocale::c());
        // An unset bound keeps Qt's unlimited default; passing the member's initial 0.0 would
        // refuse negative numbers such as -5.
        if (bottomSet_)
            validator->setBottom(bottom_);
        if (topSet_)
            validator->setTop(top_);
        if (decimalsSet_)
            validator->setDecimals(decimals_);
        line->setValidator(validator);
    }
    return editor;
}
