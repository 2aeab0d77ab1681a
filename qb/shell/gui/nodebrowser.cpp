// NodeBrowser: its form, the text of a node (fields through the class field tables, then the attach
// points by node type) and the number format it prints with.
#include "shell/gui/nodebrowser.h"
#include "shell/gui/opendialoglist.h"

#include "kernel/classids.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "shell/gui/mainwindow.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeySequence>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <charconv>
#include <cstring>

namespace {

// The single browser or null. ShowNodeBrowser sets it, and the destroyed signal resets it however
// the browser dies, so a non-null value can be used without asking further.
NodeBrowser* g_browser = nullptr;

QString NodebrowserTr(const char* text) { return QCoreApplication::translate("QObject", text); }
QString Utf8(const char* text) { return QString::fromUtf8(text != nullptr ? text : ""); }
int32_t BrowserClassOf(const void* object) { return static_cast<const LoadSave*>(object)->classId; }
AttachLink* BrowserNextLink(AttachLink* link) { return reinterpret_cast<AttachLink*>(link->base.next); }

// Both arguments go into one arg call, which fills the markers in a single pass. A label or value
// that itself contains "%1" is therefore printed unchanged.
QString Line(const QString& label, const QString& value) { return QStringLiteral("%1:   %2\n").arg(label, value); }

// The class whose lack of currency and risk strategy hides the nested texts: a bucket's owner's.
int32_t OwnerClass(void* object) {
    // A bucket without an owner falls through to its own class, so the caller gets a usable class
    // id either way.
    if (ObjIsA(object, ClassBucket))
        if (LoadSave* owner = static_cast<Bucket*>(object)->owner) return owner->classId;
    return BrowserClassOf(object);
}

// The current bucket of an attach link that keeps per-period records; null for the others.
Bucket* LinkBucket(AttachLink* link) {
    const int32_t cls = BrowserClassOf(link);
    // Only these four classes may be cast to LinkBuckets below. For other links the cast would
    // read a field they do not have, so they answer null and callers must test for it.
    if (cls != ClassPALink && cls != ClassBlenderLink && cls != ClassCALink && cls != ClassSeparatorLink) return nullptr;
    return reinterpret_cast<LinkBuckets*>(link)->currentBucket;
}

QString AttachName(AttachLink* link) { return Utf8(link->attach != nullptr ? link->attach->name : nullptr); }

// "name:   min-max%" (or "min%" when both are equal) for each link of the class.
void AppendPartsRanges(Node* node, int32_t linkClass, QString& text) {
    // The blank line that sets the ranges off from the fields is written even when no link of the
    // class follows.
    text += QLatin1Char('\n');
    for (AttachLink* link = node->attachFirst; link != nullptr; link = BrowserNextLink(link)) {
        if (BrowserClassOf(link) != linkClass) continue;
        // The buckets of separator links are read through BlenderLinkBkt too, so minParts and
        // maxParts must be valid there for both link classes.
        auto* bucket = reinterpret_cast<BlenderLinkBkt*>(LinkBucket(link));
        if (bucket == nullptr) continue;
        text += QStringLiteral("%1:   %2").arg(AttachName(link), FormatBrowserNumber(bucket->minParts));
        // Equal bounds are compared exactly. With 25 and 40 the line ends in "25.0-40.0%", with 30
        // and 30 in "30.0%". The last percent sign has no digit after it, so arg leaves it as
        // text.
        if (bucket->minParts != bucket->maxParts)
            text += QStringLiteral("-%1%\n").arg(FormatBrowserNumber(bucket->maxParts));
        else
            text += QStringLiteral("%\n");
    }
}

} // namespace

QString FormatBrowserNumber(double value) {
    // Values at or beyond 1e20 either way become words. The rest need at most 21 digits before the
    // point, a sign, the point and 8 decimals, which fits the 64 characters of the buffer.
    if (value >= 1e20) return NodebrowserTr("infinity");
    if (value <= -1e20) return NodebrowserTr("-infinity");
    char buffer[64];
    // std::to_chars ignores the locale, so the decimal separator is a point whatever the user's
    // settings, and the search for '.' below can rely on it.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 8);
    if (result.ec != std::errc()) return QString();
    std::string text(buffer, result.ptr);
    const size_t point = text.find('.');
    if (point != std::string::npos) {
        // Cuts trailing zeros but stops one digit after the point: "1.50000000" becomes "1.5" and
        // "2.00000000" becomes "2.0".
        size_t end = text.size();
        while (end > point + 2 && text[end - 1] == '0') --end;
        text.resize(end);
    }
    // A tiny negative such as -0.000000001 rounds to "-0.00000000" and is cut to "-0.0", so the
    // sign can only be dropped after the trimming.
    if (text == "-0.0") text = "0.0";
    return QString::fromLatin1(text.c_str());
}

