// How string lists are stored in form files: the property "Strings".
#include "vcl/Classes/Filer.h"
#include "vcl/Classes/Strings.h"

namespace vcl {

const TClassInfo& TStrings::StaticClassInfo() {
    static const TClassInfo info{"TStrings", &TPersistent::StaticClassInfo(), nullptr, {}};
    return info;
}

const TClassInfo& TStringList::StaticClassInfo() {
    static const TClassInfo info{"TStringList", &TStrings::StaticClassInfo(), nullptr, {}};
    return info;
}

// With an ancestor the list is stored only when it differs from that ancestor; without one, only
// when it holds strings.
void TStrings::DefineProperties(TFiler* Filer) {
    auto* ancestor = dynamic_cast<TStrings*>(Filer->Ancestor());
    const bool hasData = ancestor ? !Equals(*ancestor) : Count() > 0;
    Filer->DefineProperty(
        "Strings",
        [this](TReader& r) {
            // Clearing first makes the stored list replace the current strings. EndUpdate runs on
            // both the normal and the failing path, so it always pairs with BeginUpdate.
            r.ReadListBegin();
            BeginUpdate();
            try {
                Clear();
                while (!r.EndOfList()) Add(r.ReadString());
                r.ReadListEnd();
            } catch (...) {
                EndUpdate();
                throw;
            }
            EndUpdate();
        },
        [this](TWriter& w) {
            // Strings are written in index order as one list.
            w.WriteListBegin();
            for (int i = 0; i < Count(); ++i) w.WriteString(Get(i));
            w.WriteListEnd();
        },
        hasData);
}

} // namespace vcl
