/*
 * Shows and removes the please-wait window and the progress window. Each is made on its first
 * show, placed over the main window and deleted on hide. The main window is the top-level widget
 * with objectName "frmMain", and the please-wait calls also set and clear its busy cursor. Each
 * change repaints at once, because callers may be busy and not return to the event loop.
 */
#include "core/ui/QtProgress.h"

#include "core/ui/TopMost.h"
#include "core/ui/frmPleaseWait.h"
#include "core/ui/frmProcess.h"

#include <QApplication>
#include <QGroupBox>
#include <QScreen>

namespace {

QWidget *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain"))
            return w;
    return nullptr;
}

// Centres a window over the main window, or the screen before it exists.
void centre(QWidget *w)
{
    // The window is sized first so the offset uses its final size: an area centred on (500,400)
    // puts a 200x100 window's corner at (400,350). With neither a main window nor a screen, the
    // window stays where it is.
    w->adjustSize();
    QRect over;
    if (QWidget *main = mainWindow(); main && main->isVisible())
        over = main->frameGeometry();
    else if (QScreen *s = QGuiApplication::primaryScreen())
        over = s->availableGeometry();
    if (over.isValid())
        w->move(over.center() - QPoint(w->width() / 2, w->height() / 2));
}

} // namespace

QtProgressDisplay::~QtProgressDisplay()
{
    delete m_wait;
    delete m_process;
}

void QtProgressDisplay::showPleaseWait(const QString &reason)
{
    if (QWidget *main = mainWindow())
        main->setCursor(Qt::WaitCursor);
    if (!m_wait) {
        m_wait = new frmPleaseWait;
        m_wait->setReason(reason);
        centre(m_wait);
        SetTopMostWindow(m_wait, true);
        m_wait->show();
    } else {
        m_wait->setReason(reason);
    }
    m_wait->repaint();
}

void QtProgressDisplay::hidePleaseWait()
{
    if (QWidget *main = mainWindow())
        main->unsetCursor();
    delete m_wait;
}

void QtProgressDisplay::setProgressStyle(bool animated, bool topMost)
{
    m_animated = animated;
    m_topMost = topMost;
}

void QtProgressDisplay::showProgress()
{
    if (!m_process) {
        m_process = new frmProcess(m_animated);
        centre(m_process);
        if (m_topMost)
            SetTopMostWindow(m_process, true);
    }
    m_process->show();
    m_process->repaint();
}

void QtProgressDisplay::setProgressText(const QString &wholeText)
{
    if (!m_process)
        return;
    m_process->setProgressText(wholeText);
    m_process->repaint();
}

void QtProgressDisplay::setProgressCaption(const QString &caption)
{
    if (m_process)
        m_process->Frame1->setTitle(caption);
}

void QtProgressDisplay::hideProgress() { delete m_process; }
