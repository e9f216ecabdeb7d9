/*
 * Draws the program's icon, the toolbar pictures and the file-type icons with QPainter into
 * transparent square images, and converts between QImage and the window layer's Image. Each
 * picture is a small routine in its own design units. Shared pieces (page, gear, window, folder,
 * arrow) are reused and placed with translate, rotate and scale between save and restore. The
 * public draw functions make a blank image, turn on antialiasing and choose a routine by index; an
 * index with no routine leaves the image fully transparent.
 */
#include "ui/qt/artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/main_window_design.h"

namespace lumaro::ui::qt {

namespace {

// The constructor leaves the pixels uninitialised, so filling with transparent is what clears
// every pixel no routine touches. Premultiplied ARGB is the format Qt recommends for painting
// into.
QImage blank(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A white page with a folded top-right corner, filling most of a 32 x 32 icon.
void drawPage(QPainter& p) {
    // Coordinates end in .5 so a 1-pixel pen centred on them covers whole pixels at 1:1 scale. The
    // corner is cut along the diagonal from (20.5, 1.5) to (26.5, 7.5).
    QPainterPath page;
    page.moveTo(6.5, 1.5);
    page.lineTo(20.5, 1.5);
    page.lineTo(26.5, 7.5);
    page.lineTo(26.5, 30.5);
    page.lineTo(6.5, 30.5);
    page.closeSubpath();
    p.setPen(QPen(QColor(110, 110, 120), 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(page);
    QPainterPath fold;
    fold.moveTo(20.5, 1.5);
    fold.lineTo(20.5, 7.5);
    fold.lineTo(26.5, 7.5);
    fold.closeSubpath();
    p.setBrush(QColor(220, 222, 230));
    p.drawPath(fold);
}

// Draws around the centre in its own coordinates; save and restore keep the translate, pen and
// brush from reaching the caller. The body circle covers the inner ends of eight teeth, each
// turned 45 degrees from the last. The hole is a white disc, so it is white, not transparent.
void drawGear(QPainter& p, QPointF centre, double radius, QColor colour) {
    p.save();
    p.translate(centre);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.rotate(i * 45.0);
        // Each tooth runs from 1.15 to 0.65 radii out and is 0.44 radii wide. With radius 4 it
        // spans 4.6 to 2.6 from the centre, and the body of radius 3.4 hides its inner 0.8.
        p.drawRect(QRectF(-radius * 0.22, -radius * 1.15, radius * 0.44, radius * 0.5));
        p.restore();
    }
    p.drawEllipse(QPointF(0, 0), radius * 0.85, radius * 0.85);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, 0), radius * 0.35, radius * 0.35);
    p.restore();
}

void drawFolder(QPainter& p) {
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(230, 180, 50));
    QPainterPath back;
    back.moveTo(2.5, 7.5);
    back.lineTo(12.5, 7.5);
    back.lineTo(15.5, 10.5);
    back.lineTo(29.5, 10.5);
    back.lineTo(29.5, 27.5);
    back.lineTo(2.5, 27.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(250, 210, 80));
    p.drawRect(QRectF(2.5, 13.5, 27, 14));
}

void drawGraphic(QPainter& p) {
    drawPage(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 60, 60));
    p.drawEllipse(QRectF(9, 10, 9, 9));
    p.setBrush(QColor(60, 120, 230));
    p.drawRect(QRectF(15, 16, 9, 9));
    p.setBrush(QColor(60, 190, 80));
    QPolygonF tri({QPointF(9, 28), QPointF(14, 19), QPointF(19, 28)});
    p.drawPolygon(tri);
}

void drawPaint(QPainter& p) {
    drawPage(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 120, 230));
    p.drawEllipse(QRectF(9, 20, 8, 7));
    p.save();
    // After moving to (16, 18) and turning 45 degrees anticlockwise, the brush is drawn upright
    // along its local y axis. Handle, ferrule and tip follow in that order, so each covers the end
    // of the one before.
    p.translate(16, 18);
    p.rotate(-45);
    p.setBrush(QColor(150, 90, 40));
    p.drawRect(QRectF(-1.5, -13, 3, 10));
    p.setBrush(QColor(180, 180, 190));
    p.drawRect(QRectF(-2, -4, 4, 3));
    p.setBrush(QColor(230, 60, 60));
    p.drawEllipse(QRectF(-2.5, -1.5, 5, 6));
    p.restore();
}

void drawPhoto(QPainter& p) {
    drawPage(p);
    p.setPen(QPen(QColor(80, 80, 90), 1));
    p.setBrush(QColor(120, 190, 240));
    p.drawRect(QRectF(9.5, 11.5, 14, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 220, 60));
    p.drawEllipse(QRectF(18, 13, 4, 4));
    p.setBrush(QColor(40, 140, 60));
    p.drawPolygon(QPolygonF({QPointF(10, 23), QPointF(15, 16), QPointF(20, 23)}));
}

