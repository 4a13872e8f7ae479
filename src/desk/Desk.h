#pragma once
// The running program: the platform, the window host and the windows.

#include "desk/Form1.h"
#include "platform/Platform.h"
#include "slots/SlotDialogs.h"
#include "ui/Ui.h"

namespace quarvel {

class Desk {
public:
    Desk(Platform& platform, ui::WindowHost& host);
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // Loading the desk window is the whole start-up.
    void start() { form1.load(); }

    Platform& platform;
    ui::WindowHost& host;
    Form1 form1;
    Form2 form2;
    Form3 form3;
};

}  // namespace quarvel
