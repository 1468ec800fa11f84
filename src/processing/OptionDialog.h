#pragma once

#include "core/WindowRegistry.h"

#include <QString>
#include <functional>
#include <map>
#include <set>
#include <utility>

class AppContext;

// What the option limits and a dialog's own reactions leave its controls
// in: which are hidden or disabled (by objectName and control-array element,
// -1 for a single control) and which tabs cannot be chosen. Every control
// starts visible and enabled; the window shows what this holds.
class DialogControls {
public:
    bool visible(const QString &control, int element = -1) const { return !m_hidden.count({control, element}); }
    bool enabled(const QString &control, int element = -1) const { return !m_disabled.count({control, element}); }
    bool tabAvailable(int tab) const { return !m_tabsOff.count(tab); }
    void setVisible(const QString &control, int element, bool on);
    void setEnabled(const QString &control, int element, bool on);
    // Hide, Show, Disable, Enable and TabUnavailable; false for Tick and
    // Untick, which change the dialog's values.
    bool apply(const QString &control, int element, ControlChange change);

private:
    using Key = std::pair<QString, int>;
    std::set<Key> m_hidden, m_disabled;
    std::set<int> m_tabsOff;
};

// The model of an option dialog as the window registry sees it: registered
// under the dialog's class name from its load until it is destroyed, so the
// option limits reach its controls and clearing the run store can close it.
class OptionDialogModel : public ManagedWindow {
public:
    explicit OptionDialogModel(QString className) : m_className(std::move(className)) {}
    ~OptionDialogModel() override;
    OptionDialogModel(const OptionDialogModel &) = delete;
    OptionDialogModel &operator=(const OptionDialogModel &) = delete;

    DialogControls controls;
    int currentTab = 0;
    // The window's own close; OK and the registry's close call it.
    std::function<void()> closeDialog;

    void closeWindow() override;
    void changeControl(const QString &control, int element, ControlChange change) override;

protected:
    void registerIn(AppContext &ctx);
    void close() { closeWindow(); }
    // A tick set or cleared from outside (the option limits).
    virtual void setTick(const QString &control, int element, bool on) = 0;

    AppContext *m_ctx = nullptr;

private:
    QString m_className;
};

// The reprocess notice of the option dialogs after OK has stored their keys,
// or, when the keys could not be stored, the notice that nothing changed.
// True when the keys were stored.
bool TellOptionsSaved(const AppContext &ctx, bool written);

// A check box set from a stored number: ticked when the number rounds to 1.
bool tickOf(float stored);
// The number a box's text stands for ("," or "." as the decimal sign).
float typedNumber(QString text);
