// The model tree's rows and their display rules.
#include "tree/motlistviewitem.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <vector>

#include "scenario/alertmanager.h"

namespace {

constexpr Qt::ItemFlags kItemFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

// Starts from the font the row already has, so family, size and slant stay and just the weight
// changes.
void SetWeight(QTreeWidgetItem* item, bool bold) {
    QFont font = item->font(0);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    item->setFont(0, font);
}

// A zero count adds nothing: "Alerts" with 7 gives "Alerts (7)", with 0 it stays "Alerts".
QString WithCount(const QString& base, unsigned count) {
    return count > 0 ? base + " (" + QString::number(count) + ")" : base;
}

}  // namespace

MOTListViewItem::MOTListViewItem(QTreeWidget* tree, int kind) : QTreeWidgetItem(tree), itemKind(kind) {
    setFlags(kItemFlags);
}

MOTListViewItem::MOTListViewItem(QTreeWidgetItem* parent, int kind) : QTreeWidgetItem(parent), itemKind(kind) {
    setFlags(kItemFlags);
}

MOTListViewItem::MOTListViewItem(QTreeWidgetItem* parent, QTreeWidgetItem* preceding, int kind)
    : QTreeWidgetItem(parent, preceding), itemKind(kind) {
    setFlags(kItemFlags);
}

MOTListViewItem::~MOTListViewItem() { release(); }

// Each payload setter calls this first, so a row holds at most one of object, text and key. The
// object is merely forgotten, since the item does not own it; nulling the pointers lets a later
// setter or the destructor run this again without a second delete.
void MOTListViewItem::release() {
    delete text_;
    text_ = nullptr;
    delete key_;
    key_ = nullptr;
    object_ = nullptr;
}

void MOTListViewItem::makeEditable() { setFlags(flags() | Qt::ItemIsEditable); }

bool MOTListViewItem::isEditable() const { return flags().testFlag(Qt::ItemIsEditable); }

void MOTListViewItem::setObject(void* object) {
    release();
    object_ = object;
}

// A null text leaves the row without a payload, while an empty but non-null one is stored and
// makes hasDataText() true.
void MOTListViewItem::setDataText(const QString& text) {
    release();
    if (!text.isNull()) text_ = new QString(text);
}

QString MOTListViewItem::dataText() const { return text_ != nullptr ? *text_ : QString(); }

void MOTListViewItem::setAlertKey(int category, int type) {
    release();
    key_ = new AlertKey{category, type};
}

// The rule follows displayKind, not the row's itemKind, so the caller must pass a matching kind.
// An alert row needs setAlertKey() first: without a key it shows the plain text and gets no count,
// icon or sort key.
void MOTListViewItem::setDisplayText(const QString& text, int displayKind) {
    setText(0, text);
    switch (displayKind) {
    case KindAlertsRoot: {
        const unsigned n = AlertManager::instance()->totalAlertCount();
        SetWeight(this, n >= 1);
        const QString base = StripCountSuffix(text);
        if (!base.isNull()) setText(0, WithCount(base, n));
        break;
    }
    case KindReportGroup:
        setText(1, "QueryGroup_" + text);
        break;
    case KindReportQuery:
        setText(1, "QueryItem_" + text);
        break;
    case KindAlertCategory:
    case KindAlertType: {
        if (key_ == nullptr) break;
        AlertManager* alerts = AlertManager::instance();
        const bool category = key_->type == 16;
        const unsigned n = category ? alerts->categoryAlertCount(key_->category)
                                    : alerts->countVisibleAlerts(key_->category, static_cast<uint32_t>(key_->type));
        // Categories follow the 16 types in the icon table: category 2 has key 18, so index 36
        // with alerts and 37 without; type 5 without alerts has index 11.
        const int iconKey = category ? 16 + key_->category : key_->type;
        SetWeight(this, n >= 1);
        setIcon(0, AlertIcon(2 * iconKey + (n < 1 ? 1 : 0)));
        // The text before the blank that precedes the first "(".
        const int open = text.indexOf('(');
        // "Demand (3)" has its bracket at 7, so left(6) gives "Demand". A text that begins with
        // the bracket is passed on whole.
        const QString base = StripCountSuffix(open > 0 ? text.left(open - 1) : text);
        if (!base.isNull()) setText(0, WithCount(base, n));
        setText(1, QString::number(category ? key_->category : key_->type));
        break;
    }
    case KindScenariosFolder:
    case KindEventsFolder: {
        // The row must already hang under its parent here, because the sort key "1" or "2" is set
        // just below the scenarios and events root.
        auto* parentItem = dynamic_cast<MOTListViewItem*>(parent());
        if (parentItem != nullptr && parentItem->itemKind == KindScenariosEventsRoot)
            setText(1, displayKind == KindScenariosFolder ? "1" : "2");
        break;
    }
    default:
        setText(1, text);
        break;
    }
}

void MOTListViewItem::setReportQueryPath(const QString& path) {
    // dataText() returns a copy, so the group outlives the release() inside setDataText().
    // "Weekly|/a/plan.smt" yields "Weekly".
    const QString group = dataText().section('|', 0, 0);
    setDataText(QStringLiteral("%1|%2").arg(group, QDir::toNativeSeparators(path)));
    // The name the report takes from its new file: all of it but the extension ("flows.v2").
    setDisplayText(QFileInfo(path).completeBaseName(), KindReportQuery);
}

QString StripCountSuffix(const QString& text) {
    if (text.isNull()) return text;
    const int at = text.indexOf(QLatin1String(" ("));
    return at < 0 ? text : text.left(at);
}

const QIcon& AlertIcon(int index) {
    // Drawn once: a red marker for a row with alerts, a grey one without; categories are squares,
    // types circles.
    static std::vector<QIcon> icons;
    if (icons.empty()) {
        // 16 types and 6 categories with two pictures each make 44. They are drawn on the first
        // call because a QPixmap needs a running GUI application.
        for (int i = 0; i < 44; ++i) {
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            const bool with = i % 2 == 0;
            painter.setPen(QColor(80, 80, 80));
            painter.setBrush(with ? QColor(220, 40, 40) : QColor(200, 200, 200));
            if (i / 2 >= 16) painter.drawRect(3, 3, 10, 10);
            else painter.drawEllipse(3, 3, 10, 10);
            painter.end();
            icons.emplace_back(pixmap);
        }
    }
    static const QIcon none;
    // An index outside the table gives an empty icon, static because a reference is returned.
    return index >= 0 && index < static_cast<int>(icons.size()) ? icons[index] : none;
}
