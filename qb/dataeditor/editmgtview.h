// The edit-management view's properties window ("Properties of %1"): the object's name in a one-row
// grid and, per field, its tag, match pattern and label in an editable three-column grid. Closing it
// closes the whole view.
#pragma once

#include <QtWidgets/QDialog>

struct EditMgtView;
struct LoadSave;
class MatrixTableWidget;

class EditMgtViewDialog : public QDialog {
    Q_OBJECT

public:
    EditMgtViewDialog(EditMgtView* view, LoadSave* object, QWidget* parent, const char* name, Qt::WindowFlags flags = {});
    // Deleted with its parent while the view is open (the main window going): the view goes too.
    ~EditMgtViewDialog() override;

    EditMgtView* view() const { return view_; }
    MatrixTableWidget* nameGrid() const { return nameGrid_; }
    MatrixTableWidget* grid() const { return grid_; }
    // The view is being closed from outside: the grids stop using its cells.
    void forgetView();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    EditMgtView* view_;
    MatrixTableWidget* nameGrid_ = nullptr;
    MatrixTableWidget* grid_ = nullptr;
};

// The selected nodes and arcs of the displayed graph (nodes, arcs or both) each get their view.
void OpenEditMgtViewsOfSelection(bool nodes, bool arcs);

// The view window behind EditMgtHooks() and the main window's three "properties" entries.
void RegisterEditMgtViewWindow();
void UnregisterEditMgtViewWindow();
