/*
 * Defines the TSample and TSampleItem test classes for the streaming tests. Each class publishes
 * its fields through a static TClassInfo table of getter and setter lambdas, and the reader and
 * writer walk that table in order. Blob is added separately in DefineProperties, and Buddy is kept
 * valid by free notifications. Loaded records each call in the shared LoadedLog so the tests can
 * check the order, and it raises when NotStoredText is "fail".
 */
#include "tests/streaming/Sample.h"

namespace StreamingTests {

using namespace vcl::props;

// A function-local static, so the log exists before the first read; FormTextTest clears it in
// SetUp so each case sees only its own Loaded calls.
std::vector<std::string>& LoadedLog() {
    static std::vector<std::string> log;
    return log;
}

// The creator is nullptr because items are made through TSampleItems::CollectionAdd, not by class
// name; Size has a default of 0, so an item with Size 0 writes only Name.
const vcl::TClassInfo& TSampleItem::StaticClassInfo() {
    static const vcl::TClassInfo info{
        "TSampleItem",
        &vcl::TPersistent::StaticClassInfo(),
        nullptr,
        {String<TSampleItem>(
             "Name", [](TSampleItem& i) { return i.Name; },
             [](TSampleItem& i, const std::string& v) { i.Name = v; }),
         Ordinal<TSampleItem>(
             "Size", [](TSampleItem& i) { return i.Size; },
             [](TSampleItem& i, int64_t v) { i.Size = static_cast<int32_t>(v); }, 0)}};
    return info;
}

vcl::TPersistent* TSampleItems::CollectionAdd() {
    Items.push_back(std::make_unique<TSampleItem>());
    return Items.back().get();
}

// Equal only for the same collection type, the same count, and equal Name and Size at each index;
// order matters, so {one, two} and {two, one} differ.
bool TSampleItems::CollectionEqual(const vcl::TCollection& other) const {
    auto* o = dynamic_cast<const TSampleItems*>(&other);
    if (!o || o->Items.size() != Items.size()) return false;
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i]->Name != o->Items[i]->Name || Items[i]->Size != o->Items[i]->Size) return false;
    return true;
}

TSample::TSample(vcl::TComponent* AOwner) : vcl::TComponent(AOwner) {}

// Clearing Buddy removes this object from the buddy's free-notification list, so the buddy never
// notifies a destroyed TSample.
TSample::~TSample() { SetBuddy(nullptr); }

const vcl::TClassInfo& TSample::StaticClassInfo() {
    // Count is given no default, so it is written even when 0; Small takes the range -100..100,
    // and Big spans the whole int64_t range so 9000000000 fits.
    static const vcl::TClassInfo info{
        "TSample",
        &vcl::TComponent::StaticClassInfo(),
        [](vcl::TComponent* owner) -> vcl::TComponent* { return new TSample(owner); },
        {
            Ordinal<TSample>(
                "Count", [](TSample& s) { return s.Count; },
                [](TSample& s, int64_t v) { s.Count = static_cast<int32_t>(v); }),
            Ordinal<TSample>(
                "Small", [](TSample& s) { return s.Small; },
                [](TSample& s, int64_t v) { s.Small = static_cast<int8_t>(v); }, 0, -100, 100),
            Ordinal<TSample>(
                "Big", [](TSample& s) { return s.Big; }, [](TSample& s, int64_t v) { s.Big = v; }, 0, INT64_MIN,
                INT64_MAX),
            Boolean<TSample>(
                "Flag", [](TSample& s) { return s.Flag; }, [](TSample& s, bool v) { s.Flag = v; }, false),
            Enum<TSample>(
                "Color", {"clRed", "clGreen", "clBlue"}, [](TSample& s) { return s.Color; },
                [](TSample& s, int64_t v) { s.Color = static_cast<TColor>(v); }, clRed),
            Set<TSample>(
                "Options", {"opA", "opB", "opC"}, [](TSample& s) { return s.Options; },
                [](TSample& s, int64_t v) { s.Options = v; }),
            [] {
                // Ratio is filled in by hand, with no default, so any value including 0 follows
                // the writer's rule for floats without one.
                vcl::TPropInfo p;
                p.Name = "Ratio";
                p.Kind = vcl::TPropKind::Float;
                p.GetFloat = [](vcl::TPersistent& o) { return static_cast<TSample&>(o).Ratio; };
                p.SetFloat = [](vcl::TPersistent& o, double v) { static_cast<TSample&>(o).Ratio = v; };
                return p;
            }(),
            String<TSample>(
                "Caption", [](TSample& s) { return s.Caption; },
                [](TSample& s, const std::string& v) { s.Caption = v; }),
            NotStored(String<TSample>(
                "NotStoredText", [](TSample& s) { return s.NotStoredText; },
                [](TSample& s, const std::string& v) { s.NotStoredText = v; })),
            Object<TSample>("Lines", [](TSample& s) { return &s.Lines; }),
            Collection<TSample>("Items", [](TSample& s) { return &s.Items; }),
            Reference<TSample, TSample>(
                "Buddy", "TSample", [](TSample& s) { return s.Buddy(); },
                [](TSample& s, TSample* v) { s.SetBuddy(v); }),
            EventMember<TSample>("OnPing", &TSample::OnPing),
        }};
    return info;
}

void TSample::SetBuddy(TSample* Value) {
    // Returning on the same value avoids removing and then adding the same notification.
    if (FBuddy == Value) return;
    if (FBuddy) FBuddy->RemoveFreeNotification(this);
    FBuddy = Value;
    if (FBuddy) FBuddy->FreeNotification(this);
}

void TSample::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    vcl::TComponent::Notification(AComponent, Operation);
    // FBuddy is cleared directly rather than through SetBuddy, because the buddy is already being
    // freed.
    if (Operation == vcl::opRemove && AComponent == FBuddy) FBuddy = nullptr;
}

void TSample::DefineProperties(vcl::TFiler* Filer) {
    vcl::TComponent::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        "Blob",
        [this](vcl::TStream& s) {
            // The stream holds exactly the property's bytes, so its size is the blob length; the
            // read is skipped for 0 bytes.
            Blob.assign(static_cast<size_t>(s.Size()), '\0');
            if (!Blob.empty()) s.ReadBuffer(Blob.data(), s.Size());
        },
        [this](vcl::TStream& s) {
            if (!Blob.empty()) s.WriteBuffer(Blob.data(), static_cast<int64_t>(Blob.size()));
        },
        !Blob.empty());
}

void TSample::Loaded() {
    vcl::TComponent::Loaded();
    ++LoadedCount;
    BuddyAtLoaded = FBuddy != nullptr;
    // The name is logged before the throw, so a failing component still appears in LoadedLog, as
    // the failing-Loaded test expects for A.
    LoadedLog().push_back(GetName());
    if (NotStoredText == "fail") throw vcl::Exception("Loaded failed for " + GetName());
}

} // namespace StreamingTests
