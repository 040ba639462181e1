// TDataModule: a root that holds non-visual components (connections, queries,
// data sources) and is stored with them as one form file.
//
// Event properties in the form name handlers; the application registers them
// by name before it loads the form:
//
//   vcl::TDataModule module(nullptr);
//   module.RegisterHandler<vcl::TNotifyEvent>("ConnectDone", [](vcl::TObject*) { ... });
//   vcl::ReadComponentFile("module.kfm", &module);
//
// The handler's type must be exactly the event's std::function type.
#pragma once

#include <any>
#include <map>
#include <string>

#include "vcl/Classes/Component.h"

namespace vcl {

class TDataModule : public TComponent {
public:
    explicit TDataModule(TComponent* AOwner) : TComponent(AOwner) {}

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Registers (or replaces) the handler a form file may name. Names compare
    // without regard to ASCII case.
    template <class E>
    void RegisterHandler(const std::string& Name, E Handler) {
        FHandlers[UpperCase(Name)] = std::any(std::move(Handler));
    }
    void UnregisterHandler(const std::string& Name) { FHandlers.erase(UpperCase(Name)); }
    const std::any* FindHandler(const std::string& Name) const override;

    // The components it owns.
    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

private:
    std::map<std::string, std::any> FHandlers;
};

} // namespace vcl
