#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class AppContext;

// The user channel editor (frmUserChannels, Data > User Defined Variables)
// without its window: the three grids, the "User" context menu's rules and
// commands, the in-grid formula editor and OK. Nothing is stored before OK.
class UserChannelsModel {
public:
    // Widths of the grids' first columns, in twips.
    static constexpr double kNameColumn = 2500;  // MsGridUserChannels
    static constexpr double kFormulaName = 1000; // MSFlexGridVarNames, MSFlexGridConstants
    // The longest name or formula a definition record holds, in bytes as the
    // file encodes it.
    static constexpr int kLongestText = 126;
    static QString tooLongText()
    {
        return QStringLiteral("The name or formula of a user variable is limited to 126 characters");
    }
    // The items of the "User" menu, by name.
    static QString editItem() { return QStringLiteral("mnuEditChannel"); }
    static QString insertItem() { return QStringLiteral("MnuInsertChannel"); }
    static QString deleteItem() { return QStringLiteral("MnuDeleteChannel"); }

    struct Definition {
        QString name;
        QString formula;
    };
    using TextRow = std::pair<QString, QString>; // formula name, description

    explicit UserChannelsModel(AppContext &ctx) : m_ctx(ctx) {}

    // MsGridUserChannels: one row per definition and the empty row at the
    // end, with its current row.
    std::vector<Definition> rows;
    int32_t Row = 0;
    // MSFlexGridVarNames ("Existing Variables") and MSFlexGridConstants
    // ("System Constants").
    std::vector<TextRow> existing;
    std::vector<TextRow> constants;
    // Closes the window (OK closes it before the channel table is rebuilt).
    std::function<void()> closeDialog;

    // Fills the dialog as it becomes the active window: the constants, the
    // definitions file's named definitions and the empty row (current), and
    // the existing variables. Unsaved edits are replaced.
    void Form_Activate();
    // "Existing Variables": the build's available channels 1 to 99, then the
    // editor's named rows as user channels 100 onwards (its unsaved state).
    void RegenVariablesAvailable();

    // What a left-button release on the user grid does, x in twips from the
    // grid's left edge: the "User" menu over the name column (x up to 2500),
    // the formula editor over the formula cell of a named row, else nothing.
    enum class MouseUp { Nothing, UserMenu, EditFormula };
    MouseUp MsGridUserChannels_MouseUp(double x) const;
    // The items of the "User" menu offered on the current row: Edit only on
    // a named row, Delete only while the grid has more than one row.
    QStringList userMenuItems() const;
    // The formula editor's text copied into the current row.
    void NumberEditTxtBox_Change(const QString &text);

    // The menu's commands, on the current row. Insert asks for a name and
    // puts a new definition above the row; Edit asks for a new name; Delete
    // removes the row without asking.
    void InsertChannel();
    void EditChannel();
    void DeleteChannel();

    // OK: the reprocess question; the definitions file replaced whole, then
    // the "U:" activation keys in one rewrite (every named row active); the
    // dialog closed, the channel table rebuilt and loaded runs reprocessed.
    // False when the dialog stays open: the question cancelled, a formula
    // too long (nothing written), or nothing could be stored (the user is
    // told, and the dialog fills itself again from the file).
    bool OkayBtn_Click();

private:
    bool currentRowNamed() const;
    bool nameFits(const QString &name) const;
    // After a notice window closes over the dialog: filled again.
    void noticeThenRefill(const QString &text);

    AppContext &m_ctx;
};
