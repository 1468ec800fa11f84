#pragma once

#include <QFont>
#include <QIcon>
#include <QString>

// The pictures of the track map's view buttons and playback buttons, drawn
// rather than loaded, by the button's name ("ShowWholeTrack", "PlayButton").
QIcon trackMapButtonIcon(const QString &button);

// The font of the playback read-outs: "Digital Readout" where it is
// installed, otherwise the system's fixed-pitch font.
QFont readoutFont(int pointSize);
