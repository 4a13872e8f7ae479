#pragma once
// A window host with no screen: it keeps what a user would see (which forms
// are up, which controls were repainted at once) for the tests to look at.

#include <map>
#include <string>
#include <vector>

#include "ui/Twips.h"
#include "ui/Ui.h"

namespace quarvel::fake {

class HeadlessHost : public ui::WindowHost {
public:
    void create(ui::Form& form) override { log.push_back("create " + form.name()); }
    void destroy(ui::Form& form) override { log.push_back("destroy " + form.name()); }
    void formChanged(ui::Form& form, ui::FormProp what) override {
        if (what == ui::FormProp::Visible)
            log.push_back((form.visible() ? "show " : "hide ") + form.name());
    }
    void controlChanged(ui::Control&, ui::Prop) override {}
    void refresh(ui::Control& control) override { ++refreshes[control.form().name() + "." + control.name()]; }
    void bringToFront(ui::Form& form) override { log.push_back("front " + form.name()); }
    // A frame of 3 pixels and a title bar with a menu of 40 pixels, in the
    // twips of the screen's pixels per inch.
    int outerWidth(const ui::Form& form) override { return form.clientWidth() + twips(6); }
    int outerHeight(const ui::Form& form) override { return form.clientHeight() + twips(46); }
    // A border of one pixel; every letter 7 pixels wide and 13 high.
    ui::Size innerSize(const ui::Control& c) override {
        return {static_cast<double>(c.place().width - twips(2)), static_cast<double>(c.place().height - twips(2))};
    }
    ui::Size textExtent(const ui::Control&, const std::string& text) override {
        return {static_cast<double>(twips(static_cast<int>(text.size()) * 7)), static_cast<double>(twips(13))};
    }
    void prepare(ui::Form& form) override { log.push_back("prepare " + form.name()); }
    void popupMenu(ui::Form& form, ui::Menu& menu) override {
        log.push_back("popup " + menu.name());
        if (popupChoice.empty()) return;
        ui::Menu* chosen = form.findMenu(popupChoice);
        popupChoice.clear();
        if (chosen && chosen->onClick) chosen->onClick();
    }

    std::vector<std::string> log;
    std::map<std::string, int> refreshes;
    // The entry the user picks from the next pop-up menu; empty: none.
    std::string popupChoice;
    // The screen's pixels per inch, as the platform's.
    int dpi = 96;

private:
    int twips(int pixels) const { return ui::PixelsToTwips(pixels, dpi); }
};

}  // namespace quarvel::fake
