// What the component base contributes to streaming: its class information,
// its stored design position, the names of handlers bound to its events.
#include "vcl/Classes/Component.h"
#include "vcl/Classes/Filer.h"
#include "vcl/SysUtils.h"

namespace vcl {

// Name is the only published property here; TDataModule's information, unlike this one's, gives a
// creator function in the third field.
const TClassInfo& TComponent::StaticClassInfo() {
    static const TClassInfo info{
        "TComponent", &TPersistent::StaticClassInfo(), nullptr,
        // The name is stored in the component's header; a form may still set it.
        {props::NotStored(props::String<TComponent>(
            "Name", [](TComponent& c) { return c.GetName(); },
            [](TComponent& c, const std::string& v) { c.SetName(v); }))}};
    return info;
}

// When writing a descendant, Left and Top are stored only where they differ from the ancestor's;
// otherwise only when they are non-zero. For example, with an ancestor at Left 8 and this at 8,
// Left is not written.
void TComponent::DefineProperties(TFiler* Filer) {
    auto* ancestor = dynamic_cast<TComponent*>(Filer->Ancestor());
    const bool left = ancestor ? ancestor->FDesignLeft != FDesignLeft : FDesignLeft != 0;
    const bool top = ancestor ? ancestor->FDesignTop != FDesignTop : FDesignTop != 0;
    // Reads 64 bits and refuses anything outside int32, so the cast never truncates; for example,
    // 3000000000 raises an error.
    auto position = [](TReader& r) {
        const int64_t v = r.ReadInteger();
        if (v < INT32_MIN || v > INT32_MAX) r.Error(Format("Design position %d is out of range", {v}));
        return static_cast<int32_t>(v);
    };
    Filer->DefineProperty(
        "Left", [this, position](TReader& r) { FDesignLeft = position(r); },
        [this](TWriter& w) { w.WriteInteger(FDesignLeft); }, left);
    Filer->DefineProperty(
        "Top", [this, position](TReader& r) { FDesignTop = position(r); },
        [this](TWriter& w) { w.WriteInteger(FDesignTop); }, top);
}

void TComponent::GetChildren(const std::function<void(TComponent*)>&, TComponent*) {}

// The property name is matched without regard to case; the result is "" when no handler name is
// stored.
std::string TComponent::EventHandlerName(const std::string& Property) const {
    const std::string key = UpperCase(Property);
    for (const auto& [prop, handler] : FEventNames)
        if (UpperCase(prop) == key) return handler;
    return "";
}

// An empty Handler erases the entry. An update keeps the property spelling stored first, and a new
// entry takes the spelling given.
void TComponent::SetEventHandlerName(const std::string& Property, const std::string& Handler) {
    const std::string key = UpperCase(Property);
    for (auto it = FEventNames.begin(); it != FEventNames.end(); ++it)
        if (UpperCase(it->first) == key) {
            if (Handler.empty())
                FEventNames.erase(it);
            else
                it->second = Handler;
            return;
        }
    if (!Handler.empty()) FEventNames.emplace_back(Property, Handler);
}

// The first of Component and its owners (walking up the chain) whose FindHandler knows the name
// wins. The name is recorded only after Assign accepts the handler, under prop->Name's spelling.
void BindEvent(TComponent& Component, const std::string& Property, const std::string& Handler) {
    const TPropInfo* prop = Component.ClassInfo().FindProp(Property);
    if (!prop || prop->Kind != TPropKind::Method)
        throw Exception(Format("%s has no event %s", {Component.ClassName(), Property}));
    if (Handler.empty()) {
        prop->Assign(Component, nullptr);
        Component.SetEventHandlerName(prop->Name, "");
        return;
    }
    const std::any* handler = nullptr;
    for (TComponent* root = &Component; root && !handler; root = root->Owner()) handler = root->FindHandler(Handler);
    if (!handler) throw Exception(Format("Handler %s not found", {Handler}));
    if (!prop->Assign(Component, handler))
        throw Exception(Format("Handler %s does not fit event %s", {Handler, prop->Name}));
    Component.SetEventHandlerName(prop->Name, Handler);
}

} // namespace vcl
