#pragma once

class QDialog;
class QPushButton;
class QWidget;

// The Ok and Cancel of a dialog laid out as its body over them.
struct OkCancelButtons {
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};

// Lays the dialog out as body, which takes the spare height, over a row of
// "Ok" (the default button, named OkayBtn) and "Cancel" (CancelBtn) at
// its right.
OkCancelButtons layOutOverOkCancel(QDialog *dialog, QWidget *body);
