// The registry of streamable classes and the class information queries.
#include <algorithm>
#include <map>
#include <mutex>

#include "vcl/Classes/Persistent.h"
#include "vcl/SysUtils.h"

namespace vcl {

// Walks the Parent chain starting at this class itself, so every class inherits from itself;
// classes are compared by address, not by name.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    for (const TClassInfo* c = this; c; c = c->Parent)
        if (c == &other) return true;
    return false;
}

// The chain is collected from this class upward and then read in reverse, so the root ancestor's
// properties come first and each descendant's follow in declaration order.
std::vector<const TPropInfo*> TClassInfo::AllProps() const {
    std::vector<const TClassInfo*> chain;
    for (const TClassInfo* c = this; c; c = c->Parent) chain.push_back(c);
    std::vector<const TPropInfo*> all;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const TPropInfo& p : (*it)->Props) all.push_back(&p);
    return all;
}

// Searches from the most derived class upward, so a descendant's property hides an ancestor's
// property of the same name; names are matched without regard to case.
const TPropInfo* TClassInfo::FindProp(const std::string& name) const {
    const std::string key = UpperCase(name);
    for (const TClassInfo* c = this; c; c = c->Parent)
        for (const TPropInfo& p : c->Props)
            if (UpperCase(p.Name) == key) return &p;
    return nullptr;
}

const TClassInfo& TPersistent::StaticClassInfo() {
    static const TClassInfo info{"TPersistent", nullptr, nullptr, {}};
    return info;
}

namespace {

// Maps upper-cased class names to their information; Lock guards every access.
struct TRegistry {
    std::mutex Lock;
    std::map<std::string, const TClassInfo*> Classes;
};

// A function-local static is built on first use, so registration from other files' static
// initialisers finds it ready.
TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

} // namespace

// Registering the same object again only rewrites the entry; a different object whose name matches
// in any case raises.
void RegisterClass(const TClassInfo& info) {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.Lock);
    const std::string key = UpperCase(info.Name);
    auto it = r.Classes.find(key);
    if (it != r.Classes.end() && it->second != &info)
        throw Exception(Format("Class %s is already registered", {info.Name}));
    r.Classes[key] = &info;
}

// Registers in order; a refusal stops the loop and leaves the earlier classes registered.
void RegisterClasses(std::initializer_list<const TClassInfo*> infos) {
    for (const TClassInfo* info : infos) RegisterClass(*info);
}

// The entry is erased only if it points to this exact object, so a same-named class registered by
// someone else stays.
void UnRegisterClass(const TClassInfo& info) {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.Lock);
    auto it = r.Classes.find(UpperCase(info.Name));
    if (it != r.Classes.end() && it->second == &info) r.Classes.erase(it);
}

// Classes already registered as the same object are not recorded in FAdded, so UnRegister later
// removes only what this call added.
void TUnitClasses::Register(const std::vector<const TClassInfo*>& infos) {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.Lock);
    std::vector<const TClassInfo*> added;
    for (const TClassInfo* info : infos) {
        auto it = r.Classes.find(UpperCase(info->Name));
        if (it == r.Classes.end()) {
            if (std::find(added.begin(), added.end(), info) == added.end()) added.push_back(info);
        } else if (it->second != info) {
            throw Exception(Format("Class %s is already registered", {info->Name}));
        }
    }
    // Checked first, so a refused name leaves the registry as it was.
    FAdded.reserve(FAdded.size() + added.size());
    for (const TClassInfo* info : added) {
        r.Classes[UpperCase(info->Name)] = info;
        FAdded.push_back(info);
    }
}

// Each removal takes the lock separately; clearing FAdded makes a second call do nothing.
void TUnitClasses::UnRegister() {
    for (const TClassInfo* info : FAdded) UnRegisterClass(*info);
    FAdded.clear();
}

// The name is matched without regard to case; the result is null when the class is unknown.
const TClassInfo* GetClass(const std::string& name) {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.Lock);
    auto it = r.Classes.find(UpperCase(name));
    return it == r.Classes.end() ? nullptr : it->second;
}

// Behaves like GetClass but raises EClassNotFound instead of returning null.
const TClassInfo& FindClass(const std::string& name) {
    const TClassInfo* info = GetClass(name);
    if (!info) throw EClassNotFound(Format("Class %s not found", {name}));
    return *info;
}

} // namespace vcl
