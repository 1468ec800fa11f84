#pragma once

#include "core/WindowRegistry.h"
#include "trackview/TrackMap.h"
#include "trackview/VirtualDash.h"

#include <QWidget>

class AppContext;
class PictureBox;

// The virtual dashboard of one display slot ("Virtual Dashboard"): a
// sizable tool window in the main window's area whose picture box holds the
// four dial faces in its persistent image, the needles going over them on
// the screen only. The track map makes one per slot and feeds it every
// frame; an analysis file reopens it in its slot.
class frmVirtualDash : public QWidget,
                       public ManagedWindow,
                       public trackview::DashboardWindow,
                       public trackview::VirtualDashView {
    Q_OBJECT
public:
    explicit frmVirtualDash(AppContext &ctx, QWidget *parent = nullptr);
    ~frmVirtualDash() override;

    trackview::VirtualDash &dash() { return m_dash; }
    PictureBox *Picture = nullptr;
    uint32_t backColour() const;

    // ManagedWindow: after the data changed, the dials found again by
    // their channels' names and the caption by the slot's run.
    void refresh() override;
    void closeWindow() override;
    std::any viewState() const override;
    void applyViewState(const std::any &state) override;

    // DashboardWindow
    void setDashCaption(const QString &caption) override;
    void setDashColour(uint32_t colour) override;
    void setSlotIndex(int32_t slot) override;
    void FindDialLimits() override { m_dash.FindDialLimits(); }
    void ReDrawDash() override { m_dash.ReDrawDash(); }
    void UpdateDash(int32_t row) override { m_dash.UpdateDash(row); }

    // VirtualDashView
    draw::DrawSurface &picture() override;
    void setNeedlesOnly(bool on) override;
    void setOuterSize(float width, float height) override;

    // The picture at the window's first size, which Window > Cascade gives
    // it, and the least one, at which its dials show whole and apart; the
    // frame in the main window's area never gets smaller than that, tiled
    // or dragged.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Unload();
    // The slot's entry while it holds this window.
    DashSlot *ownSlot();

    AppContext &m_ctx;
    trackview::VirtualDash m_dash;
    QSize m_outerSize;      // the frame's size asked for at the load, pixels
    QSize m_chrome;         // the frame's title bar and borders, pixels
    bool m_sized = false;   // the frame has taken it
    bool m_unloaded = false;
};
