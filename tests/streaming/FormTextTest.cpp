// Component streaming itself: every kind of property through both forms, the
// text syntax, defaults, Loaded and references, the ancestor rule.
#include <gtest/gtest.h>

#include "tests/streaming/Sample.h"
#include "vcl/Classes.h"

namespace StreamingTests {
namespace {

class FormTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        vcl::RegisterClasses({&TSample::StaticClassInfo(), &vcl::TDataModule::StaticClassInfo()});
        LoadedLog().clear();
    }
    void TearDown() override {
        vcl::UnRegisterClass(TSample::StaticClassInfo());
        vcl::UnRegisterClass(vcl::TDataModule::StaticClassInfo());
    }
    static TSample* Sample(vcl::TComponent& root, const char* name) {
        return dynamic_cast<TSample*>(root.FindComponent(name));
    }
};

// Holds a value for every TSample property kind, with each value unequal to its default so that it
// is written. Big is outside int32 and B's Count is outside int16. A's Buddy names B, which is
// read later, and B's Buddy names A. The text must match the writer's output byte for byte.
const char* const kFullText =
    "object Module: TDataModule\n"
    "  object A: TSample\n"
    "    Count = 0\n"
    "    Small = -100\n"
    "    Big = 9000000000\n"
    "    Flag = True\n"
    "    Color = clBlue\n"
    "    Options = [opA, opC]\n"
    "    Ratio = 0.1\n"
    "    Caption = 'O'#39'Neil'#13#10'tab'#9#200'end'\n"
    "    Lines.Strings = (\n"
    "      'select *'\n"
    "      ''\n"
    "      'from t')\n"
    "    Items = <\n"
    "      item\n"
    "        Name = 'one'\n"
    "        Size = 1\n"
    "      end\n"
    "      item\n"
    "        Name = 'two'\n"
    "      end>\n"
    "    Buddy = B\n"
    "    OnPing = Ping\n"
    "    Left = 8\n"
    "    Top = -16\n"
    "    Blob = {\n"
    "      00AB7F}\n"
    "  end\n"
    "  object B: TSample\n"
    "    Count = 70000\n"
    "    Buddy = A\n"
    "  end\n"
    "end\n";