void AppendObjFields(void* object, QString& text) {
    // Null is accepted and adds nothing, which lets updateNodeBrowser pass a node's current bucket
    // without testing it.
    if (object == nullptr) return;
    FieldClassEntry* tables = StandardFieldTables();
    const int32_t cls = BrowserClassOf(object);
    // The class id indexes the tables, so it is checked against their range first. A class without
    // a table or with no rows adds no text.
    if (tables == nullptr || cls < 0 || cls >= ClassCount) return;
    const FieldTable* table = tables[cls].table;
    if (table == nullptr || table->count == 0) return;
    const bool isNode = ObjIsA(object, ClassNode);
    for (uint32_t i = 0; i < table->count; ++i) {
        const FieldDesc& d = table->rows[i];
        // A row with a negative position has no storage of its own in the object. Offset 0 merely
        // keeps the pointer inside the object.
        const char* at = static_cast<const char*>(object) + (d.position >= 0 ? d.position : 0);
        // The reads are lambdas so that the bytes are interpreted only in the case whose field
        // type matches them.
        auto u8 = [at] { return *reinterpret_cast<const uint8_t*>(at); };
        auto i32 = [at] { return *reinterpret_cast<const int32_t*>(at); };
        const QString label = NodebrowserTr(d.label);
        // Computed rows get the object and their own field description through this cell, so one
        // getter can serve several rows.
        QueryCell cell{};
        cell.cellObject = object;
        cell.field = &d;
        // A computed row without a computation of its own is left out (its getter aborts).
        const bool computed = d.type == FieldType::FuncString || d.type == FieldType::FuncDouble;
        if (computed && (d.getter == nullptr || d.getter == FieldGetterPending)) continue;
        switch (d.type) {
        case FieldType::Boolean: text += Line(label, u8() ? NodebrowserTr("True") : NodebrowserTr("False")); break;
        case FieldType::YesNo: text += Line(label, u8() ? NodebrowserTr("Yes") : NodebrowserTr("No")); break;
        case FieldType::OnOff: text += Line(label, u8() ? NodebrowserTr("On") : NodebrowserTr("Off")); break;
        case FieldType::Integer:
        case FieldType::PosInteger:
        case FieldType::Multi: text += Line(label, QString::number(i32())); break;
        case FieldType::Double:
        case FieldType::PosDouble: text += Line(label, FormatBrowserNumber(*reinterpret_cast<const double*>(at))); break;
        case FieldType::FuncDouble: {
            // The getter returns a pointer to the number, not the number itself. A null result is
            // shown as 0.0.
            auto* value = static_cast<const double*>(d.getter(object, &cell));
            text += Line(label, FormatBrowserNumber(value != nullptr ? *value : 0.0));
            break;
        }
        case FieldType::String:
        case FieldType::FuncString: {
            const char* value = nullptr;
            // A plain string field holds the char pointer in the object, while a getter returns
            // the address of such a pointer. Null at either level ends as an empty value, because
            // Utf8 accepts null.
            if (d.type == FieldType::String) {
                value = *reinterpret_cast<char* const*>(at);
            } else if (auto* p = static_cast<char* const*>(d.getter(object, &cell))) {
                value = *p;
            }
            text += Line(label, Utf8(value));
            // Only the first four characters are compared, so each stored string of a node whose
            // label begins with "Name" is followed by the type and position lines.
            if (d.type == FieldType::String && isNode && d.label != nullptr && std::strncmp(d.label, "Name", 4) == 0) {
                auto* node = static_cast<Node*>(object);
                // The three texts fill %1 to %3, then each further arg takes the lowest marker
                // left: x goes to %4 and y to %5. A node at 10, 20 gives "(10,20)".
                text += QStringLiteral("%1:   %2\n%3:   (%4,%5)\n\n")
                            .arg(NodebrowserTr("Node Type"), NodebrowserTr(LSTable()[cls].name), NodebrowserTr("Position"))
                            .arg(node->x)
                            .arg(node->y);
            }
            break;
        }
        case FieldType::NestedString: {
            // Leaves the whole line out, label included. OwnerClass makes a bucket follow the
            // class of its owner, so node and bucket hide these rows together.
            if (ClassLacksRiskStrategy(OwnerClass(object))) break;
            // Null shows the label with an empty value. A value is translated when its row has a
            // category, or when it is "No Risk" under a label starting with "Risk Strategy". Other
            // values are printed as stored, since they may be the user's own names.
            const char* value = *reinterpret_cast<char* const*>(at);
            QString shown;
            if (value == nullptr)
                shown = QString();
            else if (d.category != 0)
                shown = NodebrowserTr(value);
            else if (d.label != nullptr && std::strncmp(d.label, "Risk Strategy", 13) == 0 && std::strcmp(value, "No Risk") == 0)
                shown = NodebrowserTr("No Risk");
            else
                shown = Utf8(value);
            text += Line(label, shown);
            break;
        }
        default: break; // the Ignore types and None are not shown
        }
    }
}

