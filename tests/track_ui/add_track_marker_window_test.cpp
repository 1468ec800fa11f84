#include "core/ui/frmMain.h"
#include "support/TestApplication.h"
#include "support/TestContext.h"
#include "track/ui/TrackWindows.h"
#include "track/ui/frmAddTrackMarker.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The track map as far as the dialog sees it: its NewMarkerText, "-1"
// before the dialog is shown.
std::unique_ptr<QWidget> trackMapOwner()
{
    auto map = std::make_unique<QWidget>();
    map->setObjectName("frmTrackMap");
    map->setProperty("NewMarkerText", QStringLiteral("-1"));
    return map;
}

// The dialog as the track map opens it: by class name from the main
// window's parts, owned by the track map.
frmAddTrackMarker *open(AppContext &ctx, QWidget *owner)
{
    MainWindowParts parts;
    addTrackWindows(parts);
    QWidget *w = parts.windows.at("frmAddTrackMarker")(ctx, owner);
    auto *dialog = qobject_cast<frmAddTrackMarker *>(w);
    EXPECT_NE(dialog, nullptr);
    return dialog;
}

// Whether the dialog's filter keeps a key press from the name box. The
// press is handed to the filter itself, from a keyboard of the test's own:
// delivering it through the application would create the application's
// keyboard, which outlives the application made on first use and fails at
// exit.
bool keptOut(frmAddTrackMarker *d, QChar c)
{
    const QInputDevice keyboard(QStringLiteral("test keyboard"), 1, QInputDevice::DeviceType::Keyboard);
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, 0, 0, 0, QString(c), false, 1, &keyboard);
    return static_cast<QObject *>(d)->eventFilter(d->MarkerNameText, &press);
}

} // namespace

TEST(frmAddTrackMarkerWindow, ShowsItsControlsWithTheProposedName)
{
    ensureApplication();
    TestContext t;
    t.ctx().store.TrackMarkers[1].Name = "#Start";
    auto map = trackMapOwner();
    frmAddTrackMarker *d = open(t.ctx(), map.get());
    EXPECT_EQ(d->objectName(), "frmAddTrackMarker");
    EXPECT_EQ(d->windowTitle(), "Enter details forthe new marker");
    EXPECT_EQ(d->MarkerNameText->text(), "Marker 2");
    EXPECT_FALSE(d->UseAsLapCheck->isChecked());
    EXPECT_EQ(d->UseAsLapCheck->text(), "Use this marker as the lap marker");
    EXPECT_EQ(d->cmdOK->text(), "OK");
    EXPECT_EQ(d->cmdCancel->text(), "Cancel");
}

// Typed "#" never reaches the name, a pasted one is taken out; OK names the
// slot and answers its number through the track map's NewMarkerText.
TEST(frmAddTrackMarkerWindow, NamesTheMarkerAndAnswersTheTrackMap)
{
    ensureApplication();
    TestContext t;
    auto map = trackMapOwner();
    frmAddTrackMarker *d = open(t.ctx(), map.get());
    EXPECT_TRUE(keptOut(d, '#'));
    EXPECT_FALSE(keptOut(d, 'a'));
    d->MarkerNameText->setText("Pit #Out"); // as a paste does
    EXPECT_EQ(d->MarkerNameText->text(), "Pit Out");
    d->cmdOK->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->NewMarkerText(), "1");
    EXPECT_EQ(map->property("NewMarkerText").toString(), "1");
    EXPECT_EQ(t.ctx().store.TrackMarkers[1].Name, "#Pit Out");
}

TEST(frmAddTrackMarkerWindow, TheCloseBoxAnswersAsCancel)
{
    ensureApplication();
    TestContext t;
    auto map = trackMapOwner();
    map->setProperty("NewMarkerText", "7");
    frmAddTrackMarker *d = open(t.ctx(), map.get());
    d->reject();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(map->property("NewMarkerText").toString(), "-1");
    EXPECT_TRUE(t.ctx().store.TrackMarkers[1].Name.isEmpty());
}

// With every marker slot named the dialog closes as it loads: showing it
// returns at once with no marker.
TEST(frmAddTrackMarkerWindow, WithEveryMarkerUsedShowingItReturnsAtOnce)
{
    ensureApplication();
    TestContext t;
    for (int i = 1; i <= 99; ++i)
        t.ctx().store.TrackMarkers[size_t(i)].Name = QStringLiteral("T%1").arg(i);
    auto map = trackMapOwner();
    frmAddTrackMarker *d = open(t.ctx(), map.get());
    EXPECT_EQ(d->exec(), QDialog::Rejected);
    EXPECT_EQ(map->property("NewMarkerText").toString(), "-1");
    EXPECT_EQ(t.prompts().texts(), QStringList{"The maximum number of track markers has been exceeded"});
}