TEST_F(FormTextTest, EveryKindOfPropertyRoundTripsThroughBothFormsAndTheTextIsStable) {
    vcl::TDataModule module(nullptr);
    int pings = 0;
    // The handler is registered on the root before reading, so that OnPing = Ping can be bound
    // while the text is read.
    module.RegisterHandler<vcl::TNotifyEvent>("Ping", [&pings](vcl::TObject*) { ++pings; });
    vcl::ReadComponentText(kFullText, &module);

    ASSERT_EQ(module.GetName(), "Module");
    ASSERT_EQ(module.ComponentCount(), 2);
    TSample* a = Sample(module, "A");
    TSample* b = Sample(module, "B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Small, -100);
    EXPECT_EQ(a->Big, 9000000000LL);
    EXPECT_TRUE(a->Flag);
    EXPECT_EQ(a->Color, clBlue);
    // opA is bit 0 and opC is bit 2, so [opA, opC] gives 1 + 4 = 5.
    EXPECT_EQ(a->Options, 5);
    EXPECT_DOUBLE_EQ(a->Ratio, 0.1);
    // #39 is the quote, #13#10 is CR LF, #9 is tab and #200 is byte 0xC8. "end" is appended
    // separately because in "\xC8end" the hex escape would also take the "e".
    EXPECT_EQ(a->Caption, std::string("O'Neil\r\ntab\t\xC8") + "end");
    // GetText ends every line with CR LF, including the empty middle line, so three lines give
    // three CR LF pairs.
    EXPECT_EQ(a->Lines.GetText(), "select *\r\n\r\nfrom t\r\n");
    ASSERT_EQ(a->Items.Items.size(), 2u);
    EXPECT_EQ(a->Items.Items[1]->Name, "two");
    EXPECT_EQ(a->Items.Items[0]->Size, 1);
    EXPECT_EQ(a->Buddy(), b);
    EXPECT_EQ(b->Buddy(), a);
    // Hex 00AB7F gives three bytes; the length 3 is required because the first byte is NUL.
    EXPECT_EQ(a->Blob, std::string("\x00\xAB\x7F", 3));
    EXPECT_EQ(a->DesignLeft(), 8);
    EXPECT_EQ(a->DesignTop(), -16);
    ASSERT_TRUE(a->OnPing);
    a->OnPing(a);
    EXPECT_EQ(pings, 1);
    EXPECT_EQ(b->Count, 70000);

    // Written again it is the same text; binary and back again too.
    const std::string text = vcl::WriteComponentText(&module);
    // Writing must reproduce the input exactly. Properties come in table order, Lines is written
    // as Lines.Strings, and Left and Top come before Blob because TSample::DefineProperties calls
    // the TComponent version first.
    EXPECT_EQ(text, kFullText);
    EXPECT_EQ(vcl::ObjectBinaryToText(vcl::ObjectTextToBinary(text)), text);

    vcl::TMemoryStream binary;
    vcl::WriteComponentBinary(binary, &module);
    binary.SetPosition(0);
    vcl::TDataModule copy(nullptr);
    // The copy needs its own Ping handler, because OnPing = Ping is bound against the root being
    // read into.
    copy.RegisterHandler<vcl::TNotifyEvent>("Ping", [](vcl::TObject*) {});
    vcl::ReadComponentBinary(binary, &copy);
    EXPECT_EQ(vcl::WriteComponentText(&copy), kFullText);
}

TEST_F(FormTextTest, LongStringsBreakIntoJoinedLinesAndKeepEveryByte) {
    vcl::TDataModule module(nullptr);
    auto* s = new TSample(&module);
    s->SetName("S");
    std::string value;
    // 300 characters cover every byte value 0..255, then 0..43 again, so each character code and
    // the line breaking are both exercised.
    for (int i = 0; i < 300; ++i) value += static_cast<char>(i % 256);
    s->Caption = value;
    const std::string text = vcl::WriteComponentText(&module);
    // A string that long is split over several lines joined with ' +', and reading the text back
    // must join them without losing a byte.
    EXPECT_NE(text.find("' +\n"), std::string::npos) << text;
    vcl::TDataModule copy(nullptr);
    vcl::ReadComponentText(text, &copy);
    EXPECT_EQ(Sample(copy, "S")->Caption, value);
}

TEST_F(FormTextTest, ValuesEqualToTheirDefaultsAreNotWrittenAndNotStoredOnesNever) {
    vcl::TDataModule module(nullptr);
    auto* s = new TSample(&module);
    s->SetName("S");
    s->NotStoredText = "kept in memory only";
    // Only Count is written, because it has no default. The unnamed root is written as a bare
    // "object TDataModule", and NotStoredText is left out even though it is set.
    EXPECT_EQ(vcl::WriteComponentText(&module),
              "object TDataModule\n"
              "  object S: TSample\n"
              "    Count = 0\n"
              "  end\n"
              "end\n");
    // A form may still set what is never written.
    vcl::TDataModule copy(nullptr);
    // Single-space indentation and a missing final newline are still read, so the reader does not
    // depend on the writer's layout.
    vcl::ReadComponentText("object M: TDataModule\n object S: TSample\n NotStoredText = 'x'\n end\nend", &copy);
    EXPECT_EQ(Sample(copy, "S")->NotStoredText, "x");
}

TEST_F(FormTextTest, LoadedRunsOnceForEveryComponentAfterAllReferencesRootFirst) {
    // A refers to C, which is read after it.
    const char* text =
        "object M: TDataModule\n"
        "  object A: TSample\n    Buddy = C\n  end\n"
        "  object B: TSample\n  end\n"
        "  object C: TSample\n    Buddy = M.A\n  end\n"
        "end\n";
    // With a nullptr root the reader creates the root itself from the class name, so TDataModule
    // must be registered, as SetUp does; the caller then owns it.
    auto* root = vcl::ReadComponentText(text, nullptr);
    std::unique_ptr<vcl::TComponent> owned(root);
    ASSERT_NE(dynamic_cast<vcl::TDataModule*>(root), nullptr);
    // Loaded runs in reading order and only after every reference is resolved. A's forward
    // reference to C is therefore set when A's Loaded runs, and C's qualified M.A is resolved
    // through the root's name.
    EXPECT_EQ(LoadedLog(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(Sample(*root, "A")->BuddyAtLoaded);
    EXPECT_EQ(Sample(*root, "C")->Buddy(), Sample(*root, "A"));
    for (const char* name : {"A", "B", "C"}) {
        EXPECT_EQ(Sample(*root, name)->LoadedCount, 1) << name;
        // After the read, neither csLoading nor csReading is left on any component or on the root.
        EXPECT_FALSE(Sample(*root, name)->ComponentState() & (vcl::csLoading | vcl::csReading)) << name;
    }
    EXPECT_FALSE(root->ComponentState() & vcl::csLoading);
}

TEST_F(FormTextTest, ALoadedThatRaisesStillLetsTheOthersLoadThenNothingIsLeft) {
    const char* text =
        "object M: TDataModule\n"
        "  object A: TSample\n    NotStoredText = 'fail'\n  end\n"
        "  object B: TSample\n  end\n"
        "end\n";
    vcl::TDataModule module(nullptr);
    try {
        // A's Loaded raises, yet B's Loaded still runs; the first exception reaches the caller
        // unchanged rather than as a form error.
        vcl::ReadComponentText(text, &module);
        FAIL() << "no exception";
    } catch (const vcl::EFormError&) {
        FAIL() << "a Loaded failure is not a fault of the form";
    } catch (const vcl::Exception& e) {
        EXPECT_STREQ(e.what(), "Loaded failed for A");
    }
    EXPECT_EQ(LoadedLog(), (std::vector<std::string>{"A", "B"}));
    // The failed read leaves the module empty and out of the loading and reading states.
    EXPECT_EQ(module.ComponentCount(), 0);
    EXPECT_FALSE(module.ComponentState() & (vcl::csLoading | vcl::csReading));
}

TEST_F(FormTextTest, ADescendantStoresOnlyWhatDiffersAndReadsIntoTheInheritedComponents) {
    vcl::TDataModule ancestor(nullptr);
    ancestor.SetName("Base");
    auto* a = new TSample(&ancestor);
    a->SetName("A");
    a->Count = 5;
    a->Caption = "base";
    a->Lines.SetText("x");

    vcl::TDataModule derived(nullptr);
    derived.SetName("Derived");
    auto* d = new TSample(&derived);
    d->SetName("A");
    d->Count = 5;
    d->Caption = "changed";
    d->Lines.SetText("x");
    auto* extra = new TSample(&derived);
    extra->SetName("Extra");

    // Against the ancestor, A is written as inherited with only Caption, since Count 5 and Lines
    // match the ancestor even though Count has no default. Extra is not in the ancestor, so it is
    // written as a new object with its always-stored Count.
    const std::string text = vcl::WriteComponentText(&derived, &ancestor);
    EXPECT_EQ(text,
              "object Derived: TDataModule\n"
              "  inherited A: TSample\n"
              "    Caption = 'changed'\n"
              "  end\n"
              "  object Extra: TSample\n"
              "    Count = 0\n"
              "  end\n"
              "end\n");

    // Read over a copy of the ancestor: A is found, not created again.
    vcl::TDataModule target(nullptr);
    // The target stands in for an instance of the ancestor: A exists beforehand, so the inherited
    // entry updates it by name instead of creating a second A.
    auto* inherited = new TSample(&target);
    inherited->SetName("A");
    inherited->Count = 5;
    vcl::ReadComponentText(text, &target);
    EXPECT_EQ(target.ComponentCount(), 2);
    EXPECT_EQ(Sample(target, "A"), inherited);
    EXPECT_EQ(inherited->Caption, "changed");
    // Count keeps 5 because the text does not mention it.
    EXPECT_EQ(inherited->Count, 5);
}

TEST_F(FormTextTest, BindEventStoresTheHandlerNameAndRefusesUnknownOnes) {
    vcl::TDataModule module(nullptr);
    module.RegisterHandler<vcl::TNotifyEvent>("Ping", [](vcl::TObject*) {});
    // An int is registered under a handler name to check that a handler of the wrong type is
    // refused when bound to a TNotifyEvent.
    module.RegisterHandler<int>("NotAnEvent", 1);
    auto* s = new TSample(&module);
    s->SetName("S");
    vcl::BindEvent(*s, "OnPing", "Ping");
    EXPECT_TRUE(s->OnPing);
    EXPECT_NE(vcl::WriteComponentText(&module).find("OnPing = Ping"), std::string::npos);
    // Returns the message of the raised Exception, or an empty string when BindEvent succeeds.
    auto raised = [&](const char* prop, const char* handler) {
        try {
            vcl::BindEvent(*s, prop, handler);
        } catch (const vcl::Exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(raised("OnPing", "Nope"), "Handler Nope not found");
    EXPECT_EQ(raised("OnPing", "NotAnEvent"), "Handler NotAnEvent does not fit event OnPing");
    EXPECT_EQ(raised("Caption", "Ping"), "TSample has no event Caption");
    // Cleared, it is no longer stored.
    vcl::BindEvent(*s, "OnPing", "");
    EXPECT_FALSE(s->OnPing);
    EXPECT_EQ(vcl::WriteComponentText(&module).find("OnPing"), std::string::npos);
}

TEST_F(FormTextTest, TheRegistryFindsClassesByNameAndRefusesASecondClassOfTheSameName) {
    // Lookup ignores case, so "tsample" finds TSample. GetClass returns nullptr for an unknown
    // name, while FindClass raises EClassNotFound.
    EXPECT_EQ(&vcl::FindClass("tsample"), &TSample::StaticClassInfo());
    EXPECT_EQ(vcl::GetClass("TNoSuch"), nullptr);
    try {
        vcl::FindClass("TNoSuch");
        FAIL() << "no exception";
    } catch (const vcl::EClassNotFound& e) {
        EXPECT_STREQ(e.what(), "Class TNoSuch not found");
    }
    // A different TClassInfo with a name that is already taken is refused. Registering the same
    // TClassInfo object again changes nothing.
    const vcl::TClassInfo impostor{"TSample", &vcl::TComponent::StaticClassInfo(), nullptr, {}};
    EXPECT_THROW(vcl::RegisterClass(impostor), vcl::Exception);
    vcl::RegisterClass(TSample::StaticClassInfo());  // the same class again: nothing changes
    EXPECT_EQ(vcl::GetClass("TSample"), &TSample::StaticClassInfo());
}

// A unit's registrations: all or none, and taken back without the classes
// that were known before the unit started.
TEST_F(FormTextTest, AUnitTakesBackOnlyTheClassesItAdded) {
    const vcl::TClassInfo impostor{"TSample", &vcl::TComponent::StaticClassInfo(), nullptr, {}};
    const vcl::TClassInfo own{"TUnitOwn", &vcl::TComponent::StaticClassInfo(), nullptr, {}};
    vcl::TUnitClasses unit;
    // The batch contains the impostor, so it fails as a whole and TUnitOwn is not left registered.
    EXPECT_THROW(unit.Register({&own, &impostor}), vcl::Exception);
    EXPECT_EQ(vcl::GetClass("TUnitOwn"), nullptr);
    // TSample is already registered by SetUp, and own is listed twice. Both are accepted, but the
    // unit takes back only TUnitOwn.
    unit.Register({&own, &TSample::StaticClassInfo(), &own});
    EXPECT_EQ(vcl::GetClass("TUnitOwn"), &own);
    unit.UnRegister();
    EXPECT_EQ(vcl::GetClass("TUnitOwn"), nullptr);
    EXPECT_EQ(vcl::GetClass("TSample"), &TSample::StaticClassInfo());
}

} // namespace
} // namespace StreamingTests
