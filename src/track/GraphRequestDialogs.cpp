/*
 * Models the two graph-request dialogs without widgets. The constructor or activation handler
 * presets the fields from the context and the channels active at that moment. The user handlers
 * only move selections within bounds. The OK handler is the one place that writes the choice back
 * into the context. Channel lists are rebuilt from activeChannelNames each time one is opened, and
 * each handler's errors go through trapErrors under the handler's name.
 */
#include "track/GraphRequestDialogs.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"

namespace track {

namespace {

// The placeholder first entry of the other-channel list; OK_Click treats it like no channel
// picked.
const QString kSelectVariable = QStringLiteral("Select Variable");

// The channel of each option of the X-axis dialog (none for "Other:").
constexpr std::array<int, SelectGraphXAxis::OptionCount> kXAxisChannel{ch::Time, ch::DistanceKm, ch::DistanceMiles,
                                                                      ch::DistanceFt, 0};

// A list refilled with the active channels, the entry named keep selected
// (none when that channel is not active).
void fillWithChannels(const AppContext &ctx, DialogList &list, const QString &keep)
{
    list.entries = activeChannelNames(ctx);
    // indexOf gives -1 when keep is absent, which DialogList reads as no selection, so text() then
    // returns an empty string.
    list.selected = static_cast<int32_t>(list.entries.indexOf(keep));
}

} // namespace

QStringList activeChannelNames(const AppContext &ctx)
{
    QStringList names;
    // Channel 0 is skipped, and the names come in channel order, which is the order every list
    // shows.
    for (int c = 1; c < ch::Count; ++c)
        if (ctx.vars.active(c))
            names << ctx.vars.entry(c).Name;
    return names;
}

QString DialogList::text() const { return selected >= 0 && selected < entries.size() ? entries[selected] : QString(); }

void DialogList::setOnly(const QString &text)
{
    entries = QStringList{text};
    selected = 0;
}

// ---------------------------------------------------------------------------
// Select X Axis

QString SelectGraphXAxis::caption(int32_t option)
{
    switch (option) {
    case XAxisTime: return QStringLiteral("Time [s]");
    case XAxisDistKm: return QStringLiteral("Distance [km]");
    case XAxisDistMiles: return QStringLiteral("Distance [miles]");
    case XAxisDistFt: return QStringLiteral("Distance [feet]");
    case XAxisOther: return QStringLiteral("Other:");
    default: return QString();
    }
}

SelectGraphXAxis::SelectGraphXAxis(AppContext &ctx) : m_ctx(ctx)
{
    // Set before the trapped block, so "Other:" stays selectable even when loading fails part way.
    Enabled[XAxisOther] = true;
    trapErrors(ctx, "Form_Load", [&] {
        for (int32_t o : {XAxisTime, XAxisDistFt, XAxisDistMiles, XAxisDistKm})
            Enabled[size_t(o)] = ctx.vars.active(kXAxisChannel[size_t(o)]);
        OtherXVar.setOnly(kSelectVariable);
        // The previous choice when it is a time or distance channel still
        // active; an earlier channel of the list is not shown again.
        Selected = XAxisTime;
        // kXAxisChannel is indexed by the Option value, so its order must follow the enum. Only
        // time and distance channels are matched here: a previous choice made through "Other:"
        // leaves Time selected and the list showing the placeholder.
        for (int32_t o : {XAxisTime, XAxisDistMiles, XAxisDistFt, XAxisDistKm}) {
            const int c = kXAxisChannel[size_t(o)];
            if (ctx.DefaultXAxisVariable == ctx.vars.entry(c).Name && ctx.vars.active(c)) {
                Selected = o;
                break;
            }
        }
    });
}

void SelectGraphXAxis::OtherXVar_DropDown()
{
    OtherXVar.entries = QStringList{kSelectVariable} + activeChannelNames(m_ctx);
    OtherXVar.selected = 0;
    // Opening the list switches the option to "Other:" and resets the pick to the placeholder, so
    // a channel picked earlier has to be picked again.
    Selected = XAxisOther;
}

void SelectGraphXAxis::selectOption(int32_t option)
{
    if (option >= 0 && option < OptionCount && Enabled[size_t(option)])
        Selected = option;
}

void SelectGraphXAxis::selectOtherXVar(int32_t entry)
{
    if (entry >= 0 && entry < OtherXVar.entries.size())
        OtherXVar.selected = entry;
}

void SelectGraphXAxis::OK_Click()
{
    trapErrors(m_ctx, "OK_Click", [&] {
        QString name = m_ctx.vars.entry(ch::Time).Name;
        // Time is the fallback: "Other:" with nothing picked, or with the placeholder still
        // selected, yields the time channel's name. Whether the chosen distance channel is active
        // is not checked here.
        if (Selected == XAxisOther) {
            if (const QString other = OtherXVar.text(); !other.isEmpty() && other != kSelectVariable)
                name = other;
        } else if (Selected > XAxisTime && Selected < XAxisOther) {
            name = m_ctx.vars.entry(kXAxisChannel[size_t(Selected)]).Name;
        }
        m_ctx.DefaultXAxisVariable = name;
    });
}

// ---------------------------------------------------------------------------
// Graph Type

QString SectorGraphSelector::caption(int32_t option)
{
    switch (option) {
    case SpeedVDistance: return QStringLiteral("\"Speed\" v \"Distance\"");
    case LateralVDistance: return QStringLiteral("\"Lateral Acceleration\" v \"Distance\"");
    case TimeSlipVDistance: return QStringLiteral("\"Time Slip Rate\" v \"Distance\"");
    case GCircle: return QStringLiteral("g-Circle");
    case Other: return QStringLiteral("other");
    default: return QString();
    }
}

SectorGraphSelector::SectorGraphSelector(AppContext &ctx) : m_ctx(ctx) {}

std::array<int, 2> SectorGraphSelector::pairOf(int32_t option) const
{
    switch (option) {
    case SpeedVDistance: return {ch::DistanceKm, ch::SpeedKph};
    case LateralVDistance: return {ch::DistanceKm, ch::AccelLat};
    case TimeSlipVDistance: return {ch::DistanceKm, ch::TimeSlipRate};
    case GCircle: return {ch::AccelLat, ch::AccelLong};
    default: return {0, 0};
    }
}

void SectorGraphSelector::Form_Activate()
{
    trapErrors(m_ctx, "Form_Activate", [&] {
        const ChannelTable &vars = m_ctx.vars;
        // A previous channel that is not active now falls back to distance
        // against speed. The context keeps the previous choice until OK.
        QString x = m_ctx.SectorGraphXVariable;
        QString y = m_ctx.SectorGraphYVariable;
        // A name the channel table cannot find is swapped for a ready-made default before it is
        // shown in the lists and matched against the pairs.
        if (vars.FindVarIndex(x) == vars.noDataColumn())
            x = vars.entry(ch::DistanceKm).Name;
        if (vars.FindVarIndex(y) == vars.noDataColumn())
            y = vars.entry(ch::SpeedKph).Name;
        CmboXAxisVar.setOnly(x);
        CmboYAxisVar.setOnly(y);
        int32_t option = Other;
        // Example: x naming the DistanceKm channel and y naming AccelLat stops at
        // LateralVDistance. A pair matching none of the four stays Other, which makes the lists
        // usable.
        for (int32_t o = SpeedVDistance; o < Other; ++o) {
            const auto [px, py] = pairOf(o);
            if (x == vars.entry(px).Name && y == vars.entry(py).Name) {
                option = o;
                break;
            }
        }
        selectOption(option);
    });
}

void SectorGraphSelector::CmboXAxisVar_DropDown() { fillWithChannels(m_ctx, CmboXAxisVar, CmboXAxisVar.text()); }

void SectorGraphSelector::CmboYAxisVar_DropDown() { fillWithChannels(m_ctx, CmboYAxisVar, CmboYAxisVar.text()); }

void SectorGraphSelector::selectOption(int32_t option)
{
    if (option < 0 || option >= OptionCount)
        return;
    OptionGraphType = option;
    OptionGraphType_Click(option);
}

void SectorGraphSelector::OptionGraphType_Click(int32_t index)
{
    // Both must be Other: the clicked index and the stored option. selectOption stores the option
    // first, so the two agree when it calls this.
    ListsEnabled = index == Other && OptionGraphType == Other;
}

void SectorGraphSelector::CmdOkay_Click()
{
    trapErrors(m_ctx, "CmdOkay_Click", [&] {
        QString x = CmboXAxisVar.text(), y = CmboYAxisVar.text();
        // A ready-made option overrides whatever the lists hold. With Other, or with no option yet
        // (-1), the list texts are stored as they are, possibly empty.
        if (OptionGraphType >= SpeedVDistance && OptionGraphType < Other) {
            const auto [px, py] = pairOf(OptionGraphType);
            x = m_ctx.vars.entry(px).Name;
            y = m_ctx.vars.entry(py).Name;
        }
        m_ctx.SectorGraphXVariable = x;
        m_ctx.SectorGraphYVariable = y;
    });
}

} // namespace track
