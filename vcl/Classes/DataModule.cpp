/*
 * Supplies TDataModule's class information with a creator that builds a module under a given
 * owner, its case-insensitive handler lookup, and its streaming children: every owned component,
 * in insertion order.
 */
#include "vcl/Classes/DataModule.h"

namespace vcl {

const TClassInfo& TDataModule::StaticClassInfo() {
    static const TClassInfo info{"TDataModule", &TComponent::StaticClassInfo(),
                                 [](TComponent* owner) -> TComponent* { return new TDataModule(owner); }, {}};
    return info;
}

const std::any* TDataModule::FindHandler(const std::string& Name) const {
    auto it = FHandlers.find(UpperCase(Name));
    return it == FHandlers.end() ? nullptr : &it->second;
}

void TDataModule::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent*) {
    for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
}

} // namespace vcl
