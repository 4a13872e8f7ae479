#pragma once
// The registry on the real system.

#include <optional>
#include <string>

#include "platform/Registry.h"

namespace quarvel::win32 {

class Win32Registry final : public Registry {
public:
    // Always callable here: failures come back as the system's result codes.
    long setRegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                           const std::string& data) override;
    std::optional<RegistryValue> queryRegistryValue(RegistryRoot root, const std::string& key,
                                                   const std::string& name, RegistryView view) override;
};

}  // namespace quarvel::win32
