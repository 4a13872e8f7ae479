#pragma once
// The first run's entry in the registry's Run key, so that Windows starts
// the desk at every logon.

#include <string>

#include "platform/Platform.h"

namespace quarvel {

inline constexpr const char* kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* kRunValueName = "Quarvel";

// Stores one text value, creating the key when it is not there. True when
// the value was stored; a raised failure is shown in a message first.
bool WriteRegString(Platform& platform, RegistryRoot root, const std::string& key, const std::string& name,
                    const std::string& data);

// The message for a failure the registry raised.
std::string RaisedErrorMessage(const RaisedError& error);

// The desk's own entry: its quoted program path, machine-wide, or for this
// user when the machine's key may not be written.
void WriteAutostart(Platform& platform);

}  // namespace quarvel
