/*
 * Builds the Add Measurement dialog at fixed positions given in twips and converted to pixels,
 * with its lists filled from AddMeasurementForm. The end marker and its label are shown only for
 * kinds the logic says need one. OK hands the four current texts to the logic and then accepts;
 * Cancel rejects without calling the logic.
 */
#include "track/ui/frmAddMeasurement.h"

#include "core/ui/ScreenTwips.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

frmAddMeasurement::frmAddMeasurement(AppContext &ctx, int32_t column, QWidget *owner)
    : QDialog(owner), m_logic(ctx, column)
{
    setObjectName(QStringLiteral("frmAddMeasurement"));
    setWindowTitle(QStringLiteral("Add Measurement"));

    // Places in twips: left, top, width (and height of the buttons).
    auto place = [this](QWidget *w, double left, double top, double width, double height) {
        // Horizontal values are converted with the X factor and vertical values with the Y factor,
        // so the layout keeps its shape on screens with different scaling on each axis.
        w->setGeometry(twipsToPixelsX(this, left), twipsToPixelsY(this, top), twipsToPixelsX(this, width),
                       twipsToPixelsY(this, height));
    };
    auto list = [&](QComboBox *&box, const char *name, const char *tip, const QStringList &items, double left,
                    double top, double width) {
        box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setToolTip(QString::fromLatin1(tip));
        box->addItems(items);
        // An empty list gets index -1, so the box starts with no current item.
        box->setCurrentIndex(items.isEmpty() ? -1 : 0);
        place(box, left, top, width, 315);
        // The height is 315 twips, raised to the box's size hint if the font needs more room.
        box->setFixedHeight(std::max(box->sizeHint().height(), twipsToPixelsY(this, 315)));
    };
    auto label = [&](QLabel *&l, const char *name, const char *caption, double left, double top, double width) {
        l = new QLabel(QString::fromLatin1(caption), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(l, left, top, width, 255);
        // Wide enough for the caption in the screen's font, right edge kept.
        const int grow = std::max(l->sizeHint().width() - l->width(), 0);
        l->setGeometry(l->x() - grow, l->y(), l->width() + grow, l->height());
    };
    // The markers are fetched once, and the start and end lists share the same copy.
    const QStringList markers = m_logic.markers();
    list(MeasMode, "MeasMode", "Select The Measurent Type", m_logic.kinds(), 120, 120, 1575);
    list(MeasVar, "MeasVar", "Select The Variable To Measure", m_logic.channels(), 1920, 120, 1935);
    label(Label1, "Label1", "From", 720, 630, 495);
    list(StartNode, "StartNode", "Enter The Track Marker To Start The Measurement From", markers, 1320, 600, 2535);
    label(Label2, "Label2", "Until", 840, 990, 375);
    list(EndNode, "EndNode", "Enter The Track Marker To End The Measurement", markers, 1320, 960, 2535);
    OkayButton = new QPushButton(QStringLiteral("OK"), this);
    OkayButton->setObjectName(QStringLiteral("OkayButton"));
    OkayButton->setDefault(true);
    place(OkayButton, 2040, 1440, 855, 375);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    place(CancelButton, 3000, 1440, 855, 375);
    setTabOrder(MeasMode, MeasVar);
    setTabOrder(MeasVar, StartNode);
    setTabOrder(StartNode, EndNode);
    setTabOrder(EndNode, OkayButton);
    setTabOrder(OkayButton, CancelButton);
    setFixedSize(twipsToPixelsX(this, 3945), twipsToPixelsY(this, 1905));

    // Runs once before the connection is made, so the end marker's visibility matches the first
    // kind; the connection then follows later changes.
    MeasMode_Click();
    connect(MeasMode, &QComboBox::currentIndexChanged, this, [this] { MeasMode_Click(); });
    connect(OkayButton, &QPushButton::clicked, this, [this] { OkayButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void frmAddMeasurement::MeasMode_Click()
{
    const bool shown = track::AddMeasurementForm::endMarkerShown(MeasMode->currentText());
    EndNode->setVisible(shown);
    Label2->setVisible(shown);
}

void frmAddMeasurement::OkayButton_Click()
{
    // EndNode's text is passed even while it is hidden; the logic receives all four texts
    // together.
    m_logic.OkayButton_Click(MeasMode->currentText(), MeasVar->currentText(), StartNode->currentText(),
                             EndNode->currentText());
    accept();
}
