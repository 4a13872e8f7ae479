#pragma once
// "Add Software": the user's own record for the Application Library.

#include "ui/Ui.h"

namespace quarvel {

class Desk;

class Form7 : public ui::Form {
public:
    explicit Form7(Desk& desk);

    ui::Label Label1, Label2, Label3, Label6, Label7;
    ui::TextBox Text1;
    ui::Label Label4;
    ui::TextBox Text2;
    ui::Label Label5;  // the e-mail label
    ui::CommandButton Command1, Command2;

    void Load() override;
    void AddClick();

private:
    Desk& desk_;
};

}  // namespace quarvel
