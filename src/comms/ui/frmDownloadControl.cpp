/*
 * The run download window. It builds the run list and its buttons, loads the logger's run
 * directory once after the first show, and passes the positions of the selected runs to m_control,
 * which is constructed with this window. setCaption, setProgressText, abortRequested and
 * askDownloadMode expose the window's caption, its progress label, the Abort state and a
 * DownloadOptionFrm choice. While loading and downloading, an AdmittedInput limits pumped input to
 * the Abort button. While m_downloading is true, Cancel, Escape and the close box are ignored.
 */
#include "comms/ui/frmDownloadControl.h"

#include "comms/SerialLink.h"
#include "comms/ui/DownloadOptionFrm.h"
#include "core/AppContext.h"
#include "core/FileChecks.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

frmDownloadControl::frmDownloadControl(SerialLink &link, QWidget *owner)
    : QDialog(owner), m_ctx(link.ctx()), m_control(link, *this)
{
    setObjectName(QStringLiteral("frmDownloadControl"));
    setWindowTitle(QStringLiteral("Download Data"));

    RunListBox = new QListWidget(this);
    RunListBox->setObjectName(QStringLiteral("RunListBox"));
    // Several runs can be picked with Shift or Ctrl, and all of them go to one download.
    RunListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    RunListBox->setMinimumSize(520, 220);
    DownloadingAni = new QProgressBar(this);
    DownloadingAni->setObjectName(QStringLiteral("DownloadingAni"));
    DownloadingAni->setRange(0, 0); // busy for as long as it shows
    DownloadingAni->setTextVisible(false);
    DownloadProgressLbl = new QLabel(this);
    DownloadProgressLbl->setObjectName(QStringLiteral("DownloadProgressLbl"));
    DownloadProgressLbl->setMinimumWidth(520);

    const auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    DownloadBtn = button("DownloadBtn", "Download");
    SelectAllBtn = button("SelectAllBtn", "Select All");
    ClearAllBtn = button("ClearAllBtn", "Clear All");
    CancelBtn = button("CancelBtn", "Cancel");
    AbortBtn = button("AbortBtn", "Abort");
    // Abort stays hidden until showLoading or DisplayDownloadAVI shows it.
    AbortBtn->hide();

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {DownloadBtn, SelectAllBtn, ClearAllBtn, CancelBtn})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(AbortBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RunListBox, 1);
    layout->addWidget(DownloadingAni);
    layout->addWidget(DownloadProgressLbl);
    layout->addLayout(buttons);

    connect(DownloadBtn, &QPushButton::clicked, this, &frmDownloadControl::DownloadBtn_Click);
    connect(SelectAllBtn, &QPushButton::clicked, RunListBox, &QListWidget::selectAll);
    connect(ClearAllBtn, &QPushButton::clicked, RunListBox, &QListWidget::clearSelection);
    connect(CancelBtn, &QPushButton::clicked, this, &frmDownloadControl::reject);
    connect(AbortBtn, &QPushButton::clicked, this, &frmDownloadControl::AbortBtn_Click);

    // The busy bar and the progress text appear only during a download.
    DownloadingAni->hide();
    DownloadProgressLbl->hide();
    m_ctx.windows.registerWindow(QStringLiteral("frmDownloadControl"), this);
}

frmDownloadControl::~frmDownloadControl()
{
    m_ctx.windows.unregisterWindow(QStringLiteral("frmDownloadControl"), this);
}

void frmDownloadControl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The load runs once the window is on the screen, so it shows at once.
    if (!m_loaded) {
        m_loaded = true;
        QTimer::singleShot(0, this, &frmDownloadControl::Form_Load);
    }
}

// Loading: the list and its buttons shown but not usable, and Abort.
void frmDownloadControl::showLoading()
{
    DownloadingAni->hide();
    DownloadProgressLbl->hide();
    for (QWidget *w : {static_cast<QWidget *>(RunListBox), static_cast<QWidget *>(DownloadBtn),
                       static_cast<QWidget *>(CancelBtn), static_cast<QWidget *>(SelectAllBtn),
                       static_cast<QWidget *>(ClearAllBtn)}) {
        w->setEnabled(false);
        w->show();
    }
    // A device that answers slowly or not at all can be left at once.
    AbortBtn->setEnabled(true);
    AbortBtn->show();
}

