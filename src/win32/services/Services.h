#pragma once
// The operating system's services on the real system calls, one of each,
// made in the order they lean on each other: the clock first, for every
// service that waits with messages handled or comes back through its window;
// the files before those that ask them.

#include "platform/Platform.h"
#include "win32/render/Renderer.h"
#include "win32/services/Clock.h"
#include "win32/services/CodePages.h"
#include "win32/services/Dialogs.h"
#include "win32/services/Files.h"
#include "win32/services/Processes.h"
#include "win32/services/Registry.h"
#include "win32/services/Session.h"
#include "win32/services/Shell.h"
#include "win32/services/Sound.h"

namespace quarvel::win32 {

class Win32Services {
public:
    explicit Win32Services(Renderer& renderer)
        : clock_(renderer),
          files_(clock_),
          processes_(clock_, files_),
          shell_(renderer, clock_, files_),
          sound_(files_),
          dialogs_(renderer),
          session_(renderer, clock_) {}
    Win32Services(const Win32Services&) = delete;
    Win32Services& operator=(const Win32Services&) = delete;

    Platform platform() {
        return {files_, processes_, codePages_, shell_, sound_, clock_, dialogs_, registry_, session_};
    }
    Win32Session& session() { return session_; }

private:
    Win32Clock clock_;
    Win32Files files_;
    Win32Processes processes_;
    Win32CodePages codePages_;
    Win32Shell shell_;
    Win32Sound sound_;
    Win32Dialogs dialogs_;
    Win32Registry registry_;
    Win32Session session_;
};

}  // namespace quarvel::win32
