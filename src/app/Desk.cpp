#include "app/Desk.h"

#include "search/Form4.h"
#include "slots/SlotLaunch.h"

namespace quarvel {

Desk::Desk(Platform& p, ui::WindowHost& h)
    : platform(p), host(h), form1(*this), form2(*this), form3(*this), form4(*this), form7(*this) {
    for (int n = 1; n <= kSlotCount; ++n) form1.slot(n).onClick = [this, n] { SlotClick(*this, n); };
    form1.Command15.onClick = [this] { EditModeClick(*this); };
    form1.Command16.onClick = [this] { OpenSearch(*this); };
    form1.mnuApp.onClick = [this] { OpenSearch(*this); };
}

}  // namespace quarvel
