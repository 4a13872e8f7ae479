#pragma once

namespace quarvel {

class Desk;

// "Unload" and "&Unload Quarvel": a farewell clip, a blink and a pause, then the end.
void UnloadWithFarewell(Desk& desk);

// The tray menu's "Unload" and closing the desk: the end, at once. The pointer
// file and the tray icon go; no data file changes.
void UnloadAtOnce(Desk& desk);

}  // namespace quarvel
