#pragma once
// The two default web pages: "Default Web I" and "Default Web II" open them,
// "Set Default Web I Page" (Form5) and "Set Default Web II Page" (Form9)
// store them.

#include <string>

#include "store/DataFiles.h"
#include "ui/Ui.h"

namespace quarvel {

class Files;
struct Platform;

class Desk;

// The ecore.dat value a page is kept in.
using PageValue = std::string CoreSettings::*;

// Empty, or the "http://" a new ecore.dat starts with, is no address.
bool IsPageSet(const std::string& address);

// Hands the address to the browser, as it stands, on the command line of
// the system's own rundll32, named by its full path: no shell reads it, so
// nothing in it starts anything else, and no rundll32.exe lying in some
// other folder runs in its place. A start that fails is reported in a
// message owned by `owner`.
void ShowWebPage(const Platform& platform, const ui::Form& owner, const std::string& address);

// The command line that opens an address in the default browser.
std::string WebPageCommand(Files& files, const std::string& address);

class WebPageDialog : public ui::Form {
public:
    WebPageDialog(Desk& desk, const char* name, const char* caption, const char* saveTooltip, PageValue page);

    ui::Label Label1, Label2;
    ui::TextBox Text1;
    ui::CommandButton Command1, Command2;

    void Load() override;
    void SaveClick();

private:
    Desk& desk_;
    PageValue page_;
};

class Form5 : public WebPageDialog {
public:
    explicit Form5(Desk& desk);
};

class Form9 : public WebPageDialog {
public:
    explicit Form9(Desk& desk);
};

// "Default Web I" and "Default Web II": the page, or its dialog while none is set.
void OpenDefaultPage(Desk& desk, WebPageDialog& dialog, PageValue page);

}  // namespace quarvel
