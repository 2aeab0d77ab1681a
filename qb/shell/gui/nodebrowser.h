// The node browser: a small non-modal window showing, as plain text, every field of the node under
// the pointer and of its current bucket, then its attach points (rates or parts ranges of process,
// blender and separator nodes). It follows the display's nodeEntered signal while it is visible,
// rewrites the text when a field of that node or its bucket changes, and clears it when the node is
// deleted.
#pragma once

#include <QtWidgets/QDialog>

#include "display/gdisplay.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTextEdit;
class QVBoxLayout;

namespace Ui {
class NodeBrowserBase {
public:
    QVBoxLayout* vboxLayout = nullptr;
    QLabel* nodeBrowserLabel = nullptr;
    QTextEdit* nodeBrowserText = nullptr;
    QHBoxLayout* hboxLayout = nullptr;
    QPushButton* nodeBrowserClosePB = nullptr;
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};
} // namespace Ui

class NodeBrowser : public QDialog, public Ui::NodeBrowserBase {
    Q_OBJECT
public:
    NodeBrowser(QWidget* parent, Qt::WindowFlags flags);
    ~NodeBrowser() override;

    // A field of a model object changed: the text is rebuilt when it describes that node or its
    // bucket and the browser is visible.
    void objectChanged(void* object);

public slots:
    // Rebuilds the text for the node; nothing while the browser is hidden.
    void updateNodeBrowser(NodeObj node);
    // The node the text shows is deleted: the text goes with it.
    void slotNodeDeleted(NodeObj node);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The node the text describes (only compared, never read: it may be gone).
    NodeObj shown_ = nullptr;
    // The kernel's change handlers of nodes and buckets that keep the text up to date (permanent:
    // a load's epilogue drops the others, and this browser outlives imports).
    uint32_t nodeHandler_ = 0;
    uint32_t bucketHandler_ = 0;
};

// The one browser, made by the first View > Node Browser; null before, and again once its parent (the
// main window) has destroyed it.
NodeBrowser* ExistingNodeBrowser();
// Creates the browser on first use (child of the parent, not modal) and shows it.
NodeBrowser* ShowNodeBrowser(QWidget* parent);
// Deletes the browser when it exists (a model load or a new model: it showed the old model's nodes);
// the next View > Node Browser makes a new one.
void DeleteNodeBrowser();

// One "label:   value" line per field of the object's class, in table order (the text the browser
// shows for a node and for its bucket).
void AppendObjFields(void* object, QString& text);
// A number as the browser prints it: at most 8 decimals without trailing zeros (one kept after the
// point), "infinity" from 1e20 on, "-infinity" from -1e20 down, never "-0.0".
QString FormatBrowserNumber(double value);
