// The map legend: the window that paints the model's legend keys (symbol in its colour, then the
// description) and the modal editor of those keys.
#pragma once

#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtWidgets/QDialog>
#include <QtWidgets/QItemEditorFactory>

#include <vector>

struct Root;
class QAction;
class QTableWidget;

// The ten colour names a key may carry ("WHITE()" … "VIOLET()") and their colours, in table order.
const QStringList& MapLegendColorNames();
const std::vector<QColor>& MapLegendColors();
// The colour of a key's colour name; white for a name not in the table.
QColor MapLegendColorOf(const char* name);
// The legend background from the root's three values; an invalid colour when they give none
// (callers then keep their current background).
QColor MapLegendBackgroundColor(const Root* root);
// Unlinks and deletes every legend key of the root.
void ClearMapLegendKeys(Root* root);

class MapLegendDialogImpl : public QDialog {
    Q_OBJECT
public:
    MapLegendDialogImpl(QWidget* parent, const char* name, bool modal);

    QColor backgroundColor() const { return background_; }

public slots:
    void accept() override;
    void reject() override;
    // Takes the model's legend background again and repaints.
    void RefreshMapLegendBackground();

signals:
    void mapLegendDialogClosedSignal();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_ = Qt::white;
    QStringList colorNames_;
    std::vector<QColor> colors_;
};

// Limits the description editors of the key table to 25 characters.
class MapDialogItemEditorFactory : public QItemEditorFactory {
public:
    QWidget* createEditor(int userType, QWidget* parent) const override;
};

// "Edit Map Legend Keys": the keys as table rows; Apply or OK writes them back in row order.
class MapLegendDialog : public QDialog {
    Q_OBJECT
public:
    MapLegendDialog(QWidget* parent, const char* name);

    QTableWidget* table() const { return table_; }
    QAction* deleteAction() const { return deleteAction_; }
    QAction* moveUpAction() const { return moveUpAction_; }
    QAction* moveDownAction() const { return moveDownAction_; }
    int selectedRow() const;
    // The row's symbol text, colour text and description.
    QString symbolText(int row) const;
    QString colorText(int row) const;
    QString descriptionText(int row) const;

public slots:
    bool slotApply();
    void slotAccept();
    void slotAddKey();
    void slotDeleteKey();
    void slotMoveKeyUp();
    void slotMoveKeyDown();
    void slotSetFillColor();
    void slotSelectionChanged();

private:
    void appendRow(const QString& symbol, const QString& color, const QString& description);
    void insertRow(int row, const QString& symbol, const QString& color, const QString& description);
    void moveRowUp(int row);
    void updateActions();
    bool checkDuplicates();

    QTableWidget* table_ = nullptr;
    QStringList symbolNames_;
    QStringList colorNames_;
    QAction* deleteAction_ = nullptr;
    QAction* moveUpAction_ = nullptr;
    QAction* moveDownAction_ = nullptr;
    MapDialogItemEditorFactory factory_;
};

// Runs the key editor modally over parent (the view options dialog's "Map Legend Keys" button).
int RunMapLegendKeyEditor(QWidget* parent);

// The main window's map legend entries (show, closed, the background refresh).
void RegisterMapLegend();
