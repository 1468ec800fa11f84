/*
 * Holds the user channel editor's state for the dialog. Form_Activate fills the constants grid and
 * reads the definitions file into rows, adding a trailing empty row that becomes the current one,
 * then rebuilds the existing-variables list. The menu commands and the formula editor change rows
 * and Row in memory, and each name change calls RegenVariablesAvailable again. OkayBtn_Click
 * checks the lengths, asks before reprocessing and replaces the file. It then rewrites the
 * activation keys, closes the dialog before SetAvailableVars rebuilds the channel table, and
 * starts reprocessing.
 */
#include "processing/UserChannelsModel.h"

#include "common/Cp1252.h"
#include "common/SafeFile.h"
#include "core/AppContext.h"
#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "core/FileChecks.h"
#include "core/Notices.h"
#include "core/OptionWrites.h"
#include "core/UserVarsFile.h"
#include "processing/VehicleOptions.h"

#include <algorithm>
#include <optional>

namespace {

// Pads to at least two digits: channel 5 gives "VAR_05", channel 150 gives "VAR_150".
QString formulaName(int channel) { return QStringLiteral("VAR_%1").arg(channel, 2, 10, QLatin1Char('0')); }

// The bytes a text takes in its definition record.
qsizetype recordBytes(const QString &text) { return cp1252::encode(text).size(); }

} // namespace

void UserChannelsModel::Form_Activate()
{
    // The six named constants come first, then ten CAR rows.
    constants = {{QStringLiteral("CdA"), QStringLiteral("Aerodynamic Resistance [m2]")},
                 {QStringLiteral("Roll"), QStringLiteral("Rolling Resistance [N/m2]")},
                 {QStringLiteral("Mass"), QStringLiteral("Vehicle Mass [kg]")},
                 {QStringLiteral("Temp"), QStringLiteral("Ambient Temperature [C]")},
                 {QStringLiteral("Press"), QStringLiteral("Ambient Pressure [kPa]")},
                 {QStringLiteral("Humid"), QStringLiteral("Ambient Humidity [%]")}};
    // The meter keeps no car constants, though formulas may still name them.
    for (int i = 1; i <= 10; ++i)
        constants.push_back(m_ctx.flags.HardwareKM60
                                ? TextRow{}
                                : TextRow{QStringLiteral("CAR_%1").arg(i), VehicleOptionsModel::constantLabel(i)});

    // Any unsaved edits are discarded here.
    rows.clear();
    const QString &file = m_ctx.paths.UserVarsCfgPath;
    QByteArray bytes;
    if (FileReadable(m_ctx, file) && kv::readFileWhole(file, bytes).ok)
        for (const UserVarDefinition &d : parseUserVars(bytes))
            if (!d.Name.isEmpty())
                rows.push_back({d.Name, d.Formula});
    // The empty row gives the user a place to start a new definition. With no readable file it is
    // the only row, and Row is 0.
    rows.push_back({});
    Row = int32_t(rows.size()) - 1;
    RegenVariablesAvailable();
}

void UserChannelsModel::RegenVariablesAvailable()
{
    existing.clear();
    const ChannelTable &vars = m_ctx.vars;
    for (int c = 1; c < ch::FirstUser; ++c)
        if (vars.entry(c).Available)
            existing.push_back({formulaName(c), vars.entry(c).Name});
    // The index r counts every row, so the first row maps to FirstUser. Unnamed rows, normally
    // only the trailing one, get no entry.
    for (size_t r = 0; r < rows.size(); ++r)
        if (!rows[r].name.isEmpty())
            existing.push_back({formulaName(ch::FirstUser + int(r)), QStringLiteral("U:") + rows[r].name});
}

bool UserChannelsModel::currentRowNamed() const
{
    return Row >= 0 && Row < int32_t(rows.size()) && !rows[size_t(Row)].name.isEmpty();
}

UserChannelsModel::MouseUp UserChannelsModel::MsGridUserChannels_MouseUp(double x) const
{
    // The boundary counts as the name column, so x equal to 2500 opens the menu.
    if (x <= kNameColumn)
        return MouseUp::UserMenu;
    // A row must be named before it can have a formula.
    return currentRowNamed() ? MouseUp::EditFormula : MouseUp::Nothing;
}

QStringList UserChannelsModel::userMenuItems() const
{
    QStringList items;
    if (currentRowNamed())
        items << editItem();
    items << insertItem();
    // Matches DeleteChannel's guard, so the grid never loses its last row.
    if (rows.size() != 1)
        items << deleteItem();
    return items;
}

void UserChannelsModel::NumberEditTxtBox_Change(const QString &text)
{
    if (Row >= 0 && Row < int32_t(rows.size()))
        rows[size_t(Row)].formula = text;
}

