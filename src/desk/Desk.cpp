#include "desk/Desk.h"

namespace quarvel {

Desk::Desk(Platform& p, ui::WindowHost& h) : platform(p), host(h), form1(*this), form2(*this), form3(*this) {}

}  // namespace quarvel