// An application window: a pale frame with a blue title bar `barHeight` high.
void drawWindowPicture(QPainter& p, const QRectF& frame, qreal barHeight) {
    p.setPen(QPen(QColor(60, 60, 80), 1));
    p.setBrush(QColor(245, 245, 250));
    p.drawRect(frame);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 80, 180));
    // The bar is inset 0.5 at the left and top and made 1 narrower, so it sits inside the frame's
    // 1-pixel outline drawn on .5 coordinates.
    p.drawRect(QRectF(frame.left() + 0.5, frame.top() + 0.5, frame.width() - 1, barHeight));
}

void drawApplication(QPainter& p) {
    drawWindowPicture(p, QRectF(2.5, 5.5, 27, 21), 4);
}

void drawOtherFile(QPainter& p) {
    drawPage(p);
    drawWindowPicture(p, QRectF(10.5, 16.5, 12, 9), 2);
}

void drawSettings(QPainter& p) {
    drawPage(p);
    drawGear(p, QPointF(16.5, 19), 5.5, QColor(110, 110, 130));
}

void drawText(QPainter& p) {
    // A note pad: a yellow pad with a spiral binding and ruled lines.
    p.setPen(QPen(QColor(110, 110, 120), 1));
    p.setBrush(QColor(255, 250, 200));
    p.drawRect(QRectF(6.5, 4.5, 20, 26));
    p.setPen(QPen(QColor(120, 140, 200), 1));
    // Five ruled lines at y 11.5, 15.5, 19.5, 23.5 and 27.5, then four rings at x 9, 13, 17 and
    // 21, each crossing the pad's top edge at 4.5.
    for (int y = 11; y <= 27; y += 4) {
        p.drawLine(QPointF(9, y + 0.5), QPointF(24, y + 0.5));
    }
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    for (int x = 9; x <= 24; x += 4) {
        p.drawLine(QPointF(x, 2), QPointF(x, 7));
    }
}

void drawLibrary(QPainter& p) {
    drawPage(p);
    drawGear(p, QPointF(13, 15), 4.0, QColor(110, 110, 130));
    drawGear(p, QPointF(20, 23), 4.0, QColor(70, 100, 160));
}

void drawScriptPage(QPainter& p) {
    drawPage(p);
    p.setPen(QPen(QColor(40, 110, 200), 1));
    p.setBrush(QColor(150, 210, 250));
    p.drawEllipse(QRectF(14.5, 16.5, 10, 10));
    p.drawLine(QPointF(14.5, 21.5), QPointF(24.5, 21.5));
    p.drawEllipse(QRectF(17.5, 16.5, 4, 10));
    drawGear(p, QPointF(12, 12), 3.5, QColor(110, 110, 130));
}

void drawArchive(QPainter& p) {
    const QColor covers[3] = {QColor(200, 60, 60), QColor(60, 120, 200), QColor(60, 160, 80)};
    p.setPen(QPen(QColor(60, 60, 60), 1));
    // Three covers stacked 7 units apart, with tops at 6.5, 13.5 and 20.5. fillRect uses neither
    // pen nor brush, so each pale strip has no outline. The strap and buckle come last, over all
    // three.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(covers[i]);
        p.drawRect(QRectF(4.5, 6.5 + i * 7, 23, 6));
        p.fillRect(QRectF(6, 8 + i * 7, 20, 3), QColor(250, 250, 240));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 80, 40));
    p.drawRect(QRectF(14, 4, 4, 25));
    p.setBrush(QColor(220, 190, 60));
    p.drawRect(QRectF(13, 15, 6, 4));
}

void drawWebPage(QPainter& p) {
    drawPage(p);
    p.setPen(QPen(QColor(30, 90, 200), 1));
    p.setBrush(QColor(120, 190, 250));
    p.drawEllipse(QRectF(9.5, 12.5, 14, 14));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(13.5, 12.5, 6, 14));
    p.drawLine(QPointF(9.5, 19.5), QPointF(23.5, 19.5));
    p.setPen(QPen(QColor(230, 120, 30), 2));
    p.drawLine(QPointF(8, 8), QPointF(18, 8));
}

// The up arrow has its tip at (12, 2) and its shaft ending at 17; the down arrow is the same shape
// turned over, with its tip at 18. Both stand on a grey bar from y 19 to 22, and the outline is
// the fill made darker by darker(150).
void drawArrow(QPainter& p, bool up, QColor colour) {
    QPolygonF arrow =
        up ? QPolygonF({QPointF(12, 2), QPointF(20, 11), QPointF(15, 11), QPointF(15, 17),
                        QPointF(9, 17), QPointF(9, 11), QPointF(4, 11)})
           : QPolygonF({QPointF(12, 18), QPointF(20, 9), QPointF(15, 9), QPointF(15, 2),
                        QPointF(9, 2), QPointF(9, 9), QPointF(4, 9)});
    p.setPen(QPen(colour.darker(150), 1));
    p.setBrush(colour);
    p.drawPolygon(arrow);
    p.setBrush(QColor(120, 120, 130));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(3, 19, 18, 3));
}

