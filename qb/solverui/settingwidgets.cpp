/*
 * Pairs labels with input fields for solver settings and converts between stored values and what
 * the user sees. The two labelled fields remember what setValue last showed, so a caller can tell
 * an untouched field from an edited one or get the exact value back. The strategy box and the
 * check box map an integer and a single bit to button states.
 */
#include "solverui/settingwidgets.h"

#include <QtGui/QDoubleValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QSpinBox>

namespace {

// Lays out label and field inside the owner, with the trailing stretch holding them to the left.
// The buddy link lets a mnemonic in the label move the focus to the field.
QHBoxLayout* LabelRow(QWidget* owner, const char* name, const QString& labelText, int indent, QWidget* valueWidget)
{
    owner->setObjectName(QString::fromLatin1(name ? name : ""));
    auto* row = new QHBoxLayout(owner);
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    if (indent)
        row->addSpacing(indent);
    auto* label = new QLabel(labelText, owner);
    label->setBuddy(valueWidget);
    row->addWidget(label);
    row->addWidget(valueWidget);
    row->addStretch();
    return row;
}

} // namespace

SpinboxLabelInt::SpinboxLabelInt(QWidget* parent, const char* name, const QString& labelText, int indent, int minimum,
                                 int maximum, int step)
    : QWidget(parent), spinBox(new QSpinBox(this))
{
    if (step) {
        spinBox->setRange(minimum, maximum);
        spinBox->setSingleStep(step);
    }
    LabelRow(this, name, labelText, indent, spinBox);
}

void SpinboxLabelInt::setValue(int v)
{
    spinBox->setValue(v);
    // Read back after clamping: with a range of 0 to 5, setValue(8) remembers 5, so the untouched
    // box still counts as unchanged.
    shownValue_ = spinBox->value();
    shown_ = true;
}

// False until setValue has run. An edit that is changed back to the shown number counts as
// untouched.
bool SpinboxLabelInt::holdsShownValue() const { return shown_ && spinBox->value() == shownValue_; }

int SpinboxLabelInt::value() const { return spinBox->value(); }

SpinboxLabelDouble::SpinboxLabelDouble(QWidget* parent, const char* name, const QString& labelText, int indent,
                                       double minimum, double maximum)
    : QWidget(parent), lineEdit(new QLineEdit(this))
{
    lineEdit->setFixedSize(90, 20);
    auto* validator = new QDoubleValidator(minimum, maximum, 6, lineEdit);
    // Fixes the decimal point whatever the user's locale, matching how value() parses the text and
    // setValue() formats it.
    validator->setLocale(QLocale::c());
    lineEdit->setValidator(validator);
    LabelRow(this, name, labelText, indent, lineEdit);
}

void SpinboxLabelDouble::setValue(double v)
{
    if (auto* validator = qobject_cast<QDoubleValidator*>(const_cast<QValidator*>(lineEdit->validator()));
        validator && rangeFromValue) {
        // Cleared on first use, so later values are shown without moving the range again.
        rangeFromValue = 0;
        // Keeps the lower bound below the upper one: -2.5 gives -2.5 to 0, and 4 gives 0 to 4.
        if (v < 0)
            validator->setRange(v, 0, 6);
        else
            validator->setRange(0, v, 6);
    }
    shownValue_ = v;
    shownText_ = QString::number(v, 'g', 6);
    shown_ = true;
    // Setting the text also clears the line edit's modified flag, which value() relies on to
    // recognise an untouched field.
    lineEdit->setText(shownText_);
}

// For example, 1234567.89 is shown as 1.23457e+06. Untouched, it comes back as 1234567.89; once
// edited, even back to the same text, it is parsed and gives 1234570.
double SpinboxLabelDouble::value() const
{
    // Six digits do not always read back as the value shown: an untouched field must not change it.
    if (shown_ && !lineEdit->isModified() && lineEdit->text() == shownText_)
        return shownValue_;
    bool ok = false;
    const double v = QLocale::c().toDouble(lineEdit->text().trimmed(), &ok);
    return ok ? v : 0.0;
}

AlgStrategyBox::AlgStrategyBox(QWidget* parent) : QGroupBox(tr("Algorithm Strategy"), parent)
{
    auto* layout = new QVBoxLayout(this);
    roundDownButton = new QRadioButton(tr("Round Down Move Backward"), this);
    roundUpButton = new QRadioButton(tr("Round Up Move Forward"), this);
    roundDownButton->setObjectName(QStringLiteral("roundDownButton"));
    roundUpButton->setObjectName(QStringLiteral("roundUpButton"));
    layout->addWidget(roundDownButton);
    layout->addWidget(roundUpButton);
    roundDownButton->setChecked(true);
}

// Checks the wanted button instead of unchecking the other, as the two exclude each other within
// the box. Any non-zero value, say 7, reads back as 1.
void AlgStrategyBox::showValue(int32_t v) { (v == 0 ? roundDownButton : roundUpButton)->setChecked(true); }

int32_t AlgStrategyBox::value() const { return roundDownButton->isChecked() ? 0 : 1; }

Checkbox::Checkbox(const QString& text, QWidget* parent, const char* name) : QCheckBox(text, parent)
{
    setObjectName(QString::fromLatin1(name ? name : ""));
}

// Without a bound word the box keeps its present state.
void Checkbox::showBit(uint32_t bit)
{
    if (field)
        setChecked((*field & bit) != 0);
}

// With the word at binary 0110 and bit 0010, an unticked box leaves 0100 and a ticked one 0110.
// The method can be const because it changes the bound word, not the widget.
void Checkbox::storeBit(uint32_t bit) const
{
    if (!field)
        return;
    *field = isChecked() ? *field | bit : *field & ~bit;
}
