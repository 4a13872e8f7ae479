#pragma once

namespace quarvel {

class Desk;

// Asked by a start that has waited its time for an ending desk to go.
inline constexpr const char* kStillEndingQuestion =
    "Quarvel has not finished closing yet. Yes waits for it and then starts Quarvel again; No leaves it "
    "closing and starts nothing.";

// "Unload" and "&Unload Quarvel": a farewell clip, a blink and a pause, then the end.
void UnloadWithFarewell(Desk& desk);

// The tray menu's "Unload" and closing the desk: the end, at once. The pointer
// file and the tray icon go; no data file changes.
void UnloadAtOnce(Desk& desk);

}  // namespace quarvel