void Ui::NodeBrowserBase::setupUi(QDialog* dialog) {
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("NodeBrowserBase"));
    dialog->resize(QSize(278, 366).expandedTo(dialog->minimumSizeHint()));
    dialog->setSizeGripEnabled(true);
    vboxLayout = new QVBoxLayout(dialog);
    vboxLayout->setSpacing(6);
    vboxLayout->setContentsMargins(11, 11, 11, 11);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    nodeBrowserLabel = new QLabel(dialog);
    nodeBrowserLabel->setObjectName(QStringLiteral("nodeBrowserLabel"));
    nodeBrowserLabel->setWordWrap(false);
    vboxLayout->addWidget(nodeBrowserLabel);
    nodeBrowserText = new QTextEdit(dialog);
    nodeBrowserText->setObjectName(QStringLiteral("nodeBrowserText"));
    nodeBrowserText->setReadOnly(true);
    nodeBrowserText->setUndoRedoEnabled(false);
    vboxLayout->addWidget(nodeBrowserText);
    hboxLayout = new QHBoxLayout();
    hboxLayout->setSpacing(6);
    hboxLayout->setContentsMargins(0, 0, 0, 0);
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    // The expanding spacer takes the spare width and so keeps the button at the right edge.
    hboxLayout->addItem(new QSpacerItem(30, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    nodeBrowserClosePB = new QPushButton(dialog);
    nodeBrowserClosePB->setObjectName(QStringLiteral("nodeBrowserClosePB"));
    hboxLayout->addWidget(nodeBrowserClosePB);
    vboxLayout->addLayout(hboxLayout);
    // Must come after the widgets are created, because it writes their texts through the member
    // pointers.
    retranslateUi(dialog);
    // Goes through close() so that closeEvent runs and takes the dialog off the open-dialog list.
    QObject::connect(nodeBrowserClosePB, &QPushButton::clicked, dialog, &QDialog::close);
}

void Ui::NodeBrowserBase::retranslateUi(QDialog* dialog) {
    dialog->setWindowTitle(QCoreApplication::translate("NodeBrowserBase", "Node Browser"));
    nodeBrowserLabel->setText(QCoreApplication::translate("NodeBrowserBase", "Contents of node under pointer"));
    nodeBrowserClosePB->setText(QCoreApplication::translate("NodeBrowserBase", "OK"));
    nodeBrowserClosePB->setShortcut(QKeySequence());
}

NodeBrowser::NodeBrowser(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setModal(false);
    setupUi(this);
    // The lambda captures nothing and gets the browser through the context argument, so the
    // registrations below must not outlive this object.
    auto changed = [](void* object, void* context, const ChangeEvent*) {
        static_cast<NodeBrowser*>(context)->objectChanged(object);
    };
    // The ids are kept because the destructor needs them to take these handlers out again.
    nodeHandler_ = RegisterChangeHandlerEx(ClassNode, changed, this, ChangeFieldChanged, 0, 1, 1);
    bucketHandler_ = RegisterChangeHandlerEx(ClassBucket, changed, this, ChangeFieldChanged, 0, 1, 1);
}

NodeBrowser::~NodeBrowser() {
    ChangeContextDestroyed(this);
    UnregisterPermanentChangeHandler(nodeHandler_);
    UnregisterPermanentChangeHandler(bucketHandler_);
}

void NodeBrowser::objectChanged(void* object) {
    // Until a node has been displayed, or after it was deleted, there is nothing to refresh and
    // changes end here.
    if (shown_ == nullptr || object == nullptr) return;
    // The object is live, and so is the node when it is the object or the owner of the bucket.
    const bool ofShown = object == shown_ || (ObjIsA(object, ClassBucket) &&
                                              static_cast<Bucket*>(object)->owner == reinterpret_cast<LoadSave*>(shown_));
    // Passes the node and not the changed object: a change in the bucket has to rebuild the text
    // of the node that owns it.
    if (ofShown) updateNodeBrowser(shown_);
}

void NodeBrowser::updateNodeBrowser(NodeObj node) {
    // While the window is hidden the text and shown_ both stay as they were, so they keep
    // describing the same node.
    if (!isVisible() || node == nullptr) return;
    QString text;
    AppendObjFields(node, text);
    text += QLatin1Char('\n');
    AppendObjFields(node->currentBucket, text);
    // The choice is by exact class id. Types not listed show just their fields and those of their
    // bucket.
    switch (BrowserClassOf(node)) {
    case ClassController:
    case ClassControllerSingle:
    case ClassBlock:
    case ClassLimiter:
        text += QLatin1Char('\n');
        for (AttachLink* link = node->attachFirst; link != nullptr; link = BrowserNextLink(link)) text += AttachName(link) + QLatin1Char('\n');
        break;
    case ClassProcess:
        text += QLatin1Char('\n');
        for (AttachLink* link = node->attachFirst; link != nullptr; link = BrowserNextLink(link)) {
            auto* bucket = reinterpret_cast<PALinkBkt*>(LinkBucket(link));
            // A process link without a current bucket keeps its line with an empty rate, whereas
            // AppendPartsRanges skips such a link.
            text += QStringLiteral("%1:   %2\n").arg(AttachName(link), bucket != nullptr ? FormatBrowserNumber(bucket->quantityRate) : QString());
        }
        break;
    case ClassBlender: AppendPartsRanges(node, ClassBlenderLink, text); break;
    case ClassSeparator: AppendPartsRanges(node, ClassSeparatorLink, text); break;
    default: break;
    }
    // Set as plain text, so names containing angle brackets or ampersands appear literally and are
    // not read as markup.
    nodeBrowserText->setPlainText(text);
    shown_ = node;
}

void NodeBrowser::slotNodeDeleted(NodeObj node) {
    // Compares addresses without reading the node. Deleting some other node leaves the text alone.
    if (node == nullptr || node != shown_) return;
    shown_ = nullptr;
    nodeBrowserText->clear();
}

void NodeBrowser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    OpenDialogList::instance()->add(this);
}

