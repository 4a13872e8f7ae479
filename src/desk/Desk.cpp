#include "desk/Desk.h"

namespace quarvel {

Desk::Desk(Platform& p, ui::WindowHost& h) : platform(p), host(h), form1(*this) {}

}  // namespace quarvel
