// The icon pictures, drawn in code: a node type is a coloured badge with its initials, the tree
// items and folders simple shapes of the sizes the table gives.
#include "display/gdicons.h"

#include <QtGui/QPainter>

#include <array>

namespace {

// Draws the whole icon table with QPainter into one heap array of pixmaps and keeps a parallel
// array of QIcons that starts empty. IconPixmap and GetIcon both go through LoadIcons, whose first
// run allocates the two arrays and calls Fill, so a caller need not load anything first. GetIcon
// wraps a pixmap in a QIcon when its index is first asked for and hands out that same object
// afterwards. QPixmap needs a running GUI application, so none of this may run before one exists.
constexpr int kIconCount = 80;
std::array<QPixmap, kIconCount>* g_pixmaps = nullptr;
std::array<QIcon, kIconCount>* g_icons = nullptr;

struct KindPicture {
    const char* letters;
    QRgb colour;
    int shape;  // 0 round, 1 square, 2 diamond, 3 triangle
};

// In the order of the small icons 0..23.
const KindPicture kKinds[24] = {
    {"St", 0x2E7D32, 1}, {"Ba", 0x6A1B9A, 1}, {"De", 0x00838F, 0}, {"D", 0xC62828, 3},  {"S", 0x1565C0, 3},
    {"M", 0xEF6C00, 1},  {"MD", 0xEF6C00, 2}, {"T", 0x795548, 1},  {"W", 0x558B2F, 0},  {"C", 0x283593, 2},
    {"CS", 0x283593, 1}, {"Sg", 0x00695C, 1}, {"SC", 0x00695C, 2}, {"SL", 0x00695C, 0}, {"SD", 0x00695C, 3},
    {"L", 0xAD1457, 2},  {"Cr", 0x8D6E63, 0}, {"Sp", 0x4E342E, 2}, {"B", 0x455A64, 1},  {"P", 0xF9A825, 0},
    {"Pr", 0xD84315, 2}, {"Bl", 0x5D4037, 0}, {"R", 0x0277BD, 2},  {"Mo", 0x37474F, 0},
};

// A new QPixmap has undefined contents, so it is cleared to transparent before a shape is drawn on
// it.
QPixmap Blank(int size) {
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    return pix;
}

QPixmap KindIcon(const KindPicture& k, int size) {
    QPixmap pix = Blank(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // The table's colours have a zero alpha byte; QColor built from a QRgb ignores alpha, so the
    // badge is opaque.
    const QColor colour(k.colour);
    p.setPen(QPen(colour.darker(150), size > 16 ? 2 : 1));
    p.setBrush(colour);
    // The inset leaves room for the outline: at size 16 the shape spans 1 to 14.5 in both
    // directions.
    const QRectF r(1, 1, size - 2.5, size - 2.5);
    switch (k.shape) {
    case 0: p.drawEllipse(r); break;
    case 1: p.drawRoundedRect(r, size / 6.0, size / 6.0); break;
    case 2: {
        const QPointF pts[] = {{r.center().x(), r.top()}, {r.right(), r.center().y()}, {r.center().x(), r.bottom()},
                               {r.left(), r.center().y()}};
        p.drawPolygon(pts, 4);
        break;
    }
    default: {
        const QPointF pts[] = {{r.left(), r.top()}, {r.right(), r.center().y()}, {r.left(), r.bottom()}};
        p.drawPolygon(pts, 3);
        break;
    }
    }
    QFont f = p.font();
    f.setPixelSize(size > 16 ? 13 : 7);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QString::fromLatin1(k.letters));
    return pix;
}

QPixmap Folder(int size, QRgb colour) {
    QPixmap pix = Blank(size);
    QPainter p(&pix);
    p.setPen(QColor(colour).darker(160));
    p.setBrush(QColor(colour));
    // At size 16 the body starts at y 4 and is 10 high, and the tab above it starts at y 1 and is
    // 3 high, so the two meet.
    p.drawRect(1, size / 4, size - 3, size * 3 / 4 - 2);
    p.drawRect(1, size / 4 - 3, size / 2 - 1, 3);
    return pix;
}

QPixmap Dot(int size, QRgb colour, bool ring = false) {
    QPixmap pix = Blank(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(colour).darker(150));
    p.setBrush(ring ? QBrush(Qt::NoBrush) : QBrush(QColor(colour)));
    p.drawEllipse(QRectF(2, 2, size - 4.5, size - 4.5));
    return pix;
}

QPixmap Document(int size, QRgb colour, bool cross) {
    QPixmap pix = Blank(size);
    QPainter p(&pix);
    p.setPen(Qt::black);
    p.setBrush(QColor(colour));
    p.drawRect(3, 1, size - 7, size - 3);
    // Text lines three pixels apart: at size 19 they lie at y 5, 8, 11 and 14, inside the page.
    for (int y = 5; y < size - 4; y += 3) p.drawLine(5, y, size - 6, y);
    if (cross) {
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(3, 3, size - 4, size - 3);
    }
    return pix;
}

void Fill() {
    auto& px = *g_pixmaps;
    for (int i = 0; i < 24; ++i) {
        px[i] = KindIcon(kKinds[i], 16);
        px[i + 24] = KindIcon(kKinds[i], 32);
    }
    px[48] = Folder(16, 0x90A4AE);
    // A copy of the small badge at 18, so it has to follow the loop that fills 0 to 47; entry 76
    // depends on 62 in the same way.
    px[49] = px[18];
    px[50] = Folder(19, 0x4FC3F7);
    px[51] = Dot(16, 0x4FC3F7);
    px[52] = Dot(19, 0x81C784);
    px[53] = Folder(19, 0x81C784);
    px[54] = Dot(19, 0x64B5F6);
    px[55] = Dot(19, 0xE57373);
    px[56] = Folder(19, 0xFFD54F);
    px[57] = Folder(19, 0xE57373);
    px[58] = Folder(19, 0xFFB74D);
    px[59] = Folder(19, 0xBA68C8);
    px[60] = Folder(16, 0x90A4AE);
    px[61] = Dot(19, 0xFFB74D, true);
    px[62] = Document(19, 0xE3F2FD, false);
    px[63] = Folder(19, 0x64B5F6);
    px[64] = Dot(19, 0x1E88E5);
    px[65] = Dot(19, 0xD32F2F);
    px[66] = Folder(19, 0xA1887F);
    px[67] = Document(19, 0xFFFFFF, true);
    px[68] = Dot(19, 0x43A047);
    px[69] = Dot(19, 0x43A047, true);
    px[70] = Folder(19, 0xBA68C8);
    px[71] = Folder(19, 0xE1BEE7);
    px[72] = Dot(16, 0x81C784, true);
    px[73] = Dot(16, 0x4DB6AC, true);
    px[74] = Document(19, 0xFFFFFF, false);
    px[75] = Document(19, 0xFFF59D, false);
    px[76] = px[62];
    px[77] = Dot(16, 0x000000, true);
    px[78] = Dot(16, 0x1565C0, true);
    px[79] = Dot(16, 0xC62828, true);
}

}  // namespace

// The pixmap pointer doubles as the "already loaded" mark. Both arrays exist before Fill runs,
// because Fill writes through g_pixmaps.
void LoadIcons() {
    if (g_pixmaps != nullptr) return;
    g_pixmaps = new std::array<QPixmap, kIconCount>();
    g_icons = new std::array<QIcon, kIconCount>();
    Fill();
}

const QPixmap& IconPixmap(int index) {
    static const QPixmap empty;
    LoadIcons();
    return index >= 0 && index < kIconCount ? (*g_pixmaps)[index] : empty;
}

QIcon& GetIcon(int index) {
    static QIcon empty;
    LoadIcons();
    if (index < 0 || index >= kIconCount) return empty;
    QIcon& icon = (*g_icons)[index];
    // A default QIcon is null, which marks an entry not yet built.
    if (icon.isNull()) icon = QIcon((*g_pixmaps)[index]);
    return icon;
}
