#pragma once
// Marks of the start-up, for the start-up benchmark and for the stories
// under Wine, which learn from "ready" that a desk in the tray has finished
// its start: how long after its creation the process reached a point of its
// start. Nothing is written unless QUARVEL_STARTUP_LOG names a file.

namespace quarvel::win32 {

// Appends "<what> <microseconds since the process was created>" and CR LF.
void MarkStartup(const char* what);

}  // namespace quarvel::win32
