#pragma once
// The running program: the operating system's services, the window host
// and every window. The events whose handlers live in another subsystem
// than their window are bound here, where every subsystem is in view.

#include <set>
#include <string>

#include "about/frmAbout.h"
#include "desk/Form1.h"
#include "launch/WebPages.h"
#include "platform/Platform.h"
#include "search/Form4.h"
#include "search/Form7.h"
#include "slots/SlotDialogs.h"
#include "ui/Ui.h"
#include "voice/Form6.h"

namespace quarvel {

class Desk {
public:
    Desk(const Platform& platform, ui::WindowHost& host);
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // Loading the desk window is the whole start-up, unless a desk runs
    // already: that one comes up instead, and this one ends untouched. A
    // desk that is ending is waited for, and this one runs once it has gone.
    void start();

    // Says a text once a run, in a box owned by `owner`: a file the desk
    // cannot read or save is named the first time it matters, not again at
    // every click after it.
    void sayOnce(const ui::Form& owner, const std::string& text);

    Platform platform;
    ui::WindowHost& host;
    Form1 form1;
    Form2 form2;
    Form3 form3;
    Form4 form4;
    Form5 form5;
    Form6 form6;
    Form7 form7;
    Form9 form9;
    frmAbout about;

private:
    std::set<std::string> said_;
};

}  // namespace quarvel