bool UserChannelsModel::nameFits(const QString &name) const
{
    if (recordBytes(name) <= kLongestText)
        return true;
    m_ctx.prompts().message(tooLongText());
    return false;
}

void UserChannelsModel::InsertChannel()
{
    const std::optional<QString> name = m_ctx.prompts().input(
        QStringLiteral("Please input a name for the new user variable"), QStringLiteral("New Variable"), QString());
    if (!name || name->isEmpty() || !nameFits(*name))
        return;
    // An out-of-range Row puts the new row at the end. Otherwise it goes above the current row:
    // with Row 2, the new row takes index 2 and the old row moves to 3.
    const int32_t r = std::clamp(Row, 0, int32_t(rows.size()));
    rows.insert(rows.begin() + r, Definition{*name, QString()});
    // The row added at the end stays the current one.
    Row = int32_t(rows.size()) - 1;
    RegenVariablesAvailable();
}

void UserChannelsModel::EditChannel()
{
    if (Row < 0 || Row >= int32_t(rows.size()))
        return;
    const std::optional<QString> name =
        m_ctx.prompts().input(QStringLiteral("Please input a new name for the new user variable"),
                              QStringLiteral("Edit Variable"), rows[size_t(Row)].name);
    if (!name || name->isEmpty() || !nameFits(*name))
        return;
    rows[size_t(Row)].name = *name;
    RegenVariablesAvailable();
}

void UserChannelsModel::DeleteChannel()
{
    // The grid keeps at least one row.
    if (rows.size() <= 1 || Row < 0 || Row >= int32_t(rows.size()))
        return;
    rows.erase(rows.begin() + Row);
    // The same index now points at the next row. When the last row was removed, Row moves back
    // one: deleting index 3 of 4 rows leaves Row 2.
    Row = std::min(Row, int32_t(rows.size()) - 1);
    RegenVariablesAvailable();
}

void UserChannelsModel::noticeThenRefill(const QString &text)
{
    NormOkOnly(m_ctx, text);
    Form_Activate();
}

bool UserChannelsModel::OkayBtn_Click()
{
    AppContext &ctx = m_ctx;
    std::vector<UserVarDefinition> defs;
    std::vector<ConfigSetting> keys;
    for (const Definition &d : rows) {
        // The empty trailing row, and any other unnamed row, is neither written nor activated.
        if (d.name.isEmpty())
            continue;
        // A longer text would not fit its record: nothing is written.
        if (recordBytes(d.name) > kLongestText || recordBytes(d.formula) > kLongestText) {
            ctx.prompts().message(tooLongText());
            return false;
        }
        defs.push_back({d.name, d.formula, false});
        // A "U:" key with -1 is sent for each named row to RemoveUserVarsFromConfig.
        keys.push_back({QStringLiteral("U:") + d.name, -1.0f});
    }

    if (ctx.prompts().ask(QStringLiteral("To change the variables available, all the runs will need reprocessing, do "
                                         "you wish to continue?"),
                          QStringLiteral("Reprocess"), Buttons::OkCancel, Icon::Question) != Answer::Ok)
        return false;

    // The file is replaced whole, never deleted first; one that cannot be
    // read or is read-only is left as it is.
    const QString &file = ctx.paths.UserVarsCfgPath;
    const QString inaccessible = QStringLiteral("system file ") + file +
                                 QStringLiteral(" is inaccessible, the user variable data connot be saved");
    // A missing file passes this check and is created by the write below. Only an existing file
    // that cannot be read or written stops the save.
    if (FileExists(ctx, file) && (!FileReadable(ctx, file) || !FileWriteable(ctx, file))) {
        noticeThenRefill(inaccessible);
        return false;
    }
    if (!ConfigWritesAllowed(ctx)) {
        TellConfigNotWritten(ctx);
        Form_Activate();
        return false;
    }
    const kv::FileResult written = kv::writeFileWhole(file, userVarsBytes(defs));
    if (!written.ok) {
        ctx.DebugLog(QStringLiteral("Could not write ") + file + QStringLiteral(": ") + written.error);
        noticeThenRefill(inaccessible);
        return false;
    }
    // A failure here is only logged: the definitions are already written, and OK still finishes.
    if (!RemoveUserVarsFromConfig(ctx, keys))
        ctx.DebugLog(QStringLiteral("The user variables could not be activated in ") + ctx.paths.AnalysisCfgPath);

    // Closing comes first, before SetAvailableVars rebuilds the channel table.
    if (closeDialog)
        closeDialog();
    SetAvailableVars(ctx);
    // Reprocessing happens only when runs are loaded and the hook is set.
    if (ctx.store.NumRuns > 0 && ctx.hooks.ReprocessAllRuns)
        ctx.hooks.ReprocessAllRuns(ctx);
    ctx.events().yield();
    return true;
}
