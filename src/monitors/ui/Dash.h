#pragma once

#include "monitors/DashDials.h"

#include <QWidget>

class PictureBox;

namespace monitors {

// Dash, the "Virtual Dashboard" window: the two dials on a picture box. The
// faces are drawn into the picture box's persistent image; the needles go
// over it on the screen only, in exclusive-or mode, so an old needle is
// erased by drawing it again and a new face (a resize) leaves none.
class Dash : public QWidget {
    Q_OBJECT
public:
    explicit Dash(QWidget *owner = nullptr);

    PictureBox *Picture = nullptr;
    DashDials dials;

    // Lays the dials out over the window and draws both faces.
    void ReDrawDash();
    // Moves both needles.
    void UpdateDash(float engineRpm, float wheelKph);

private:
    void Form_Resize();

    bool m_sizingWindow = false;
};

} // namespace monitors
