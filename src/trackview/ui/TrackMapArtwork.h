#pragma once

#include "core/ui/ReadoutFont.h"

#include <QFont>
#include <QIcon>
#include <QString>

// The pictures of the track map's view buttons and playback buttons, drawn
// rather than loaded, by the button's name ("ShowWholeTrack", "PlayButton").
QIcon trackMapButtonIcon(const QString &button);

