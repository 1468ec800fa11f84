#pragma once

#include "common/drawing/PainterSurface.h"

#include <QImage>
#include <QWidget>

// A picture box: a window area with a drawing surface in twips and a
// persistent image. While AutoRedraw is on (the normal state) drawing goes
// into the persistent image, and the widget shows it. Switched off, drawing
// goes to the screen only: into a copy of the persistent image that the
// widget shows instead, so temporary marks (cursors, read-outs, rubber
// bands) drawn in invert or exclusive-or mode are erased by drawing them
// again, and vanish when the persistent image is shown again (Refresh, or
// anything drawn with AutoRedraw back on). Paint events only copy the image
// that is shown.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    // The surface drawing goes to, the size of the widget.
    draw::ImageSurface &surface();
    bool AutoRedraw() const { return m_autoRedraw; }
    void setAutoRedraw(bool on);
    // Shows the persistent image again, dropping the screen-only marks.
    void Refresh();

    // The persistent image, and the image on the screen.
    const QImage &persistentImage();
    const QImage &screenImage();

signals:
    // The widget's size changed; the image is new and blank.
    void resized();
    // Mouse events in the surface's scale.
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, float x, float y);
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, float x, float y);
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, float x, float y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The image follows the widget's size.
    void fitToWidget();
    // Surface coordinates of a widget position.
    QPointF toScale(const QPointF &pos);

    draw::ImageSurface m_surface;
    QImage m_screen;
    bool m_autoRedraw = true;
    bool m_showScreen = false; // the screen copy holds marks the persistent image lacks
};
