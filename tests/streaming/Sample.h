// A test component with a property of every kind component streaming knows,
// and a log of the Loaded calls of a read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcl/Classes.h"

namespace StreamingTests {

enum TColor { clRed, clGreen, clBlue };

class TSampleItem : public vcl::TPersistent {
public:
    static const vcl::TClassInfo& StaticClassInfo();
    const vcl::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    std::string Name;
    int32_t Size = 0;
};

class TSampleItems : public vcl::TCollection {
public:
    int CollectionCount() const override { return static_cast<int>(Items.size()); }
    vcl::TPersistent* CollectionItem(int i) const override { return Items.at(static_cast<size_t>(i)).get(); }
    vcl::TPersistent* CollectionAdd() override;
    void CollectionClear() override { Items.clear(); }
    bool CollectionEqual(const vcl::TCollection& other) const override;
    std::vector<std::unique_ptr<TSampleItem>> Items;
};

class TSample : public vcl::TComponent {
public:
    explicit TSample(vcl::TComponent* AOwner);
    ~TSample() override;
    static const vcl::TClassInfo& StaticClassInfo();
    const vcl::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    int32_t Count = 0;        // no default: always stored
    int8_t Small = 0;         // -100..100, default 0
    int64_t Big = 0;          // default 0
    bool Flag = false;        // default false
    TColor Color = clRed;     // default clRed
    int64_t Options = 0;      // set of opA, opB, opC
    double Ratio = 0;
    std::string Caption;
    std::string NotStoredText;  // read, never written; "fail" makes Loaded raise
    vcl::TStringList Lines;
    TSampleItems Items;
    std::string Blob;           // a binary defined property
    vcl::TNotifyEvent OnPing;

    TSample* Buddy() const { return FBuddy; }
    void SetBuddy(TSample* Value);

    // Loaded: whether Buddy was resolved by then, and the order.
    void Loaded() override;
    bool BuddyAtLoaded = false;
    int LoadedCount = 0;

protected:
    void DefineProperties(vcl::TFiler* Filer) override;
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;

private:
    TSample* FBuddy = nullptr;
};

// The names of the components whose Loaded ran, in order.
std::vector<std::string>& LoadedLog();

} // namespace StreamingTests
