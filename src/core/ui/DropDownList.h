#pragma once

#include <QComboBox>
#include <functional>

// A drop-down list that says when it is about to open, so its entries can be
// filled afresh, or the entry shown stored, first.
class DropDownList : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    void showPopup() override;
};
