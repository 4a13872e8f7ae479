#pragma once
// The registry: the desk's start with Windows, and the keys the About box reads.

#include <optional>
#include <string>

namespace quarvel {

// A failure that the system raises instead of returning: its number and
// what the system says of it.
struct RaisedError {
    long number;
    std::string description;
};

enum class RegistryRoot { LocalMachine, CurrentUser };

// Which view of the registry a read looks in. A 32-bit program on 64-bit
// Windows is shown HKLM\SOFTWARE from WOW6432Node, its own; the system keeps
// its own keys in the 64-bit view, which `System` reads. Where there is no
// redirection (32-bit Windows, the 64-bit program) the two are one.
enum class RegistryView { Own, System };

// A registry value as stored: its type (1 a string, 4 a 32-bit number) and bytes.
struct RegistryValue {
    unsigned long type = 0;
    std::string bytes;
    bool operator==(const RegistryValue&) const = default;
};

class Registry {
public:
    virtual ~Registry() = default;

    // Creates or opens the key and stores a text value in it. Returns 0 when
    // the value was stored, else the system's error code; a registry that
    // cannot be called at all raises RaisedError.
    virtual long setRegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                                   const std::string& data) = 0;
    // Reads a value of at most 1024 bytes from the view given; nothing when
    // the key or the value is not there, or is longer.
    virtual std::optional<RegistryValue> queryRegistryValue(RegistryRoot root, const std::string& key,
                                                           const std::string& name, RegistryView view) = 0;
};

}  // namespace quarvel
