#pragma once

#include "common/drawing/RecordingSurface.h"
#include "graphs/GraphXY.h"

// The window's side for tests: a recorder as the plot surface.
class FakeGraphView : public graphs::GraphXYView {
public:
    draw::RecordingSurface box{15000, 9000};
    int shown = 0; // how often the state was shown

    draw::DrawSurface &graphBox() override { return box; }
    void placeGraphBox(const graphs::GraphBoxPlace &place, float) override
    {
        box = draw::RecordingSurface(place.Width, place.Height);
    }
    void showState() override { ++shown; }
};
