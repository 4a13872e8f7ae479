#include "app/Desk.h"

#include "launch/WebPages.h"
#include "search/Form4.h"
#include "slots/SlotLaunch.h"

namespace quarvel {

Desk::Desk(Platform& p, ui::WindowHost& h)
    : platform(p), host(h), form1(*this), form2(*this), form3(*this), form4(*this), form5(*this), form6(*this),
      form7(*this), form9(*this) {
    for (int n = 1; n <= kSlotCount; ++n) form1.slot(n).onClick = [this, n] { SlotClick(*this, n); };
    form1.Command15.onClick = [this] { EditModeClick(*this); };
    form1.Command16.onClick = [this] { OpenSearch(*this); };
    form1.mnuApp.onClick = [this] { OpenSearch(*this); };
    form1.Command9.onClick = [this] { form6.show(); };
    form1.mnuSound.onClick = [this] { form6.show(); };
    form1.Command11.onClick = [this] { OpenDefaultPage(*this, form5, &CoreSettings::WebPageI); };
    form1.Command12.onClick = [this] { OpenDefaultPage(*this, form9, &CoreSettings::WebPageII); };
    form1.Command17.onClick = [this] { form5.show(); };
    form1.Command18.onClick = [this] { form9.show(); };
}

}  // namespace quarvel
