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
    // Reads a value of at most 1024 bytes; nothing when the key or the value
    // is not there, or is longer.
    virtual std::optional<RegistryValue> queryRegistryValue(RegistryRoot root, const std::string& key,
                                                           const std::string& name) = 0;
};

}  // namespace quarvel
