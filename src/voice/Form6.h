#pragma once
// "Sound Control": the voice, the voice switch and the crash sound, four of
// the values of ecore.dat.

#include "ui/Ui.h"

namespace quarvel {

class Desk;

class Form6 : public ui::Form {
public:
    explicit Form6(Desk& desk);

    ui::Label Label1;
    ui::OptionButton Option1, Option2;
    ui::CheckBox Check2, Check1;
    ui::CommandButton Command1, Command2;
    ui::Label Label2, Label3, Label4, Label5;  // the credits

    void Load() override;
    void SaveClick();

private:
    Desk& desk_;
};

}  // namespace quarvel
