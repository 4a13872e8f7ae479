/*
 * Keeps the program's registry writes apart from what its queries find: a value set here is not
 * returned by a later query unless the test also puts it among the query values.
 */
#include "Registry.h"

namespace quarvel::fake {

long FakeRegistry::setRegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                                     const std::string& data) {
    // Counted first, so attempts that raise or are refused count too.
    ++machine_.registryWrites;
    if (machine_.registryRaises) throw *machine_.registryRaises;
    if (machine_.registryDenied.count(root)) return 5;  // access denied
    machine_.registry[{root, key, name}] = data;
    return 0;
}

std::optional<RegistryValue> FakeRegistry::queryRegistryValue(RegistryRoot root, const std::string& key,
                                                             const std::string& name, RegistryView view) {
    const auto& values =
        machine_.wow64 && view == RegistryView::System ? machine_.nativeRegistryValues : machine_.registryValues;
    auto it = values.find({root, key, name});
    // A value of 1024 bytes is still returned; a longer one reads as absent.
    if (it == values.end() || it->second.bytes.size() > 1024) return std::nullopt;
    return it->second;
}

}  // namespace quarvel::fake
