#pragma once

#include "core/WindowRegistry.h"
#include "graphs/CursorWindows.h"
#include "trackview/MiniMap.h"

#include <QWidget>

class AppContext;
class PictureBox;

// The mini map ("Mini Track Map"): a sizable tool window in the main
// window's area whose picture box Map fills it, over trackview::MiniMap. It
// registers as "frmMiniMap" while loaded, so the picks of the graphs and of
// the track map reach it and the refresh hook redraws it; it takes the
// place kept in the analysis configuration file and keeps it there again
// when it closes.
class frmMiniMap : public QWidget, public ManagedWindow, public graphs::MiniMapWindow, public trackview::MiniMapView {
    Q_OBJECT
public:
    explicit frmMiniMap(AppContext &ctx, QWidget *parent = nullptr);
    ~frmMiniMap() override;

    trackview::MiniMap &miniMap() { return m_map; }
    PictureBox *Map = nullptr;

    QSize sizeHint() const override;

    // ManagedWindow: the refresh is Map_Paint.
    void refresh() override { m_map.Map_Paint(); }
    void closeWindow() override;

    // MiniMapWindow
    void UpDateGraphAni(int32_t sample, int32_t run, int32_t slot) override;
    void showPick(int32_t sample, int32_t run, int32_t slot) override;

    // MiniMapView
    draw::DrawSurface &map() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Form_Unload();
    void activated();

    AppContext &m_ctx;
    trackview::MiniMap m_map;
    bool m_placed = false;
    bool m_unloaded = false;
};
