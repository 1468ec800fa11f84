#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class AppContext;

// The three small dialogs the run manager opens for one run, each working
// straight on the run's record in the run store. Their windows (runfiles/ui)
// copy the boxes into the members before a handler and show them after.

// frmRunDetails: the notes processing wrote, and the user's own comments,
// which only OK keeps.
class RunDetails {
public:
    RunDetails(AppContext &ctx, int32_t runNumber) : RunNumber(runNumber), m_ctx(ctx) {}
    void Form_Activate();
    void Okay_Click();

    const int32_t RunNumber;
    QString RunDetailsBox = QStringLiteral("Details of the run");
    QString UserRunDetailsBox = QStringLiteral("Enter Text Here.");

private:
    AppContext &m_ctx;
};

// frmSetAmbientConditions: the run's air temperature, relative humidity and
// pressure. Opening it stores 30 degC and 101 kPa in place of unset (0)
// values, kept even when it is cancelled.
class SetAmbientConditions {
public:
    SetAmbientConditions(AppContext &ctx, int32_t runNumber) : RunNumber(runNumber), m_ctx(ctx) {}
    void Form_Activate();
    // Checks temperature (-30 to 50), pressure (80 to 120) and humidity (0 to
    // 150) in that order and tells the first out of range; stores all three
    // when none is. True when the dialog is to close.
    bool OkBtn_Click();

    const int32_t RunNumber;
    QString AmbientTempTxt;
    QString AmbientRhTxt;
    QString AmbientPressTxt;

private:
    AppContext &m_ctx;
};

// frmSelectKm60Car (KM60 build): which of the meter's four vehicles a run
// belongs to. The answer goes to the run manager's SelectedVehicle: -1 from
// the moment the dialog loads until "Ok" picks an entry.
class SelectKm60Car {
public:
    SelectKm60Car(AppContext &ctx, int32_t &selectedVehicle) : m_ctx(ctx), m_selected(selectedVehicle) {}
    // "Vehicle 1 : " + the name of meter vehicle 0, ... "Vehicle 4 : " + that
    // of vehicle 3 (Car0Name..Car3Name of the vehicle options file), the
    // first selected.
    void Form_Load();
    // The selected entry's position, or -1 when none is selected.
    void Okaybtn_Click();

    QStringList CarNumberCmbo;
    int32_t ListIndex = -1;

private:
    AppContext &m_ctx;
    int32_t &m_selected;
};
