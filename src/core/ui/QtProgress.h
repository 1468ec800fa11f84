/*
 * Keeps the two progress windows as guarded pointers, so a window deleted on hide, or anywhere
 * else, reads as absent and is made afresh.
 */
#pragma once

#include "core/Services.h"

#include <QPointer>

class frmPleaseWait;
class frmProcess;

// The please-wait window and the progress window on the screen.
class QtProgressDisplay : public ProgressDisplay {
public:
    ~QtProgressDisplay() override;
    void showPleaseWait(const QString &reason) override;
    void hidePleaseWait() override;
    void showProgress() override;
    void setProgressText(const QString &wholeText) override;
    void hideProgress() override;
    void setProgressStyle(bool animated, bool topMost) override;
    void setProgressCaption(const QString &caption) override;

private:
    QPointer<frmPleaseWait> m_wait;
    QPointer<frmProcess> m_process;
    // Read only when the progress window is made; a window that already exists keeps the style it
    // was made with.
    bool m_animated = false;
    bool m_topMost = false;
};
