/*
 * Keeps an ImageSurface the size of the widget and chooses which image is painted: the persistent
 * image, or m_screen, a copy that drawing is redirected into while AutoRedraw is off. The
 * surface's onDrawn hook schedules a repaint. With AutoRedraw on, it also takes the screen copy
 * out of view. fitToWidget runs before every surface access and on each resize, and mouse
 * positions are converted into the surface's scale before they are emitted.
 */
#include "common/drawing/ui/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_surface.onDrawn = [this] {
        if (m_autoRedraw)
            m_showScreen = false;
        update();
    };
    fitToWidget();
}

void PictureBox::fitToWidget()
{
    // Clamped to 1 so that a widget of zero size still has a 1×1 image.
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    if (m_surface.pixelWidth() == w && m_surface.pixelHeight() == h)
        return;
    m_surface.resize(w, h, logicalDpiX(), logicalDpiY());
    // The resized image is new, so any old screen copy no longer matches it.
    m_screen = QImage();
    m_showScreen = false;
    // With AutoRedraw off, drawing must keep going only to the screen, so a fresh copy is made and
    // the surface is redirected to it.
    if (!m_autoRedraw) {
        m_screen = m_surface.image().copy();
        m_surface.redirect(&m_screen);
        m_showScreen = true;
    }
}

draw::ImageSurface &PictureBox::surface()
{
    fitToWidget();
    return m_surface;
}

void PictureBox::setAutoRedraw(bool on)
{
    if (on == m_autoRedraw)
        return;
    m_autoRedraw = on;
    if (on) {
        // Marks stay on the screen until the persistent image changes.
        m_surface.redirect(nullptr);
        return;
    }
    // A copy that already holds marks is kept; otherwise the copy starts from the persistent
    // image.
    if (!m_showScreen) {
        m_screen = m_surface.image().copy();
        m_showScreen = true;
    }
    m_surface.redirect(&m_screen);
}

void PictureBox::Refresh()
{
    if (!m_autoRedraw) {
        // The redirection is dropped first so that the copy is taken from the persistent image,
        // not from the old screen copy with its marks.
        m_surface.redirect(nullptr);
        m_screen = m_surface.image().copy();
        m_surface.redirect(&m_screen);
    }
    m_showScreen = !m_autoRedraw;
    update();
}

const QImage &PictureBox::persistentImage()
{
    if (m_autoRedraw)
        return m_surface.image();
    // The redirection is lifted only long enough to reach the persistent image, then the screen
    // copy is restored as the drawing target.
    m_surface.redirect(nullptr);
    const QImage &image = m_surface.image();
    m_surface.redirect(&m_screen);
    return image;
}

const QImage &PictureBox::screenImage()
{
    if (!m_showScreen)
        return persistentImage();
    if (!m_autoRedraw)
        return m_surface.image(); // finishes painting into the screen copy
    return m_screen;
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, screenImage());
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToWidget();
    emit resized();
}

QPointF PictureBox::toScale(const QPointF &pos)
{
    const draw::ImageSurface &s = surface();
    // Widths are clamped to avoid dividing by zero. For example, a widget 200 pixels wide with
    // ScaleLeft 0 and ScaleWidth 3000 maps x = 100 to 1500.
    const double w = std::max(width(), 1), h = std::max(height(), 1);
    return {s.ScaleLeft + pos.x() * s.ScaleWidth / w, s.ScaleTop + pos.y() * s.ScaleHeight / h};
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    const QPointF p = toScale(event->position());
    emit mousePressed(event->button(), event->modifiers(), static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = toScale(event->position());
    emit mouseMoved(event->buttons(), event->modifiers(), static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF p = toScale(event->position());
    emit mouseReleased(event->button(), event->modifiers(), static_cast<float>(p.x()), static_cast<float>(p.y()));
}
