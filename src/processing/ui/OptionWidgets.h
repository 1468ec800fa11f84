#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <initializer_list>
#include <map>
#include <utility>

class DialogControls;
class OptionDialogModel;
class QDialog;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;

// A check box whose long caption wraps beside it (the option dialogs'
// captions are sentences). The caption is also the box's accessible name;
// a click on the caption toggles the box as a click on the box does.
class WrappedCheckBox : public QWidget {
    Q_OBJECT
public:
    WrappedCheckBox(const QString &objectName, const QString &caption, QWidget *parent = nullptr);
    QCheckBox *box() const { return m_box; }
    QString caption() const { return m_label->text(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCheckBox *m_box;
    QLabel *m_label;
};

// The controls of a window that the option limits and the dialog's
// reactions may hide or disable, by objectName and control-array element.
class ControlMap {
public:
    void add(QWidget *w, int element = -1) { m_widgets[{w->objectName(), element}] = w; }
    // Shows, hides, enables and disables the controls, and greys the tabs
    // that cannot be chosen, as the model's state says.
    void apply(const DialogControls &states, QTabWidget *tabs) const;

private:
    std::map<std::pair<QString, int>, QWidget *> m_widgets;
};

// A grid of a name column and a value column without headers, the value
// column taking the rest of the width.
QTableWidget *nameValueGrid(const QString &name, int rows, QWidget *parent);
// A cell of a fixed column: grey and not editable.
QTableWidgetItem *fixedCell(const QString &text);

// A text box bound to a text of the model: every edit is copied into it.
QLineEdit *boundBox(const QString &objectName, QString &field, QWidget *parent);

// The frame every option dialog shares: the tab control SSTab1 with its pages
// above the OK (Okay) and Cancel buttons. Cancel closes the dialog and writes
// nothing; the model's close closes it too.
struct OptionDialogFrame {
    QTabWidget *tabs;
    QPushButton *okay;
    QPushButton *cancel;
};
OptionDialogFrame buildOptionDialog(QDialog *dialog, OptionDialogModel &model,
                                    std::initializer_list<std::pair<QWidget *, QString>> pages);