void frmDownloadControl::showSelecting()
{
    AbortBtn->hide();
    for (QWidget *w : {static_cast<QWidget *>(RunListBox), static_cast<QWidget *>(DownloadBtn),
                       static_cast<QWidget *>(CancelBtn), static_cast<QWidget *>(SelectAllBtn),
                       static_cast<QWidget *>(ClearAllBtn)})
        w->setEnabled(true);
}

void frmDownloadControl::Form_Load()
{
    showLoading();
    // Only Abort's input gets through during the load. The yield lets the window paint before the
    // directory read waits on the device.
    AdmittedInput abort(m_ctx.events(), AbortBtn);
    m_ctx.events().yield();
    // If the load fails, the dialog is rejected and the list is left as it was.
    if (!m_control.loadDirectory()) {
        done(QDialog::Rejected);
        return;
    }
    RunListBox->clear();
    for (const RunListLine &line : m_control.directory().lines) {
        auto *item = new QListWidgetItem(line.text, RunListBox);
        // Each item keeps its run position under Qt::UserRole, and DownloadBtn_Click reads that
        // back rather than using the row.
        item->setData(Qt::UserRole, line.position);
    }
    // The busy bar and label were already hidden by showLoading; only Abort is hidden here.
    showSelecting();
}

void frmDownloadControl::DisplayDownloadAVI()
{
    for (QWidget *w : {static_cast<QWidget *>(RunListBox), static_cast<QWidget *>(DownloadBtn),
                       static_cast<QWidget *>(CancelBtn), static_cast<QWidget *>(SelectAllBtn),
                       static_cast<QWidget *>(ClearAllBtn)})
        w->hide();
    // The busy bar stands for the copying clip, shown where the clip is installed.
    DownloadingAni->setVisible(FileExists(m_ctx, m_ctx.paths.FileCopyAviPath) && !m_ctx.flags.InterpMode);
    DownloadProgressLbl->show();
    AbortBtn->show();
    AbortBtn->setEnabled(true);
    // repaint draws at once instead of waiting for the event loop, which the download does not
    // return to.
    repaint();
}

void frmDownloadControl::DownloadBtn_Click()
{
    std::vector<int32_t> positions;
    // Positions are gathered in list order. An empty selection passes an empty vector.
    for (int i = 0; i < RunListBox->count(); ++i)
        if (RunListBox->item(i)->isSelected())
            positions.push_back(RunListBox->item(i)->data(Qt::UserRole).toInt());
    // Setting the flag around the download is what makes reject and closeEvent ignore Cancel,
    // Escape and the close box.
    m_downloading = true;
    AfterDownload after = AfterDownload::StayOpen;
    {
        AdmittedInput abort(m_ctx.events(), AbortBtn);
        after = m_control.download(positions);
    }
    m_downloading = false;
    // With StayOpen the window stays as the download left it.
    if (after == AfterDownload::Close)
        done(QDialog::Accepted);
}

void frmDownloadControl::setCaption(const QString &caption) { setWindowTitle(caption); }

void frmDownloadControl::setProgressText(const QString &text)
{
    DownloadProgressLbl->setText(text);
    // The label is redrawn now, since the download does not return to the event loop between
    // updates.
    DownloadProgressLbl->repaint();
}

bool frmDownloadControl::abortRequested()
{
    // The pump delivers Abort's input, and no other, while the download runs.
    m_ctx.events().yield();
    // The flag is read after the yield, so an Abort click delivered during that yield is seen in
    // the same poll.
    return m_control.AbortRequested;
}

int32_t frmDownloadControl::askDownloadMode()
{
    // A modal child. exec blocks until it closes, and a cancelled dialog reports mode 0.
    DownloadOptionFrm options(this);
    options.exec();
    return options.mode();
}

void frmDownloadControl::reject()
{
    // A reject during a download is ignored; it is not delayed for later.
    if (m_downloading)
        return;
    QDialog::reject();
}

void frmDownloadControl::closeEvent(QCloseEvent *event)
{
    if (m_downloading) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
