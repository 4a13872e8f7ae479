#pragma once
// The operating system for the unit tests: one fake machine and each of its
// services at once, so that a test sets and reads the machine and hands the
// same object on as any service or as the whole set.

#include "Clock.h"
#include "CodePages.h"
#include "Dialogs.h"
#include "Files.h"
#include "Machine.h"
#include "Processes.h"
#include "Registry.h"
#include "Session.h"
#include "Shell.h"
#include "Sound.h"
#include "platform/Platform.h"

namespace quarvel::fake {

class FakePlatform : public FakeMachine,
                     public FakeFiles,
                     public FakeProcesses,
                     public FakeCodePages,
                     public FakeShell,
                     public FakeSound,
                     public FakeClock,
                     public FakeDialogs,
                     public FakeRegistry,
                     public FakeSession {
public:
    // Each service over the machine, which as the first base is whole by then.
    FakePlatform()
        : FakeFiles(MachineOf(*this)), FakeProcesses(MachineOf(*this)), FakeCodePages(MachineOf(*this)),
          FakeShell(MachineOf(*this)), FakeSound(MachineOf(*this)), FakeClock(MachineOf(*this)),
          FakeDialogs(MachineOf(*this)), FakeRegistry(MachineOf(*this)), FakeSession(MachineOf(*this)) {}
    Platform services() { return {*this, *this, *this, *this, *this, *this, *this, *this, *this}; }
    operator Platform() { return services(); }

private:
    // No member may be called before the bases are built; a conversion may.
    static FakeMachine& MachineOf(FakePlatform& self) { return self; }
};

}  // namespace quarvel::fake
