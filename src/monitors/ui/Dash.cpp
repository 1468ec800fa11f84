/*
 * Builds the dashboard window: a picture box that fills a window of 7000 by 3000 twips, with the
 * dial faces drawn into its persistent image and the needles drawn on top. Any later resize of the
 * picture box redraws the faces and sets the needles to zero. m_sizingWindow mutes that handler
 * during the constructor's own resize, because the constructor draws the faces itself afterwards.
 */
#include "monitors/ui/Dash.h"

#include "common/drawing/ui/PictureBox.h"
#include "core/ui/ScreenTwips.h"

#include <QVBoxLayout>

namespace monitors {

namespace {

constexpr double kWidthTwips = 7000;
constexpr double kHeightTwips = 3000;

} // namespace

Dash::Dash(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("Dash"));
    setWindowTitle(QStringLiteral("Virtual Dashboard"));
    setAttribute(Qt::WA_DeleteOnClose);
    Picture = new PictureBox(this);
    Picture->setObjectName(QStringLiteral("Picture"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Picture);
    connect(Picture, &PictureBox::resized, this, &Dash::Form_Resize);

    // Without the flag, the resize below would draw the faces once through Form_Resize and then
    // once more in ReDrawDash.
    m_sizingWindow = true;
    resize(twipsToPixelsX(this, kWidthTwips), twipsToPixelsY(this, kHeightTwips));
    m_sizingWindow = false;
    ReDrawDash();
}

void Dash::ReDrawDash()
{
    Picture->setAutoRedraw(true);
    // autoRedraw is on, so the faces go into the persistent image that survives repaints.
    dials.ReDrawDash(Picture->surface());
    Picture->update();
}

void Dash::UpdateDash(float engineRpm, float wheelKph)
{
    // The needles stay off the persistent image, which keeps the faces.
    Picture->setAutoRedraw(false);
    dials.UpdateDash(Picture->surface(), engineRpm, wheelKph);
    Picture->setAutoRedraw(true);
    Picture->update();
}

void Dash::Form_Resize()
{
    if (m_sizingWindow)
        return;
    ReDrawDash();
    // A new face has no needles on it, so they are drawn again at zero.
    UpdateDash(0, 0);
}

} // namespace monitors
