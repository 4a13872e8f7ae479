#pragma once
// The operating system as the product sees it: one small interface per
// service, each in its own header. The program object holds one of each and
// hands a handler the services it needs. The Win32 build implements them with
// the real calls (win32/services/); the unit tests implement them over a
// temporary folder with a virtual clock (tests/fake/).

#include "platform/Clock.h"
#include "platform/CodePages.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/Session.h"
#include "platform/Shell.h"
#include "platform/Sound.h"

namespace quarvel {

struct Platform {
    Files& files;
    Processes& processes;
    CodePages& codePages;
    Shell& shell;
    Sound& sound;
    Clock& clock;
    Dialogs& dialogs;
    Registry& registry;
    Session& session;
};

}  // namespace quarvel
