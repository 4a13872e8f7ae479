#pragma once
// The fake machine's registry: the program's writes go to `registry`, its
// queries read `registryValues`.

#include <optional>
#include <string>

#include "Machine.h"
#include "platform/Registry.h"

namespace quarvel::fake {

class FakeRegistry : public Registry {
public:
    explicit FakeRegistry(FakeMachine& machine) : machine_(machine) {}

    long setRegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                           const std::string& data) override;
    std::optional<RegistryValue> queryRegistryValue(RegistryRoot root, const std::string& key,
                                                   const std::string& name, RegistryView view) override;

private:
    FakeMachine& machine_;
};

}  // namespace quarvel::fake
