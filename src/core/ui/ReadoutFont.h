#pragma once

#include <QFont>

// The font of the green-on-black read-outs (track map playback, the live
// monitors): "Digital Readout" where it is installed, otherwise the
// system's fixed-pitch font.
QFont readoutFont(qreal pointSize);
