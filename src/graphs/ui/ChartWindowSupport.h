#pragma once

#include "core/ui/DropDownList.h"
#include "runfiles/ViewBlocks.h"

#include <QComboBox>
#include <any>
#include <functional>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QTabBar;
class QWidget;

namespace graphs {
struct GraphBoxPlace;
struct ListControl;
}

// What the graph and bar chart windows share in binding their settings to
// their controls.

namespace chartui {

// Shows a list control's entries and selection.
void showList(QComboBox *box, const graphs::ListControl &list);
// Sets the text only when it differs, so the cursor stays where the user types.
void showText(QLineEdit *edit, const QString &text);
QCheckBox *checkBox(const QString &caption, const char *name, QWidget *parent);
QLabel *heading(const char *text, QWidget *parent);
// Hidden controls keep their place, as they do under a covering frame.
void keepPlaceWhenHidden(QWidget *w);

// Lays a chart window out: the tab strip across the top (windowWidth in
// twips), the plot at its place but below the strip however tall the style
// draws it; returns the area below the strip, where the set-up frames go.
QRect placeTabsAndPlot(QWidget *window, QTabBar *tabs, QWidget *plot, const graphs::GraphBoxPlace &place,
                       float windowWidth);
// Mouse buttons and keys as the pictures' mouse handlers take them: 1 left,
// 2 right, 4 middle (a mask while moving); 1 Shift, 2 Ctrl, 4 Alt.
int16_t mouseButtonCode(Qt::MouseButtons buttons);
int16_t shiftKeyCode(Qt::KeyboardModifiers modifiers);
// The character code a key press gives a key-press handler: a letter with
// Ctrl its control code (Ctrl+C 3), otherwise the first character typed; 0
// for a key that types nothing (Shift, an arrow).
int16_t keyAsciiCode(const QKeyEvent &event);
// Closes the window, through its MDI child frame when it has one.
void closeChild(QWidget *window);

// The widget whose place and state an analysis file keeps: the MDI child
// frame round the window when it has one.
QWidget *placementTarget(const QWidget *window);
// Its place in twips and its state, and back (a normal window is placed
// first, then minimised or maximised as stored; no size keeps the place,
// and a place is bounded to the screen as restoredPlace bounds it).
runfile::WindowPlacement placementOf(const QWidget *target);
void applyPlacement(QWidget *target, const runfile::WindowPlacement &p);

// What an analysis file keeps of a result window: its model's settings and
// its place.
template <class State, class Model>
std::any viewStateOf(const QWidget *window, const Model &model)
{
    State state;
    model.viewState(state);
    state.Placement = placementOf(placementTarget(window));
    return state;
}

// A kept view back onto a chart window: the settings, then the place.
template <class State, class Model>
void applyChartViewState(QWidget *window, Model &model, const std::any &value)
{
    const auto *state = std::any_cast<State>(&value);
    if (!state)
        return;
    model.applyViewState(*state);
    applyPlacement(placementTarget(window), state->Placement);
}

} // namespace chartui
