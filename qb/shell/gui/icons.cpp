// Toolbar icons drawn with QPainter in the scheme's colours, and the embedded "pinky" marker.
#include "shell/gui/icons.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cstring>

namespace {

// Paints the program's small pictures at run time, so no image files are needed. ActionIcon makes
// a transparent pixmap, takes its size from the id's prefix and passes an antialiased painter to
// Draw, which compares the id with its known names and paints with DrawNode, Arrow and Magnifier.
// The colour constants are the only state the functions share. Pen and brush stay set on the
// painter after a helper returns, so a branch that mixes helpers with its own strokes must mind
// the order. FindEmbeddedImage uses none of this and paints its one image itself.
const QColor kDark(0x48648D);
// QColor ignores the alpha byte of such a number, so these 0xRRGGBB values are opaque.
const QColor kLight(0xD3E4F4);
const QColor kAccent(0xE07B39);
const QColor kGreen(0x3C9A5F);

// Leaves its brush and the thin dark pen set on the painter; a caller drawing lines afterwards
// with another pen has to set it again.
void DrawNode(QPainter& p, QRectF r, const QColor& fill)
{
    p.setBrush(fill);
    p.setPen(QPen(kDark, 1));
    p.drawRect(r);
}

void Arrow(QPainter& p, QPointF from, QPointF to)
{
    p.setPen(QPen(kDark, 1.5));
    p.drawLine(from, to);
    // The line is reversed so that it starts at the tip: setLength and setAngle keep the start
    // point, which pins both head strokes there. For (7,9) to (12,9) the reversed angle is 180, so
    // the strokes run at 210 and 150 degrees and end near (8.5,11) and (8.5,7).
    QLineF line(to, from);
    QLineF a = line;
    a.setLength(4);
    a.setAngle(line.angle() + 30);
    QLineF b = line;
    b.setLength(4);
    b.setAngle(line.angle() - 30);
    p.drawLine(a);
    p.drawLine(b);
}

// An empty sign gives the plain lens. Any other sign gets the horizontal bar, so "-" needs no test
// of its own; "+" adds the upright stroke and "=" a second bar 2 units lower.
void Magnifier(QPainter& p, const QString& sign)
{
    p.setPen(QPen(kDark, 1.6));
    p.setBrush(kLight);
    p.drawEllipse(QRectF(1.5, 1.5, 10, 10));
    p.drawLine(QPointF(10, 10), QPointF(15.5, 15.5));
    if (!sign.isEmpty()) {
        p.setPen(QPen(kDark, 1.3));
        p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
        if (sign == QLatin1String("+"))
            p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
        if (sign == QLatin1String("="))
            p.drawLine(QPointF(4, 8.5), QPointF(9, 8.5));
    }
}

// An id that matches no branch paints nothing and leaves the canvas as it was. The id must not be
// null, since strcmp reads it.
void Draw(QPainter& p, const char* id)
{
    const auto is = [id](const char* name) { return std::strcmp(id, name) == 0; };
    if (is("new")) {
        QPainterPath page;
        // Outlines lie on half coordinates: a pen 1 wide centred on 1.5 covers exactly the pixel
        // from 1 to 2, where a whole number would smear it over two.
        page.moveTo(4, 1.5);
        page.lineTo(12, 1.5);
        page.lineTo(15.5, 5);
        page.lineTo(15.5, 17.5);
        page.lineTo(4, 17.5);
        page.closeSubpath();
        p.setPen(QPen(kDark, 1));
        p.setBrush(Qt::white);
        p.drawPath(page);
        p.drawLine(QPointF(12, 1.5), QPointF(12, 5));
        p.drawLine(QPointF(12, 5), QPointF(15.5, 5));
    } else if (is("open")) {
        p.setPen(QPen(kDark, 1));
        p.setBrush(QColor(0xF2C14E));
        p.drawRect(QRectF(1.5, 5.5, 15, 11));
        p.drawRect(QRectF(1.5, 3.5, 6, 2));
    } else if (is("save")) {
        p.setPen(QPen(kDark, 1));
        p.setBrush(kDark);
        p.drawRect(QRectF(2.5, 2.5, 14, 14));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 2.5, 8, 5));
        p.setBrush(kLight);
        p.drawRect(QRectF(5.5, 10.5, 8, 6));
    } else if (is("publish")) {
        p.setPen(QPen(kDark, 1));
        p.setBrush(kLight);
        p.drawRect(QRectF(2.5, 11.5, 14, 5));
        Arrow(p, QPointF(9.5, 10), QPointF(9.5, 2));
    } else if (is("solve")) {
        p.setPen(QPen(kGreen.darker(130), 1));
        p.setBrush(kGreen);
        QPolygonF play;
        play << QPointF(4, 2.5) << QPointF(16, 9.5) << QPointF(4, 16.5);
        p.drawPolygon(play);
    } else if (is("flow")) {
        // The links come first so that the four boxes cover their ends.
        p.setPen(QPen(kDark, 1.3));
        p.drawLine(QPointF(5, 5), QPointF(14, 14));
        p.drawLine(QPointF(5, 14), QPointF(14, 5));
        DrawNode(p, QRectF(1.5, 1.5, 6, 6), kLight);
        DrawNode(p, QRectF(11.5, 11.5, 6, 6), kLight);
        DrawNode(p, QRectF(1.5, 11.5, 6, 6), kAccent);
        DrawNode(p, QRectF(11.5, 1.5, 6, 6), kAccent);
    } else if (is("map")) {
        p.setPen(QPen(kDark, 1));
        p.setBrush(QColor(0x9CC9E8));
        p.drawEllipse(QRectF(1.5, 1.5, 16, 16));
        p.setBrush(kGreen);
        p.drawEllipse(QRectF(4, 5, 6, 5));
        p.drawEllipse(QRectF(10, 10, 5, 4));
    } else if (is("kpi")) {
        // Without a pen the bars fill whole pixels from whole coordinates. All three stand on y =
        // 17: 10 + 7, 5 + 12 and 2 + 15.
        p.setPen(Qt::NoPen);
        p.setBrush(kDark);
        p.drawRect(QRectF(2, 10, 4, 7));
        p.setBrush(kAccent);
        p.drawRect(QRectF(7.5, 5, 4, 12));
        p.setBrush(kGreen);
        p.drawRect(QRectF(13, 2, 4, 15));
    } else if (is("find")) {
        Magnifier(p, QString());
    } else if (is("closeall")) {
        p.setPen(QPen(kAccent.darker(120), 2.2));
        p.drawLine(QPointF(4, 4), QPointF(15, 15));
        p.drawLine(QPointF(15, 4), QPointF(4, 15));
    } else if (is("layout")) {
        p.setPen(QPen(kDark, 1.2));
        p.drawLine(QPointF(9.5, 5), QPointF(4.5, 13));
        p.drawLine(QPointF(9.5, 5), QPointF(14.5, 13));
        DrawNode(p, QRectF(6.5, 1.5, 6, 5), kLight);
        DrawNode(p, QRectF(1.5, 12.5, 6, 5), kLight);
        DrawNode(p, QRectF(11.5, 12.5, 6, 5), kLight);
    } else if (is("hidenodes") || is("hidearcs")) {
        if (is("hidenodes")) {
            DrawNode(p, QRectF(2.5, 5.5, 8, 8), kLight);
        } else {
            p.setPen(QPen(kDark, 1.6));
            p.drawLine(QPointF(2, 15), QPointF(12, 5));
        }
        // Both ids share this cross; just the shape beside it differs.
        p.setPen(QPen(kAccent, 1.8));
        p.drawLine(QPointF(10, 17), QPointF(17, 10));
        p.drawLine(QPointF(10, 10), QPointF(17, 17));
    } else if (is("fatarcs")) {
        p.setPen(QPen(kDark, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 15), QPointF(16, 4));
    } else if (is("aligncolumn") || is("aligncolumnsorted")) {
        // The boxes start at y = 1.5, 7.5 and 13.5, and the last ends at 17.5, inside the 19-pixel
        // canvas. The sorted variant differs by its accented middle box alone.
        for (int i = 0; i < 3; ++i)
            DrawNode(p, QRectF(5.5, 1.5 + i * 6, 8, 4), i == 1 && is("aligncolumnsorted") ? kAccent : kLight);
    } else if (is("alignrow") || is("alignrowsorted")) {
        for (int i = 0; i < 3; ++i)
            DrawNode(p, QRectF(1.5 + i * 6, 6.5, 4, 7), i == 1 && is("alignrowsorted") ? kAccent : kLight);
    } else if (is("zoomselected")) {
        p.setPen(QPen(kDark, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 14, 14));
        DrawNode(p, QRectF(5.5, 5.5, 6, 6), kAccent);
    } else if (is("zoomin")) {
        Magnifier(p, QStringLiteral("+"));
    } else if (is("zoomout")) {
        Magnifier(p, QStringLiteral("-"));
    } else if (is("zoom100")) {
        Magnifier(p, QStringLiteral("="));
    } else if (is("adjacentto") || is("adjacentfrom")) {
        // The arrow points right for both ids; the accent marks its target for "adjacentto" and
        // its source for "adjacentfrom".
        DrawNode(p, QRectF(1.5, 6.5, 5, 5), is("adjacentfrom") ? kAccent : kLight);
        DrawNode(p, QRectF(12.5, 6.5, 5, 5), is("adjacentto") ? kAccent : kLight);
        Arrow(p, QPointF(7, 9), QPointF(12, 9));
    } else if (is("maplegend")) {
        p.setPen(QPen(kDark, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 16, 16));
        const QColor colours[] = {kDark, kAccent, kGreen};
        // Rows are 4.5 apart: swatches start at y = 3.5, 8 and 12.5, and the lines at 5, 9.5 and
        // 14 meet their middles.
        for (int i = 0; i < 3; ++i) {
            p.setBrush(colours[i]);
            p.drawRect(QRectF(3.5, 3.5 + i * 4.5, 3, 3));
            p.drawLine(QPointF(8, 5 + i * 4.5), QPointF(15, 5 + i * 4.5));
        }
    }
}

} // namespace

QPixmap ActionIcon(const char* id)
{
    // A prefix test, so "zoomselected" and "zoom100" get the 17-pixel canvas as well; a new id
    // starting with "zoom" has to fit into it.
    const bool zoom = std::strncmp(id, "zoom", 4) == 0;
    const int size = zoom ? 17 : 19;
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined until filled, and Draw does not paint the background.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    Draw(painter, id);
    return pixmap;
}

QImage FindEmbeddedImage(const char* name)
{
    if (!name || std::strcmp(name, "pinky") != 0)
        return QImage();
    // A pink marker dot with a soft edge on transparency.
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it is cleared before the dot, centred at (8,8),
    // is drawn.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xC2185B), 1));
    p.setBrush(QColor(0xF48FB1));
    p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    return image;
}
