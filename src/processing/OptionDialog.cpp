/*
 * Keeps an option dialog's control state as sets of hidden and disabled (control, element) keys
 * and unavailable tab numbers, which the window reads back. OptionDialogModel registers itself
 * with the window registry and routes each control change there: visibility, enabling and tabs go
 * to DialogControls, and ticks go to the subclass's setTick. The remaining helpers give the
 * saved-options notice and turn stored or typed numbers into ticks and floats.
 */
#include "processing/OptionDialog.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/Notices.h"
#include "core/OptionWrites.h"

void DialogControls::setVisible(const QString &control, int element, bool on)
{
    // A control counts as visible while its key is absent, so showing erases the key, and showing
    // it twice is harmless.
    if (on)
        m_hidden.erase({control, element});
    else
        m_hidden.insert({control, element});
}

void DialogControls::setEnabled(const QString &control, int element, bool on)
{
    if (on)
        m_disabled.erase({control, element});
    else
        m_disabled.insert({control, element});
}

bool DialogControls::apply(const QString &control, int element, ControlChange change)
{
    switch (change) {
    case ControlChange::Hide: setVisible(control, element, false); return true;
    case ControlChange::Show: setVisible(control, element, true); return true;
    case ControlChange::Disable: setEnabled(control, element, false); return true;
    case ControlChange::Enable: setEnabled(control, element, true); return true;
    // Tabs are only ever added here, so no change makes a tab available again.
    case ControlChange::TabUnavailable: m_tabsOff.insert(element); return true;
    case ControlChange::Tick:
    case ControlChange::Untick: return false;
    }
    return false;
}

OptionDialogModel::~OptionDialogModel()
{
    if (m_ctx)
        m_ctx->windows.unregisterWindow(m_className, this);
}

void OptionDialogModel::registerIn(AppContext &ctx)
{
    m_ctx = &ctx;
    ctx.windows.registerWindow(m_className, this);
}

void OptionDialogModel::closeWindow()
{
    if (m_ctx)
        m_ctx->windows.unregisterWindow(m_className, this);
    if (closeDialog)
        closeDialog();
}

void OptionDialogModel::changeControl(const QString &control, int element, ControlChange change)
{
    // Tick and Untick both fall through to setTick, with on true only for Tick.
    if (!controls.apply(control, element, change))
        setTick(control, element, change == ControlChange::Tick);
}

bool TellOptionsSaved(const AppContext &ctx, bool written)
{
    if (!written) {
        TellConfigNotWritten(ctx);
        return false;
    }
    NormOkOnly(ctx, QStringLiteral("You will have to re-process the runs to make use of any changes you made"));
    return true;
}

// Rounds to nearest first, so 0.6 and 1.4 both tick while 2 does not.
bool tickOf(float stored) { return kv::RoundHalfEven(stored) == 1.0; }

float typedNumber(QString text) { return static_cast<float>(kv::GetVal(text)); }
