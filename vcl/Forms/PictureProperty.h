// A picture property as form files store it: one value of bytes, Data. A
// TPicture's data names the graphic's class first ("TBitmap"), a glyph's
// gives the bitmap's size first; the bitmap follows (see LoadBitmap).
#pragma once

#include <functional>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

namespace vcl {

class TPictureProperty : public TPersistent {
public:
    enum TFormat { pfNamed, pfSized };
    TPictureProperty(TFormat AFormat, std::function<const TPicture&()> AGet, std::function<void(const TPicture&)> ASet)
        : FFormat(AFormat), FGet(std::move(AGet)), FSet(std::move(ASet)) {}
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

protected:
    void DefineProperties(TFiler* Filer) override;

private:
    void ReadData(TStream& Stream);
    void WriteData(TStream& Stream);

    TFormat FFormat;
    std::function<const TPicture&()> FGet;
    std::function<void(const TPicture&)> FSet;
};

} // namespace vcl