void drawPlug(QPainter& p, QColor colour, bool broken) {
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    // Broken moves the left half 3 left and the right half 3 right. The pins run from 11 - gap to
    // 13 - 0.3 gap: joined, that is 11 to 13 across the join; broken, it is 8 to 12.1, still
    // touching the left half's edge at 8 but short of the right half at 16.
    const double gap = broken ? 3.0 : 0.0;
    p.drawRoundedRect(QRectF(2 - gap, 8, 9, 8), 2, 2);
    p.drawRoundedRect(QRectF(13 + gap, 8, 9, 8), 2, 2);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.drawLine(QPointF(11 - gap, 10), QPointF(13 - gap * 0.3, 10));
    p.drawLine(QPointF(11 - gap, 14), QPointF(13 - gap * 0.3, 14));
    if (broken) {
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawLine(QPointF(9, 3), QPointF(15, 21));
    }
}

// The program's icon in a 64 x 64 design: a blue tile holding the folder of the file-type icons
// and the upload and download arrows of the toolbar.
void drawProgramIconDesign(QPainter& p) {
    // The tile spans 2.75 to 61.25 and the 1.5 pen reaches 0.75 beyond that, so its edge lies at 2
    // and 62. That is the gradient's span, inside the 64-unit design.
    QLinearGradient sky(0, 2, 0, 62);
    sky.setColorAt(0, QColor(80, 150, 235));
    sky.setColorAt(1, QColor(30, 75, 170));
    p.setPen(QPen(QColor(20, 50, 120), 1.5));
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(2.75, 2.75, 58.5, 58.5), 12, 12);
    p.save();
    // At 1.5 times from (8, 16), the folder spans about 11.75 to 52.25 across and 27.25 to 57.25
    // down. That is below the arrows, which at 0.8 times reach from y 5.6 to 21.6 and start at x
    // 15.4 and 34.4.
    p.translate(8, 16);
    p.scale(1.5, 1.5);
    drawFolder(p);
    p.restore();
    p.save();
    p.translate(13, 4);
    p.scale(0.8, 0.8);
    drawArrow(p, true, QColor(255, 255, 255));
    p.restore();
    p.save();
    p.translate(32, 4);
    p.scale(0.8, 0.8);
    drawArrow(p, false, QColor(90, 220, 110));
    p.restore();
}

}  // namespace

QImage drawProgramIcon(int size) {
    QImage img = blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling by size / 64 maps the 64-unit design onto the image. At size 16 the factor is 0.25,
    // so the tile's corner radius of 12 becomes 3 pixels.
    p.scale(size / 64.0, size / 64.0);
    drawProgramIconDesign(p);
    return img;
}

QImage drawToolPicture(int index) {
    // Tool pictures are drawn unscaled, so their design units are pixels.
    QImage img = blank(design::kToolPictureSize);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
        case 0:
            drawArrow(p, true, QColor(60, 140, 230));
            break;
        case 1:
            drawArrow(p, false, QColor(50, 170, 80));
            break;
        case 2:
            drawPlug(p, QColor(70, 180, 90), false);
            break;
        case 3:
            drawPlug(p, QColor(150, 150, 160), true);
            break;
        default:
            break;
    }
    return img;
}

QImage drawFileTypeIcon(int index) {
    QImage img = blank(design::kFileIconSize);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    using Draw = void (*)(QPainter&);
    // Built once. The bound is design::kFileIconCount, so the list must match the header's icon
    // order entry for entry; an index outside the bound draws nothing.
    static const Draw draws[design::kFileIconCount] = {
        drawFolder,   drawGraphic, drawPaint,   drawPhoto,      drawApplication, drawOtherFile,
        drawSettings, drawText,    drawLibrary, drawScriptPage, drawArchive,     drawWebPage};
    if (index >= 0 && index < design::kFileIconCount) {
        draws[index](p);
    }
    return img;
}

std::vector<Image> toolPictures() {
    std::vector<Image> v;
    for (int i = 0; i < design::kToolPictureCount; ++i) {
        v.push_back(toImage(drawToolPicture(i)));
    }
    return v;
}

std::vector<Image> fileTypeIcons() {
    std::vector<Image> v;
    for (int i = 0; i < design::kFileIconCount; ++i) {
        v.push_back(toImage(drawFileTypeIcon(i)));
    }
    return v;
}

Image toImage(const QImage& image) {
    // Converting from the premultiplied drawing format to ARGB32 undoes the premultiplication,
    // giving the non-premultiplied values Image holds. Rows are copied one scan line at a time
    // into a row-major vector of width x height QRgb values. A null image gives 0 x 0 with no
    // pixels.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Image out{argb.width(), argb.height(), {}};
    out.pixels.reserve(static_cast<std::size_t>(argb.width()) * argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        out.pixels.insert(out.pixels.end(), line, line + argb.width());
    }
    return out;
}

QImage toQImage(const Image& image) {
    if (!image.isValid()) {
        return {};
    }
    // Expects pixels in row order with width values per row, as toImage writes them, so row y
    // starts at offset y x width.
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width,
                    image.width, line);
    }
    return out;
}

}  // namespace lumaro::ui::qt
