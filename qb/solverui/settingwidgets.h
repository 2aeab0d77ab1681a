// Small setting widgets of the solver windows: each keeps a pointer to the setting it stands for,
// which the owning dialog sets when it shows the settings and stores through when the user applies
// (skipping a null pointer); the widget itself never touches the setting.
#pragma once

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QWidget>

#include <cstdint>

class QLineEdit;
class QRadioButton;
class QSpinBox;

class SpinboxLabelInt : public QWidget {
    Q_OBJECT
public:
    // step 0 keeps the spin box's own range (0..99, step 1) and ignores the bounds.
    SpinboxLabelInt(QWidget* parent, const char* name, const QString& labelText, int indent, int minimum, int maximum,
                    int step);
    void setValue(int value);  // clamped to the range
    int value() const;
    // True while the box holds what setValue last put there: the user has left it as shown.
    bool holdsShownValue() const;

    QSpinBox* spinBox;
    int32_t* field = nullptr;

private:
    bool shown_ = false;
    int shownValue_ = 0;
};

class SpinboxLabelDouble : public QWidget {
    Q_OBJECT
public:
    SpinboxLabelDouble(QWidget* parent, const char* name, const QString& labelText, int indent, double minimum,
                       double maximum);
    // Shows the value ("%g" style); with the one-shot range mark set, the field first comes to accept
    // only values between 0 and this one.
    void setValue(double value);
    // The text as a number; text that is not a number gives 0. While the text is the one setValue
    // showed and nobody has edited it, the value shown, with all its digits.
    double value() const;

    uint8_t rangeFromValue = 0;
    QLineEdit* lineEdit;
    double* field = nullptr;

private:
    double shownValue_ = 0;
    QString shownText_;
    bool shown_ = false;
};

// "Algorithm Strategy": round down and move backward (0, checked when built) or round up and move
// forward (1).
class AlgStrategyBox : public QGroupBox {
    Q_OBJECT
public:
    explicit AlgStrategyBox(QWidget* parent);
    // 0 checks round down, any other value round up.
    void showValue(int32_t value);
    int32_t value() const;

    QRadioButton* roundDownButton;
    QRadioButton* roundUpButton;
    int32_t* field = nullptr;
};

// A check box standing for one bit of a flag word; the owning dialog picks the bit.
class Checkbox : public QCheckBox {
    Q_OBJECT
public:
    Checkbox(const QString& text, QWidget* parent, const char* name);
    // Ticks the box from the bit of the bound word; stores the box into that bit, the others kept.
    void showBit(uint32_t bit);
    void storeBit(uint32_t bit) const;

    uint32_t* field = nullptr;
};