void NodeBrowser::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    OpenDialogList::instance()->remove(this);
}

NodeBrowser* ExistingNodeBrowser() { return g_browser; }

void DeleteNodeBrowser() {
    // A shown browser leaves the open-dialog list first; the destroyed signal clears the pointer.
    OpenDialogList::instance()->remove(g_browser);
    // Deleting a widget sends no close event, which is why the list entry is removed by hand
    // before this. Both calls accept null, so no browser is needed.
    delete g_browser;
}

NodeBrowser* ShowNodeBrowser(QWidget* parent) {
    if (g_browser == nullptr) {
        g_browser = new NodeBrowser(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
        // Also covers the case where the parent window destroys the browser. Without it the next
        // call would show a dead object.
        QObject::connect(g_browser, &QObject::destroyed, [] { g_browser = nullptr; });
        // Connected only when a browser is created, so showing it again does not stack up
        // connections.
        if (GDisplayWidget* display = DisplayWidget())
            QObject::connect(display, &GDisplayWidget::nodeDeletedSignal, g_browser, &NodeBrowser::slotNodeDeleted);
    }
    g_browser->show();
    return g_browser;
}

// ---- Main window slots ----

void QORBQtMainWindow::slotNodeBrowser() { ShowNodeBrowser(this); }

// A null node is ignored, so the text of the last node stays. Entering nodes never creates the
// browser; it only feeds one that exists.
void QORBQtMainWindow::slotEnterNode(NodeObj node) {
    if (node != nullptr)
        if (NodeBrowser* browser = ExistingNodeBrowser()) browser->updateNodeBrowser(node);
}
