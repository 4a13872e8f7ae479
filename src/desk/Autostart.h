#pragma once
// The first run's entry in the registry's Run key, so that Windows starts
// the desk at every logon.

#include <string>

#include "platform/Registry.h"

namespace quarvel {

inline constexpr const char* kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* kRunValueName = "Quarvel";

class Dialogs;
struct Platform;
namespace ui {
class Form;
}

// Stores one text value, creating the key when it is not there. True when
// the value was stored; a raised failure is shown in a message, owned by
// `owner`, first.
bool WriteRegString(Registry& registry, Dialogs& dialogs, const ui::Form& owner, RegistryRoot root,
                    const std::string& key, const std::string& name, const std::string& data);

// The message for a failure the registry raised.
std::string RaisedErrorMessage(const RaisedError& error);

// The desk's own entry: its quoted program path, for this user. Never the
// machine's key: that one runs at every user's logon, administrators' too,
// and the path lies in a folder this user can write.
void WriteAutostart(const Platform& platform, const ui::Form& owner);

}  // namespace quarvel
