/*
 * Two dialogs over their models. frmSetDefaultDirectories edits the run, export and car folders
 * held by SetDefaultDirectoriesModel. frmSelectDirectory is the folder chooser that it opens
 * through the model's selectDirectory hook. Each dialog keeps its widgets and its model in step by
 * hand: takeTexts or model calls copy one way and showModel the other, around each model handler,
 * which runs inside trapErrors under the handler name it reports. The chooser lays a blanking
 * label over its folder list and keeps it there on every refresh and resize.
 */
#include "core/ui/frmSetDefaultDirectories.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/ui/ScreenTwips.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Shared by both dialogs; autoDefault is off, so only a button explicitly made default answers
// Enter.
QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmSetDefaultDirectories::frmSetDefaultDirectories(AppContext &ctx, QWidget *owner) : QDialog(owner), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmSetDefaultDirectories"));
    setWindowTitle(QStringLiteral("Set Default Directories"));

    auto box = [this](const char *name) {
        auto *b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        // The least width is given in twips and turned into pixels for this widget's screen.
        b->setMinimumWidth(twipsToPixelsX(this, 5000));
        return b;
    };
    RunPath = box("RunPath");
    ExportPath = box("ExportPath");
    CarPath = box("CarPath");
    ChangeRunPath = button("ChangeRunPath", QStringLiteral("Change.."), this);
    ChangeExportPath = button("ChangeExportPath", QStringLiteral("Change.."), this);
    ChangeCarPath = button("ChangeCarPath", QStringLiteral("Change.."), this);
    OK = button("OK", QStringLiteral("OK"), this);
    Cancel = button("Cancel", QStringLiteral("Cancel"), this);
    // Enter in a path box stores the boxes, as in the other option dialogs.
    OK->setDefault(true);

    m_model.closeDialog = [this] { accept(); };
    // The model asks for a folder through this hook: the chooser runs modally from start, and its
    // selectedDirectory is returned however the chooser ended.
    m_model.selectDirectory = [this](const QString &start) {
        frmSelectDirectory chooser(m_ctx, start, this);
        chooser.exec();
        return chooser.selectedDirectory();
    };
    // Each Change button first copies the boxes into the model so that typed edits survive, then
    // runs its model handler, which may call selectDirectory, and then shows the model's paths
    // again.
    const auto change = [this](QPushButton *b, const char *handler, void (SetDefaultDirectoriesModel::*click)()) {
        connect(b, &QPushButton::clicked, this, [this, handler, click] {
            trapErrors(m_ctx, handler, [&] {
                takeTexts();
                (m_model.*click)();
                showModel();
            });
        });
    };
    change(ChangeRunPath, "ChangeRunPath_Click", &SetDefaultDirectoriesModel::ChangeRunPath_Click);
    change(ChangeExportPath, "ChangeExportPath_Click", &SetDefaultDirectoriesModel::ChangeExportPath_Click);
    change(ChangeCarPath, "ChangeCarPath_Click", &SetDefaultDirectoriesModel::ChangeCarPath_Click);
    connect(OK, &QPushButton::clicked, this, [this] {
        trapErrors(m_ctx, "OK_Click", [this] {
            takeTexts();
            m_model.OK_Click(m_ctx);
        });
    });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    const std::tuple<const char *, QLineEdit *, QPushButton *> rows[] = {
        {"Run Files:", RunPath, ChangeRunPath}, {"Export To:", ExportPath, ChangeExportPath},
        {"Car Files:", CarPath, ChangeCarPath}};
    int r = 0;
    // Inside this loop, change is the row's button; it shadows the lambda of that name.
    for (const auto &[text, edit, change] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(text), this), r, 0);
        grid->addWidget(edit, r, 1);
        grid->addWidget(change, r++, 2);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Loading runs last, once every box exists, because showModel writes into all three.
    trapErrors(m_ctx, "form_load", [this] {
        m_model.Form_Load(m_ctx);
        showModel();
    });
}

