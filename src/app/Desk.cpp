#include "app/Desk.h"

#include <iterator>

#include "desk/Shutdown.h"
#include "desk/TypeToFind.h"
#include "launch/Accessories.h"
#include "launch/HelpLinks.h"
#include "launch/OpenProgram.h"
#include "launch/WebPages.h"
#include "search/Form4.h"
#include "slots/SlotDrop.h"
#include "slots/SlotLaunch.h"

namespace quarvel {

Desk::Desk(const Platform& p, ui::WindowHost& h)
    : platform(p), host(h), form1(*this), form2(*this), form3(*this), form4(*this), form5(*this), form6(*this),
      form7(*this), form9(*this), about(*this) {
    for (int n = 1; n <= kSlotCount; ++n) {
        ui::PictureBox& slot = form1.slot(n);
        slot.onClick = [this, n] { SlotClick(*this, n); };
        slot.onFilesDropped = [this, n](const std::vector<std::string>& files) { DropOntoSlot(*this, n, files); };
        slot.canDrag = [this, n] { return SlotMayMove(*this, n); };
        slot.onDragDrop = [this, n](ui::Control* target) { MoveSlot(*this, n, target); };
        slot.onCharacter = [this, n](char typed) { return SlotTyped(*this, n, typed); };
        slot.onMoveByKey = [this, n](ui::NavigationKey key) -> ui::Control* {
            int to = MoveSlotByKey(*this, n, key);
            return to ? &form1.slot(to) : nullptr;
        };
    }
    form1.Command15.onClick = [this] { EditModeClick(*this); };
    form1.Command16.onClick = [this] { OpenSearch(*this); };
    form1.mnuApp.onClick = [this] { OpenSearch(*this); };
    form1.Command9.onClick = [this] { form6.show(); };
    form1.mnuSound.onClick = [this] { form6.show(); };
    form1.Command11.onClick = [this] { OpenDefaultPage(*this, form5, &CoreSettings::WebPageI); };
    form1.Command12.onClick = [this] { OpenDefaultPage(*this, form9, &CoreSettings::WebPageII); };
    form1.Command17.onClick = [this] { form5.show(); };
    form1.Command18.onClick = [this] { form9.show(); };

    ui::CommandButton* accessoryButtons[] = {&form1.Command3, &form1.Command4, &form1.Command5,
                                             &form1.Command6, &form1.Command7, &form1.Command8};
    ui::Menu* accessoryMenus[] = {&form1.mnuNotePad,    &form1.mnuWordPad, &form1.mnuPaint,
                                  &form1.mnuCalculator, &form1.mnuDefrag,  &form1.mnuScandisk};
    for (size_t i = 0; i < std::size(kAccessories); ++i) {
        const Accessory& accessory = kAccessories[i];
        accessoryButtons[i]->onClick = [this, &accessory] { LaunchAccessory(*this, accessory); };
        accessoryMenus[i]->onClick = [this, &accessory] { LaunchAccessory(*this, accessory); };
    }
    form1.Text1.onKeyPress = [this](char& key) { OpenProgramKeyPress(*this, key); };
    form1.Command1.onClick = [this] { OpenProgramBrowse(*this); };

    form1.Command13.onClick = [this] { OpenHelp(*this); };
    form1.mnuQuarvelHelp.onClick = [this] { OpenHelp(*this); };
    auto page = [this](const char* path) {
        return [this, path] { ShowWebPage(platform, form1, MakerPage(path)); };
    };
    form1.Command14.onClick = page(kProductHelpPath);
    form1.mnuinthelp.onClick = page(kProductHelpPath);
    form1.mnuintquarvelhlp.onClick = page(kProductHelpPath);
    form1.mnuOstrevan.onClick = page("");
    form1.mnuSearch.onClick = page("");
    form1.mnuMall.onClick = page(kMallPath);

    form1.Command10.onClick = [this] { about.show(); };
    form1.mnuAbout.onClick = [this] { about.show(); };
}

void Desk::start() {
    for (;;) {
        DeskClaim claim = platform.session.claimDesk();
        if (claim == DeskClaim::Claimed) break;
        // A desk that is ending may be held up by a box of its own, which only
        // the user can close: the user says whether to go on waiting for it.
        if (claim == DeskClaim::AnotherRuns || !platform.dialogs.askYesNo(form1, kStillEndingQuestion, kDeskCaption))
            return platform.session.endProgram();
    }
    form1.load();
}

void Desk::sayOnce(const ui::Form& owner, const std::string& text) {
    if (!said_.insert(text).second) return;
    platform.dialogs.messageBox(owner, text, kDeskCaption, MessageBoxKind::OkExclamation);
}

}  // namespace quarvel
