#pragma once
// An installed desk on the fake platform, started and ready for the user.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FakePlatform.h"
#include "HeadlessHost.h"
#include "app/Desk.h"

namespace quarvel {

inline const std::string kVoiceCore = " 1 \r\nhttp://\r\nhttp://\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n";

// Lines of a slot table, by slot number.
using SlotRows = std::vector<std::pair<int, std::string>>;

inline std::string Table(const SlotRows& lines) {
    SlotTable t;
    for (const auto& [slot, text] : lines) t[slot] = text;
    return t.Serialize();
}

class DeskFixture : public ::testing::Test {
protected:
    static constexpr const char* kIpath = "C:\\Quarvel\\ipath.dat";
    static constexpr const char* kIprog = "C:\\Quarvel\\iprog.dat";
    static constexpr const char* kSettings = "C:\\Quarvel\\settings.dat";
    static constexpr const char* kCore = "C:\\Quarvel\\ecore.dat";
    // The programs in slots 7 and 12.
    static constexpr const char* kEdit = "C:\\Tools\\Edit\\edit.exe";
    static constexpr const char* kTwo = "C:\\Program Files\\Two Words\\two.exe";

    void SetUp() override {
        os.put("C:\\Quarvel\\quarvel.exe", "MZ");
        os.put(kCore, kVoiceCore);
        os.put(kSettings, " 1 \r\n 0 \r\n 3 \r\n 4 \r\n 5 \r\n 0 \r\n");
        os.put(kEdit, "MZ");
        os.put(kTwo, "MZ");
        os.put(kIpath, Table({{7, kEdit}, {12, kTwo}, {40, "C:\\Apps\\gone.exe"}}));
        os.put(kIprog, Table({{7, "Editor"}, {12, "two.exe"}, {40, "Gone"}}));
    }

    void start() {
        desk = std::make_unique<Desk>(os, host);
        desk->start();
        os.sounds.clear();
        t0 = os.now();
    }
    Form1& form1() { return desk->form1; }
    void click(int slot) { form1().slot(slot).onClick(); }
    void press(ui::Control& c) { c.onClick(); }
    // Runs an action that ends the program; false when it did not.
    bool ends(const std::function<void()>& action) {
        try {
            action();
        } catch (const fake::ProgramEnded&) {
            return true;
        }
        return false;
    }
    SlotState state() { return SlotState::Parse(os.contents(kSettings)); }
    // The address a start handed to the browser: what follows the system's
    // own rundll32, by its full path, and its protocol handler; nothing for
    // any other start.
    std::optional<std::string> openedAddress(const fake::StartedProcess& p) {
        const std::string opener = '"' + os.systemDirectory() + "\\rundll32.exe\" url.dll,FileProtocolHandler ";
        if (p.commandLine.rfind(opener, 0) != 0) return std::nullopt;
        return p.commandLine.substr(opener.size());
    }
    // What the user was asked ("? " before a question) and told, in order.
    std::vector<std::string> said() const {
        std::vector<std::string> all;
        for (const auto& m : os.messages) all.push_back((m.question ? "? " : "") + m.text);
        return all;
    }
    std::string line(const char* file, int slot) { return SlotTable::Parse(os.contents(file))[slot]; }
    double since() const { return os.clock() - t0; }

    fake::FakePlatform os;
    fake::HeadlessHost host;
    std::unique_ptr<Desk> desk;
    double t0 = 0;
};

}  // namespace quarvel