void frmSetDefaultDirectories::showModel()
{
    RunPath->setText(m_model.RunPath);
    ExportPath->setText(m_model.ExportPath);
    CarPath->setText(m_model.CarPath);
}

void frmSetDefaultDirectories::takeTexts()
{
    m_model.RunPath = RunPath->text();
    m_model.ExportPath = ExportPath->text();
    m_model.CarPath = CarPath->text();
}

frmSelectDirectory::frmSelectDirectory(AppContext &ctx, const QString &startFolder, QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSelectDirectory"));
    setWindowTitle(QStringLiteral("Select Directory"));

    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Dir1 = new QListWidget(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setMinimumSize(twipsToPixelsX(this, 5000), twipsToPixelsY(this, 3000));
    BlankingText = new QLabel(SelectDirectoryModel::blankingText(), this);
    BlankingText->setObjectName(QStringLiteral("BlankingText"));
    BlankingText->setAlignment(Qt::AlignCenter);
    BlankingText->setWordWrap(true);
    BlankingText->setAutoFillBackground(true);
    BlankingText->setFrameShape(QFrame::Box);
    OK = button("OK", QStringLiteral("OK"), this);
    Cancel = button("Cancel", QStringLiteral("Cancel"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Drive1);
    layout->addWidget(Dir1, 1);
    layout->addLayout(buttons);

    connect(Drive1, &QComboBox::currentIndexChanged, this, [this, &ctx](int index) {
        trapErrors(ctx, "Drive1_Change", [&] {
            m_model.Drive1_Change(index);
            showModel();
        });
    });
    connect(Dir1, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        // Each row carries its full path in UserRole, so the indented caption is never parsed
        // back.
        m_model.Dir1_Change(item->data(Qt::UserRole).toString());
        showModel();
    });
    connect(OK, &QPushButton::clicked, this, [this] {
        // Both buttons store the model's answer before closing, so m_selected is set on either
        // button; closing from the title bar leaves m_selected as it was.
        m_selected = m_model.OK_Click();
        accept();
    });
    connect(Cancel, &QPushButton::clicked, this, [this] {
        m_selected = m_model.Cancel_Click();
        reject();
    });

    trapErrors(ctx, "form_load", [&] {
        m_model.Form_Load(ctx, startFolder);
        // The signals are blocked so that filling the drive box and choosing the model's drive do
        // not fire Drive1_Change; showModel draws the folders instead.
        const QSignalBlocker block(Drive1);
        for (const VolumeInfo &v : m_model.volumes)
            Drive1->addItem(SelectDirectoryModel::driveText(v));
        Drive1->setCurrentIndex(m_model.drive);
        showModel();
    });
}

void frmSelectDirectory::showModel()
{
    Dir1->setEnabled(m_model.folderListEnabled);
    // The list is rebuilt from folderEntries on each call; the last open entry becomes current and
    // is scrolled into view.
    Dir1->clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QListWidgetItem *current = nullptr;
    for (const SelectDirectoryModel::FolderEntry &e : m_model.folderEntries()) {
        // Two spaces per depth level indent the name: for example, depth 3 gives six leading
        // spaces.
        auto *item = new QListWidgetItem(e.open ? open : closed, QString(2 * e.depth, QLatin1Char(' ')) + e.name, Dir1);
        item->setData(Qt::UserRole, e.path);
        if (e.open)
            current = item;
    }
    if (current) {
        Dir1->setCurrentItem(current);
        Dir1->scrollToItem(current);
    }
    BlankingText->setVisible(m_model.blankingShown);
    coverFolderList();
}

// The text lies exactly over the folder list.
void frmSelectDirectory::coverFolderList()
{
    // The label is a sibling placed on top of the list, not a layout item, so it must follow every
    // change of the list's geometry; resizeEvent calls this for that reason.
    BlankingText->setGeometry(Dir1->geometry());
    BlankingText->raise();
}

void frmSelectDirectory::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    coverFolderList();
}
