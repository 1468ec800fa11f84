/*
 * Builds the serial port dialog's list and preselection from the stored CommPortName and CommPort
 * keys, and writes both keys back when OK stores a choice. load runs first: it adds any stored
 * path to the port table, then picks the entry whose path equals the stored name, or, when no name
 * is stored, whose number equals the rounded CommPort, and otherwise the first entry. store takes
 * the chosen list entry only when the typed text is empty or reads exactly as that entry's line;
 * any other text is added to the table as a typed path.
 */
#include "comms/CommSetup.h"

#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"

#include <cmath>

QString portEntryText(const PortEntry &port)
{
    QString text = QStringLiteral("Serial Port ") + QString::number(port.number) + QStringLiteral("  ") + port.path;
    if (!port.description.isEmpty())
        text += QStringLiteral("  (") + port.description + QLatin1Char(')');
    return text;
}

CommSetup::CommSetup(AppContext &ctx, PortTable ports) : m_ctx(ctx), m_ports(std::move(ports)) {}

void CommSetup::load()
{
    trapErrors(m_ctx, "Form_Load", [&] {
        const QString cfg = m_ctx.paths.AnalysisCfgPath;
        const QString name = GetConfigString(m_ctx, cfg, QStringLiteral("CommPortName")).trimmed();
        // The message appears only when both are empty, because a stored name is added next and
        // keeps the list from being empty.
        if (m_ports.empty() && name.isEmpty())
            m_ctx.prompts().message(QStringLiteral("Cannot find any accessible serial ports!"));
        // A path typed earlier (a pseudo-terminal, say) stays on the list.
        if (!name.isEmpty())
            m_ports.addTyped(name);
        // CommPort comes back as a float and is rounded before comparing, so a stored 2.6 matches
        // port 3.
        const float number = GetConfig(m_ctx, cfg, QStringLiteral("CommPort"));
        m_selected = -1;
        const std::vector<PortEntry> &list = m_ports.entries();
        for (size_t i = 0; i < list.size() && m_selected < 0; ++i) {
            // When a name is stored, only paths are compared and the stored number is not looked
            // at.
            if (name.isEmpty() ? float(list[i].number) == std::round(number) : list[i].path == name)
                m_selected = int32_t(i);
        }
        if (m_selected < 0 && !list.empty())
            m_selected = 0;
    });
}

QStringList CommSetup::entries() const
{
    QStringList lines;
    for (const PortEntry &p : m_ports.entries())
        lines << portEntryText(p);
    return lines;
}

bool CommSetup::canStore(const QString &typed) const { return !m_ports.empty() || !typed.trimmed().isEmpty(); }

bool CommSetup::store(int32_t index, const QString &typed)
{
    bool stored = false;
    trapErrors(m_ctx, "OpenPort_Click", [&] {
        const std::vector<PortEntry> &list = m_ports.entries();
        const QString text = typed.trimmed();
        PortEntry chosen;
        // Text equal to the entry's own line means the box still shows that entry; any edit turns
        // it into a typed path.
        if (index >= 0 && index < int32_t(list.size()) && (text.isEmpty() || text == portEntryText(list[size_t(index)])))
            chosen = list[size_t(index)];
        else if (!text.isEmpty())
            chosen = m_ports.addTyped(text);
        else
            return;
        m_ctx.DebugLog(QStringLiteral("comm port ") + QString::number(chosen.number) + QStringLiteral(" selected"));
        m_ctx.DebugLog(QStringLiteral("set the serial port to the cfg file"));
        const QString cfg = m_ctx.paths.AnalysisCfgPath;
        SetConfig(m_ctx, cfg, QStringLiteral("CommPort"), float(chosen.number));
        SetConfigString(m_ctx, cfg, QStringLiteral("CommPortName"), chosen.path);
        stored = true;
    });
    return stored;
}
